#pragma once
// Geometry of arc moves, shared by every reader of motion streams (drawing, emulation,
// CNC writer and reader). Arcs run clockwise about their axis (I, J, K), the negative
// sense, as CL data defines arc axes.

#include <cstdint>
#include <optional>

#include "model/motion_stream.h"

namespace wb {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vec3& a);

// Local coordinates of the arc frame: u along e2, v along e1 (from the centre towards the
// start, in the XY plane), w along the axis.
struct ArcLocal {
  double u = 0, v = 0, w = 0;
};

// The frame of one arc: a = (I, J, -K), b = planar part of start - centre, c = a × b;
// e1 = b/|b|, e2 = c/|c|, e3 = a/|a|. The start lies at the angle π/2.
class ArcFrame {
 public:
  // None when the frame is undefined: an axis of length 0, a start on the axis (b or c of
  // length 0) or a value that is not finite.
  static std::optional<ArcFrame> Make(const Vec3& centre, const Vec3& axis, const Vec3& start);

  ArcLocal ToLocal(const Vec3& p) const;
  Vec3 ToPoint(double u, double v, double w) const;
  const Vec3& Centre() const { return c_; }
  // The terms that one coordinate of d = p − centre adds to u, v and w: ToLocal sums them
  // axis by axis, x first, so sums of these terms in that order give ToLocal's values.
  ArcLocal TermsX(double dx) const { return {e2_.x * dx, e1_.x * dx, e3_.x * dx}; }
  ArcLocal TermsY(double dy) const { return {e2_.y * dy, e1_.y * dy, e3_.y * dy}; }
  ArcLocal TermsZ(double dz) const { return {e2_.z * dz, e1_.z * dz, e3_.z * dz}; }

 private:
  Vec3 c_, e1_, e2_, e3_;
};

// atan2(v, u), but exactly sign(v)·π/2 on the v axis (so u = -0 does not give π).
double ArcAngle(double u, double v);

inline constexpr std::int32_t kMaxArcTurns = 10000;
inline constexpr std::int64_t kMaxArcChords = 1000000;

inline bool ArcTurnsValid(std::int32_t turns) { return turns >= 1 && turns <= kMaxArcTurns; }

// The signed sweep from θ0 to θ1 for the given turns: θ1 − θ0 brought into (−2π, 0], each
// further turn adding −2π; an end on the start with one turn is one whole turn (−2π), so
// that a full circle sweeps at least once whatever its turns.
double ArcSweep(double theta0, double theta1, std::int32_t turns);

// Chords whose distance from an arc of this radius and sweep stays within the tolerance:
// 1 when 2R ≤ tolerance, else Ceil(|sweep| / 2·arccos(1 − t/R)), at least 1, at most
// kMaxArcChords.
std::int64_t ArcChordCount(double radius, double sweep, double tolerance);

// One arc move ready to be walked. None when the arc is to be taken as a straight move
// to its end point: an undefined frame, a radius that is not positive, turns outside
// 1..kMaxArcTurns, or any value that is not finite.
struct ArcPlan {
  ArcFrame Frame;
  ArcLocal Start;     // local coordinates of the previous end point
  ArcLocal End;       // local coordinates of the move's end point
  double Theta0 = 0;  // angle of the start
  double Theta1 = 0;  // angle of the end
  double Sweep = 0;   // signed, turns included
  double Radius = 0;

  // The point at angle θ0 + f·Sweep, at the axial height running from Start.w (f = 0)
  // to 0 (f = 1).
  Vec3 PointAt(double f) const;
};
std::optional<ArcPlan> PlanArc(const Vec3& start, const Vec3& end, const TCircleMotionData& arc);

}  // namespace wb
