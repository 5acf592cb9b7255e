/*
 * Builds the local frame of one arc move and plans the walk along it. PlanArc checks turns, radius
 * and end point, makes an ArcFrame from centre, axis and start, converts both end points to local
 * (u, v, w), and takes their angles with ArcAngle and the signed sweep between them with ArcSweep.
 * ArcPlan::PointAt then yields points along the sweep, and ArcChordCount tells how many chords
 * cover it within a tolerance.
 */
#include "model/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wb {
namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

std::optional<ArcFrame> ArcFrame::Make(const Vec3& centre, const Vec3& axis, const Vec3& start) {
  if (!Finite(centre) || !Finite(axis) || !Finite(start)) return std::nullopt;
  const Vec3 a{axis.x, axis.y, -axis.z};
  // Only the XY part of start − centre is kept, so the start's height over the centre goes into w
  // rather than into the radial direction.
  const Vec3 b{start.x - centre.x, start.y - centre.y, 0.0};
  const Vec3 c = Cross(a, b);
  const double na = Norm(a), nb = Norm(b), nc = Norm(c);
  // The negated tests also reject NaN norms. The product test catches a norm that overflowed to
  // infinity, which still passes the > 0 tests.
  if (!(na > 0) || !(nb > 0) || !(nc > 0) || !std::isfinite(na * nb * nc)) return std::nullopt;
  ArcFrame frame;
  frame.c_ = centre;
  frame.e1_ = b * (1.0 / nb);
  frame.e2_ = c * (1.0 / nc);
  frame.e3_ = a * (1.0 / na);
  return frame;
}

ArcLocal ArcFrame::ToLocal(const Vec3& p) const {
  const Vec3 d = p - c_;
  // Example: centre at the origin, axis (0, 0, 1) and start (5, 0, 2) give a = (0, 0, −1), b = (5,
  // 0, 0), e1 = (1, 0, 0), e2 = (0, −1, 0) and e3 = (0, 0, −1). The start then maps to u = 0, v =
  // 5, w = −2.
  return {Dot(e2_, d), Dot(e1_, d), Dot(e3_, d)};
}

Vec3 ArcFrame::ToPoint(double u, double v, double w) const {
  return c_ + e2_ * u + e1_ * v + e3_ * w;
}

double ArcAngle(double u, double v) {
  // The test u == 0 is also true for −0. For v = 0 this returns 0 where atan2(0, −0) would give π.
  if (u == 0) return v > 0 ? std::numbers::pi / 2 : (v < 0 ? -std::numbers::pi / 2 : 0.0);
  return std::atan2(v, u);
}

double ArcSweep(double theta0, double theta1, std::int32_t turns) {
  // Examples: θ0 = π/2 and θ1 = 0 keep −π/2. θ0 = 0 and θ1 = π/2 give π/2, which becomes −3π/2.
  // Three turns then subtract a further 4π.
  double sweep = theta1 - theta0;  // each angle in [−π, π], so sweep in [−2π, 2π]
  if (sweep > 0) sweep -= kTwoPi;
  if (sweep <= -kTwoPi) sweep += kTwoPi;
  if (turns > 1) {
    sweep -= kTwoPi * (turns - 1);
  } else if (sweep == 0) {
    // A difference of exactly −2π was first raised to 0 and lands here as −2π again. With turns ≥
    // 2, a sweep of 0 takes −2π from the turns branch instead.
    sweep = -kTwoPi;  // an arc back to its start is a full circle, as CL data writes one
  }
  return sweep;
}

std::int64_t ArcChordCount(double radius, double sweep, double tolerance) {
  // A NaN or non-positive tolerance asks for the cap.
  if (!(tolerance > 0)) return kMaxArcChords;
  // Also true for a NaN radius, which gives one chord.
  if (!(2 * radius > tolerance)) return 1;
  // This is the angle of a chord whose sagitta equals the tolerance. Example: R = 10 and t = 0.1
  // give a step of about 0.283, so a half circle needs ceil(π / 0.283) = 12 chords.
  const double step = 2.0 * std::acos(1.0 - tolerance / radius);
  const double count = std::ceil(std::fabs(sweep) / step);
  // The negated test also sends a NaN count, for example from a NaN sweep, to the cap.
  if (!(count < static_cast<double>(kMaxArcChords))) return kMaxArcChords;
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(count));
}

Vec3 ArcPlan::PointAt(double f) const {
  const double theta = Theta0 + f * Sweep;
  // End.w is not used. The height falls linearly to the frame's w = 0 at f = 1.
  return Frame.ToPoint(Radius * std::cos(theta), Radius * std::sin(theta), Start.w * (1.0 - f));
}

std::optional<ArcPlan> PlanArc(const Vec3& start, const Vec3& end, const TCircleMotionData& arc) {
  // Centre, axis and start are checked for finiteness by ArcFrame::Make.
  if (!ArcTurnsValid(arc.Times) || !std::isfinite(arc.R) || !(arc.R > 0) || !Finite(end)) {
    return std::nullopt;
  }
  auto frame = ArcFrame::Make({arc.Cx, arc.Cy, arc.Cz}, {arc.I, arc.J, arc.K}, start);
  if (!frame) return std::nullopt;
  const ArcLocal s = frame->ToLocal(start);
  const ArcLocal e = frame->ToLocal(end);
  const double theta0 = ArcAngle(s.u, s.v);
  const double theta1 = ArcAngle(e.u, e.v);
  // The points are placed at the move's R, not at the start's distance |b| from the centre.
  return ArcPlan{*frame, s, e, theta0, theta1, ArcSweep(theta0, theta1, arc.Times), arc.R};
}

}  // namespace wb
