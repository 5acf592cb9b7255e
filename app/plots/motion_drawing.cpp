/*
 * Turns a motion stream into 3-D vector segments. DrawMotionRecords empties the series and holds
 * their updates. MotionDrawing then walks the moves with MotionReader, joining each move's end
 * point to the previous one, and the arc helper splits arcs into chords. The series are released
 * from update afterwards.
 */
#include "app/plots/motion_drawing.h"

#include <cmath>

#include "model/arc_geometry.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"

namespace wb {
namespace {

class MotionDrawing {
 public:
  MotionDrawing(chart::Vector3DSeries& milling, chart::Vector3DSeries* rapid, double tolerance,
                double threshold)
      : milling_(milling), rapid_(rapid), tolerance_(tolerance), threshold_(threshold) {}

  void Draw(std::span<const std::uint8_t> bytes) {
    MotionReader reader(bytes);
    MotionMove move;
    Vec3 s;  // previous end point
    bool first = true;
    // The first move only sets the start point; every later move draws from the previous end.
    while (reader.Next(move)) {
      const Vec3 e{move.Head.X, move.Head.Y, move.Head.Z};
      const double feed = move.Head.Feed;
      if (!first) {
        if (move.IsArc()) {
          DrawArc(s, e, move.Arc, feed);
        } else {
          Add(s, e, feed);
        }
      }
      s = e;
      first = false;
    }
  }

 private:
  void Add(const Vec3& a, const Vec3& b, double feed) {
    // A feed at or above the threshold goes to the rapid series, but only when one exists.
    chart::Vector3DSeries& target = rapid_ && feed >= threshold_ ? *rapid_ : milling_;
    target.AddVector(a.x, a.y, a.z, b.x, b.y, b.z);
  }

  static double Distance2(const Vec3& a, const Vec3& b) { return Dot(a - b, a - b); }

  void DrawArc(const Vec3& s, const Vec3& e, const TCircleMotionData& arc, double feed) {
    const auto plan = PlanArc(s, e, arc);
    if (!plan) {  // degenerate or malformed: a straight move to its end
      Add(s, e, feed);
      return;
    }
    // The fallback tolerance is a thousandth of the radius: a radius of 50 gives 0.05.
    const double tolerance =
        tolerance_ > 0 && std::isfinite(tolerance_) ? tolerance_ : plan->Radius * 1e-3;
    const double t2 = tolerance * tolerance;
    const std::int64_t k = ArcChordCount(plan->Radius, plan->Sweep, tolerance);
    Vec3 prev = plan->PointAt(0);
    // The start point and the end point are bridged to the chords only when they lie more than the
    // tolerance away. Squared distances avoid a square root.
    if (Distance2(s, prev) > t2) Add(s, prev, feed);
    for (std::int64_t i = 1; i <= k; ++i) {
      const Vec3 p = plan->PointAt(static_cast<double>(i) / static_cast<double>(k));
      Add(prev, p, feed);
      prev = p;
    }
    if (Distance2(prev, e) > t2) Add(prev, e, feed);
  }

  chart::Vector3DSeries& milling_;
  chart::Vector3DSeries* rapid_;
  double tolerance_;
  double threshold_;
};

}  // namespace

void DrawMotionStream(const ResultStream* stream, chart::Vector3DSeries* milling,
                      chart::Vector3DSeries* rapid, double tolerance, double speedThreshold) {
  if (!stream || !milling) return;
  const StreamSnapshot snapshot(*stream);
  DrawMotionRecords(snapshot.Bytes(), milling, rapid, tolerance, speedThreshold);
}

void DrawMotionRecords(std::span<const std::uint8_t> bytes, chart::Vector3DSeries* milling,
                       chart::Vector3DSeries* rapid, double tolerance, double speedThreshold) {
  if (!milling) return;
  // The same series passed twice is treated as milling only, so it is not begun and ended twice.
  if (rapid == milling) rapid = nullptr;
  for (chart::Vector3DSeries* s : {milling, rapid}) {
    if (!s) continue;
    s->SetActive(false);
    s->BeginUpdate();
    s->Clear();
  }
  MotionDrawing(*milling, rapid, tolerance, speedThreshold).Draw(bytes);
  milling->EndUpdate();
  if (rapid) rapid->EndUpdate();
}

}  // namespace wb
