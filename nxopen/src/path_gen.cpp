#include "path_gen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "path_pattern.h"

namespace nxopen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxLevels = 10000;
constexpr double kMaxMoves = 5e6;

// Where the tool centre may go: a rounded rectangle (half sizes a, b, corner r) or a circle of
// radius a. Both are convex, so a straight move between two inside points stays inside.
struct Region {
  bool circle = false;
  double a = 0, b = 0, r = 0;
  bool Valid() const { return a > 1e-9 && b > 1e-9; }
  double Min() const { return std::min(a, b); }
  Region Inset(double d) const { return {circle, a - d, b - d, std::max(r - d, 0.0)}; }
  // Half the width of the region along x at height y (|y| <= b).
  double HalfWidth(double y) const {
    y = std::min(std::fabs(y), b);
    if (circle) return std::sqrt(std::max(a * a - y * y, 0.0));
    if (y <= b - r) return a;
    const double dy = y - (b - r);
    return a - r + std::sqrt(std::max(r * r - dy * dy, 0.0));
  }
};

// Rows of the region, bottom to top, evenly spaced at most spacing apart.
std::vector<double> Rows(const Region& region, double spacing) {
  const int n =
      region.b * 2 < 1e-9 ? 0 : static_cast<int>(std::ceil(2 * region.b / spacing - 1e-9));
  std::vector<double> ys;
  if (n == 0) return {0.0};
  for (int i = 0; i <= n; ++i) ys.push_back(-region.b + 2 * region.b * i / n);
  return ys;
}

Pattern ZigPattern(const Region& region, double step, bool zigzag) {
  Pattern p;
  bool forward = true;
  for (double y : Rows(region, step)) {
    const double w = region.HalfWidth(y);
    const Point2 from{forward ? -w : w, y}, to{forward ? w : -w, y};
    if (p.steps.empty() || zigzag)
      p.MoveTo(from);
    else
      p.HopTo(from);
    p.MoveTo(to);
    if (zigzag) forward = !forward;
  }
  return p;
}

// One closed counter-clockwise contour from (a, 0) with corner radius rho.
void Contour(Pattern& p, const Region& c, double rho) {
  p.MoveTo({c.a, 0});
  if (c.circle) {
    p.ArcAround({0, 0}, 0, kPi);
    p.ArcAround({0, 0}, kPi, kPi);
    return;
  }
  const double a = c.a, b = c.b, h = kPi / 2;
  p.MoveTo({a, b - rho});
  p.ArcAround({a - rho, b - rho}, 0, h);
  p.MoveTo({-a + rho, b});
  p.ArcAround({-a + rho, b - rho}, h, h);
  p.MoveTo({-a, -b + rho});
  p.ArcAround({-a + rho, -b + rho}, 2 * h, h);
  p.MoveTo({a - rho, -b});
  p.ArcAround({a - rho, -b + rho}, 3 * h, h);
  p.MoveTo({a, 0});
}

Pattern OffsetPattern(const Region& region, double step, bool inward) {
  const double m = region.Min();
  const int n = std::max(1, static_cast<int>(std::ceil(m / step - 1e-9)));
  std::vector<Region> contours;
  for (int k = 0; k < n; ++k) contours.push_back(region.Inset(m * k / n));
  // What the innermost contour leaves: a segment along the longer side, or the centre.
  const Point2 c1 = region.circle ? Point2{0, 0} : Point2{region.a - m, region.b - m};
  const Point2 c0{-c1.first, -c1.second};
  Pattern p;
  auto contour = [&](const Region& c) {
    // Corners get an arc even where the pocket's own are sharp; a larger radius stays inside.
    const double rho = std::min(std::max(c.r, step / 2), c.Min());
    Contour(p, c, rho);
  };
  if (inward) {
    for (const Region& c : contours) contour(c);
    p.MoveTo(c1);
    p.MoveTo(c0);
  } else {
    p.MoveTo(c0);
    p.MoveTo(c1);
    for (auto it = contours.rbegin(); it != contours.rend(); ++it) contour(*it);
  }
  return p;
}

