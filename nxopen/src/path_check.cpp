// The check that a tool path stays inside its pocket, shared by the stand-in's tests and the
// end-to-end tests of the plug-in.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "part_model.h"

namespace nxopen {
namespace {

// Names its own pi constant for the sweep arithmetic in Samples.
constexpr double kPi = std::numbers::pi;

// Points along one move, from (excluded) the previous end to (included) its own end.
std::vector<Vec3> Samples(const Vec3& from, const PathMove& m, double spacing) {
  const Vec3 to{m.x, m.y, m.z};
  std::vector<Vec3> out;
  // The axis need not be a unit vector; an arc with a zero axis falls through to straight-line
  // sampling below.
  const Vec3 axisRaw{m.i, m.j, m.k};
  const double axisLen = Norm(axisRaw);
  if (m.arc && axisLen > 0) {
    const Vec3 a = Scale(axisRaw, 1 / axisLen);
    const Vec3 c{m.cx, m.cy, m.cz};
    // Start and end are taken relative to the centre and split into a height along the axis (hs,
    // he) and a part in the plane (sp, ep), so a helix is sampled as a circle whose height changes
    // linearly.
    const Vec3 s = Add(from, Scale(c, -1)), e = Add(to, Scale(c, -1));
    const double hs = Dot(s, a), he = Dot(e, a);
    const Vec3 sp = Add(s, Scale(a, -hs)), ep = Add(e, Scale(a, -he));
    const double r = Norm(sp);
    // A start on the centre leaves no radius; such a move is then sampled as a line.
    if (r > 1e-9) {
      const Vec3 u = Scale(sp, 1 / r), v = Cross(a, u);
      // phi is the end's angle counter-clockwise from the start, in (-pi, pi]; e.g. phi = pi/2
      // gives a clockwise sweep of 3pi/2.
      const double phi = std::atan2(Dot(ep, v), Dot(ep, u));
      // Clockwise about the axis: the angle runs negative.
      double sweep = phi <= 0 ? -phi : 2 * kPi - phi;
      // An end on the axis has no angle, so the sweep is zero.
      if (Norm(ep) < 1e-9) sweep = 0;
      // Turns past the first add whole revolutions; turns of 0 or 1 add none, so phi = 0 with
      // turns 3 gives 4pi.
      sweep += 2 * kPi * std::max(m.turns - 1, 0);
      // Samples follow arc length over spacing, from 1 to 100000; e.g. sweep pi, radius 10,
      // spacing 1 gives 32.
      const int n = std::clamp(static_cast<int>(std::ceil(sweep * r / spacing)), 1, 100000);
      for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, th = -sweep * t;
        const Vec3 radial = Add(Scale(u, r * std::cos(th)), Scale(v, r * std::sin(th)));
        out.push_back(Add(c, Add(Scale(a, hs + (he - hs) * t), radial)));
      }
      // The given end is added too, so any gap between the computed last point and the stated end
      // is still checked.
      out.push_back(to);
      return out;
    }
  }
  // A zero-length move still yields its end once.
  const double len = Norm(Add(to, Scale(from, -1)));
  const int n = std::clamp(static_cast<int>(std::ceil(len / spacing)), 1, 100000);
  for (int i = 1; i <= n; ++i)
    out.push_back(Add(from, Scale(Add(to, Scale(from, -1)), static_cast<double>(i) / n)));
  return out;
}

}  // namespace

std::string CheckPathInsidePocket(const PocketShape& pocket, std::span<const PathMove> moves,
                                  double toolRadius, double tolerance) {
  // An empty path has nothing to check and passes.
  if (moves.empty()) return {};
  const Frame frame = FrameOf(pocket);
  // E.g. tool radius 5 and tolerance 0.01 give a spacing of 0.625.
  const double spacing = std::max({toolRadius / 8, tolerance * 4, 1e-3});
  auto fault = [&](size_t move, const Vec3& p, const std::string& what) {
    std::ostringstream out;
    out << "move " << move + 1 << " at (" << p[0] << ", " << p[1] << ", " << p[2] << ") " << what;
    return out.str();
  };
  auto check = [&](size_t move, const Vec3& p) -> std::string {
    const Vec3 l = frame.ToLocal(p);
    // Points less than the tolerance below the opening are out of the material and pass.
    if (l[2] >= -tolerance) return {};
    if (l[2] < -pocket.depth - tolerance)
      return fault(move, p, "lies " + std::to_string(-pocket.depth - l[2]) + " below the floor");
    // OutlineDistance is negative inside, so adding the tool radius gives how far the tool's edge
    // reaches past the wall; e.g. -4 with radius 5 is 1 into it.
    const double beyond = OutlineDistance(pocket, l[2], l[0], l[1]) + toolRadius;
    if (beyond > tolerance)
      return fault(move, p, "cuts " + std::to_string(beyond) + " into the wall");
    return {};
  };
  // The first move is only a position, checked on its own; every later move is sampled from the
  // previous move's end.
  Vec3 here{moves[0].x, moves[0].y, moves[0].z};
  if (std::string e = check(0, here); !e.empty()) return e;
  for (size_t i = 1; i < moves.size(); ++i) {
    for (const Vec3& p : Samples(here, moves[i], spacing))
      if (std::string e = check(i, p); !e.empty()) return e;
    here = {moves[i].x, moves[i].y, moves[i].z};
  }
  return {};
}

}  // namespace nxopen
