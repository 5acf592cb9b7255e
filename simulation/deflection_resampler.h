#pragma once
// Resampling of the force records to the fixed step of the analysis window. Each step
// gets the time-weighted mean force over [k·dt, (k + 1)·dt); a record that spans several
// steps fills each of them with its own force. Records that do not advance the time add
// nothing.

#include <cmath>

namespace wb {

class ForceResampler {
 public:
  enum class Outcome { kGoOn, kStopped, kBadTime };

  // dt: the step, a finite positive number.
  explicit ForceResampler(double dt) : dt_(dt) {}

  // One record: the force (Fx, Fy) held from the previous record's time up to `time`.
  // Calls step(fx, fy) for every step the record completes; a step that returns true
  // stops the run. A time that would need more steps than can be counted is kBadTime.
  template <class Step>
  Outcome Feed(double forceX, double forceY, double time, Step&& step) {
    const double d = time - previousTime_;
    previousTime_ = time;
    if (!(d > 0)) return Outcome::kGoOn;
    if (d / dt_ > kMaxStepsPerRecord) return Outcome::kBadTime;
    const double fx = forceX / dt_;
    const double fy = forceY / dt_;
    double end = covered_ + d;
    if (end < dt_) {  // the record ends inside the current step
      sumX_ += d * fx;
      sumY_ += d * fy;
      covered_ = end;
      return Outcome::kGoOn;
    }
    end -= dt_;
    if (step((dt_ - covered_) * fx + sumX_, (dt_ - covered_) * fy + sumY_)) {
      return Outcome::kStopped;
    }
    while (end >= dt_) {  // further whole steps
      end -= dt_;
      if (step(forceX, forceY)) return Outcome::kStopped;
    }
    covered_ = end;
    sumX_ = end * fx;
    sumY_ = end * fy;
    return Outcome::kGoOn;
  }

 private:
  // Beyond this the step time no longer moves in double precision.
  static constexpr double kMaxStepsPerRecord = 1e15;

  double dt_;
  double covered_ = 0;          // time already covered in the current step
  double sumX_ = 0, sumY_ = 0;  // force × time accumulated in it
  double previousTime_ = 0;
};

}  // namespace wb