// Loops (full circles of radius r at stations advance apart) or trochoids (a front half circle
// about each station, and a back half circle that carries the tool to the next station) along
// zig-zag rows of the region.
struct LoopSizes {
  double r, advance, reach;  // loop radius, distance between stations, reach beyond a station
};

LoopSizes LoopSizesOf(const Region& region, double step, bool trochoidal) {
  const double r = std::min(step, 0.4 * region.Min());
  const double advance = trochoidal ? std::min(step / 2, r) : step;
  return {r, advance, trochoidal ? std::hypot(advance / 2, r) : r};
}

// About how many moves one level of a pattern takes, before it is built.
double MovesPerLevel(const Region& region, double step, CutPattern pattern) {
  switch (pattern) {
    case CutPattern::ZigZag:
    case CutPattern::Zig:
      return 4 * (region.b / step + 2);
    case CutPattern::Offset:
      return 10 * (region.Min() / step + 2);
    default: {
      const LoopSizes l = LoopSizesOf(region, step, pattern == CutPattern::Trochoidal);
      return 3 * (region.b / l.r + 2) * (region.a / l.advance + 2);
    }
  }
}

Pattern LoopPattern(const Region& region, double step, bool trochoidal) {
  const auto [r, advance, reach] = LoopSizesOf(region, step, trochoidal);
  const Region inner = region.Inset(reach);
  const Region rows = inner.Valid() ? inner : Region{false, 0, 0, 0};
  Pattern p;
  double d = 1;
  for (double y : Rows(rows, 2 * r)) {
    const double w = inner.Valid() ? inner.HalfWidth(y) : 0;
    const int n = w * 2 < 1e-9 ? 0 : static_cast<int>(std::ceil(2 * w / advance - 1e-9));
    std::vector<double> xs;
    for (int j = 0; j <= n; ++j) xs.push_back(n == 0 ? 0 : d * (-w + 2 * w * j / n));
    for (size_t j = 0; j < xs.size(); ++j) {
      const Point2 c{xs[j], y};
      p.MoveTo({c.first, y - d * r});
      p.ArcTo({c.first, y + d * r}, c);
      if (!trochoidal)
        p.ArcTo({c.first, y - d * r}, c);
      else if (j + 1 < xs.size())
        p.ArcTo({xs[j + 1], y - d * r}, {(xs[j] + xs[j + 1]) / 2, y});
    }
    d = -d;
  }
  return p;
}

// Writes the pattern level by level: rapid to the clearance plane, down to the safety distance
// above the material, feed down to the level, the pattern, and back up.
std::string Emit(const PathRequest& q, const Pattern& pattern, int levels,
                 std::vector<PathMove>& moves) {
  const PocketShape& s = q.shape;
  const Frame frame = FrameOf(s);
  const Vec3 axis = Scale(frame.z, -1);  // counter-clockwise seen from the opening
  const double safety = std::max(q.safety, 0.0);
  const double clear = std::max(q.clearance - s.depth, safety);  // above the opening
  auto add = [&](bool rapid, Point2 p, double z) {
    const Vec3 g = frame.ToGlobal(p.first, p.second, z);
    PathMove m;
    m.rapid = rapid;
    m.feed = rapid ? 0 : q.cutFeed;
    m.x = g[0], m.y = g[1], m.z = g[2];
    moves.push_back(m);
  };
  auto addArc = [&](const Step& st, double z) {
    add(false, st.to, z);
    PathMove& m = moves.back();
    const Vec3 c = frame.ToGlobal(st.centre.first, st.centre.second, z);
    m.arc = true;
    m.cx = c[0], m.cy = c[1], m.cz = c[2];
    m.i = axis[0], m.j = axis[1], m.k = axis[2];
    m.radius = st.radius;
  };

  const Point2 start = pattern.steps.front().to;
  double above = 0;  // the material's top before this level
  for (int k = 1; k <= levels; ++k) {
    const double z = -std::min(k * q.levelDepth, s.depth);
    add(true, start, clear);
    if (above + safety < clear - 1e-9) add(true, start, above + safety);
    add(false, start, z);
    for (size_t i = 1; i < pattern.steps.size(); ++i) {
      const Step& st = pattern.steps[i];
      switch (st.kind) {
        case Step::Line:
          add(false, st.to, z);
          break;
        case Step::Arc:
          addArc(st, z);
          break;
        case Step::Hop: {
          const Point2 here = pattern.steps[i - 1].to;
          // Across a general pocket the way may lead over its walls: above the opening then.
          const double lift = s.kind == PocketKind::General ? safety : z + std::min(safety, -z);
          add(true, here, lift);
          add(true, st.to, lift);
          add(false, st.to, z);
          break;
        }
      }
    }
    add(true, pattern.steps.back().to, clear);
    above = z;
  }
  return {};
}

}  // namespace

std::string GeneratePath(const PathRequest& q, std::vector<PathMove>& moves) {
  moves.clear();
  const PocketShape& s = q.shape;
  if (!(q.toolDiameter > 0)) return "the tool has no diameter";
  if (!(q.levelDepth > 0)) return "the depth per level is not above 0";
  if (!(q.stepPercent > 0 && q.stepPercent <= 100)) return "the radial step is not in (0, 100] %";
  if (!(q.cutFeed > 0)) return "the cutting feed is not above 0";
  const double tool = q.toolDiameter / 2;
  const double step = q.toolDiameter * q.stepPercent / 100;
  const double levelCount = std::ceil(s.depth / q.levelDepth - 1e-9);
  if (levelCount > kMaxLevels) return "the depth per level is too small for the pocket";
  Pattern pattern;
  if (s.kind == PocketKind::General) {
    const auto p = static_cast<CutPattern>(q.pattern);
    if (p != CutPattern::Zig && p != CutPattern::ZigZag)
      return "a general pocket has zig and zig-zag paths of its own, others only from a CLSF file "
             "named in the part";
    double minY = 1e300, maxY = -1e300;
    for (const Point2& pt : s.outline)
      minY = std::min(minY, pt.second), maxY = std::max(maxY, pt.second);
    const double perLevel = 4 * ((maxY - minY) / step + 2) * (s.outline.size() / 2.0 + 1);
    if (perLevel * levelCount > kMaxMoves) return "the radial step is too small for the pocket";
    pattern = GeneralZigPattern(s.outline, tool, step, p == CutPattern::ZigZag);
    if (pattern.steps.empty()) return "the tool is too large for the pocket";
    return Emit(q, pattern, static_cast<int>(levelCount), moves);
  }
  // Every level keeps to the floor's outline, the narrowest one of a tapered pocket.
  const double inset = s.depth * std::tan(s.taperDegrees * kPi / 180) + tool;
  Region region;
  if (s.kind == PocketKind::Rectangular)
    region = {false, s.length / 2 - inset, s.width / 2 - inset,
              std::max(s.cornerRadius - inset, 0.0)};
  else
    region = {true, s.diameter / 2 - inset, s.diameter / 2 - inset, s.diameter / 2 - inset};
  if (!region.Valid()) return "the tool is too large for the pocket";
  // Sizes that would make a path too long to write are refused before anything is built.
  const double perLevel = MovesPerLevel(region, step, static_cast<CutPattern>(q.pattern));
  if (perLevel * levelCount > kMaxMoves) return "the radial step is too small for the pocket";

  switch (static_cast<CutPattern>(q.pattern)) {
    case CutPattern::ZigZag:
      pattern = ZigPattern(region, step, true);
      break;
    case CutPattern::Zig:
      pattern = ZigPattern(region, step, false);
      break;
    case CutPattern::Offset:
      pattern = OffsetPattern(region, step, q.offsetDirection != 2);
      break;
    case CutPattern::Loop:
      pattern = LoopPattern(region, step, false);
      break;
    case CutPattern::Trochoidal:
      pattern = LoopPattern(region, step, true);
      break;
    default:
      return "unknown cut pattern " + std::to_string(q.pattern);
  }

  return Emit(q, pattern, static_cast<int>(levelCount), moves);
}

}  // namespace nxopen
