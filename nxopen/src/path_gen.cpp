#include "path_gen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// One move of a level's pattern in the local plane.
struct Step {
  enum Kind { Line, Arc, Hop } kind = Line;  // Hop: lift, travel above the level, come down
  Point2 to;
  Point2 centre;  // arcs: counter-clockwise about local z, at most half a turn
  double radius = 0;
};

class Pattern {
 public:
  std::vector<Step> steps;  // steps[0].to is where the level starts
  void MoveTo(Point2 p) {
    if (steps.empty() || Distance(steps.back().to, p) > 1e-9) steps.push_back({Step::Line, p, {}, 0});
  }
  void HopTo(Point2 p) { steps.push_back({Step::Hop, p, {}, 0}); }
  void ArcTo(Point2 p, Point2 centre) {
    steps.push_back({Step::Arc, p, centre, Distance(p, centre)});
  }
  // Counter-clockwise quarter or half arcs from the current point.
  void ArcAround(Point2 centre, double startAngle, double sweep) {
    const double r = Distance(steps.back().to, centre);
    const double e = startAngle + sweep;
    ArcTo({centre.first + r * std::cos(e), centre.second + r * std::sin(e)}, centre);
  }
  static double Distance(Point2 a, Point2 b) {
    return std::hypot(a.first - b.first, a.second - b.second);
  }
};

// Rows of the region, bottom to top, evenly spaced at most spacing apart.
std::vector<double> Rows(const Region& region, double spacing) {
  const int n = region.b * 2 < 1e-9 ? 0 : static_cast<int>(std::ceil(2 * region.b / spacing - 1e-9));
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
    if (p.steps.empty() || zigzag) p.MoveTo(from);
    else p.HopTo(from);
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
    case CutPattern::ZigZag: case CutPattern::Zig: return 4 * (region.b / step + 2);
    case CutPattern::Offset: return 10 * (region.Min() / step + 2);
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
      if (!trochoidal) p.ArcTo({c.first, y - d * r}, c);
      else if (j + 1 < xs.size()) p.ArcTo({xs[j + 1], y - d * r}, {(xs[j] + xs[j + 1]) / 2, y});
    }
    d = -d;
  }
  return p;
}

// ---- general pockets: zig and zig-zag rows across a polygon of straight sides ----

double SegmentPointDistance(Point2 a, Point2 b, Point2 p) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d) {
  auto side = [](Point2 p, Point2 q, Point2 r) {
    return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Whether a straight move keeps the tool (radius r) clear of every side of the polygon.
bool ClearOfSides(const std::vector<Point2>& poly, Point2 p, Point2 q, double r) {
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
    if (SegmentsCross(p, q, a, b)) return false;
    const double d = std::min({SegmentPointDistance(a, b, p), SegmentPointDistance(a, b, q),
                               SegmentPointDistance(p, q, a), SegmentPointDistance(p, q, b)});
    if (d < r - 1e-9) return false;
  }
  return true;
}

using Interval = std::pair<double, double>;

// Where along the row at height y the tool centre stays inside the polygon and at least r from
// every side: the inside spans less, for each side, the span its band of width r covers.
std::vector<Interval> RowIntervals(const std::vector<Point2>& poly, double y, double r) {
  std::vector<double> crossings;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.second > y) != (b.second > y))
      crossings.push_back(a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second));
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<Interval> free;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) free.emplace_back(crossings[i], crossings[i + 1]);
  for (size_t i = 0; i < poly.size() && !free.empty(); ++i) {
    const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
    if (std::min(a.second, b.second) - r >= y || std::max(a.second, b.second) + r <= y) continue;
    // The distance to a side is convex along the row: find its least, then where it reaches r.
    auto f = [&](double x) { return SegmentPointDistance(a, b, {x, y}); };
    double lo = std::min(a.first, b.first) - r, hi = std::max(a.first, b.first) + r;
    for (int k = 0; k < 200; ++k) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      (f(m1) < f(m2) ? hi : lo) = f(m1) < f(m2) ? m2 : m1;
    }
    const double xm = (lo + hi) / 2;
    if (f(xm) >= r) continue;
    auto reach = [&](double inside, double outside) {
      for (int k = 0; k < 200; ++k) {
        const double m = (inside + outside) / 2;
        (f(m) < r ? inside : outside) = m;
      }
      return outside;
    };
    const double left = reach(xm, std::min(a.first, b.first) - r - 1);
    const double right = reach(xm, std::max(a.first, b.first) + r + 1);
    std::vector<Interval> rest;
    for (const Interval& iv : free) {
      if (iv.first < left) rest.emplace_back(iv.first, std::min(iv.second, left));
      if (iv.second > right) rest.emplace_back(std::max(iv.first, right), iv.second);
    }
    free.clear();
    for (const Interval& iv : rest)
      if (iv.second - iv.first > 1e-9) free.push_back(iv);
  }
  return free;
}

Pattern GeneralZigPattern(const std::vector<Point2>& poly, double r, double step, bool zigzag) {
  double minY = 1e300, maxY = -1e300;
  for (const Point2& p : poly) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
  Pattern p;
  const double span = maxY - minY - 2 * r;
  if (span < 0) return p;
  const int n = static_cast<int>(std::ceil(span / step - 1e-9));
  bool forward = true;
  for (int i = 0; i <= n; ++i) {
    const double y = minY + r + (n == 0 ? span / 2 : span * i / n);
    std::vector<Interval> row = RowIntervals(poly, y, r);
    if (row.empty()) continue;
    if (!forward) std::reverse(row.begin(), row.end());
    for (const Interval& iv : row) {
      const Point2 from{forward ? iv.first : iv.second, y}, to{forward ? iv.second : iv.first, y};
      if (p.steps.empty()) p.MoveTo(from);
      else if (zigzag && ClearOfSides(poly, p.steps.back().to, from, r)) p.MoveTo(from);
      else p.HopTo(from);
      p.MoveTo(to);
    }
    if (zigzag) forward = !forward;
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
        case Step::Line: add(false, st.to, z); break;
        case Step::Arc: addArc(st, z); break;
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
    for (const Point2& pt : s.outline) minY = std::min(minY, pt.second), maxY = std::max(maxY, pt.second);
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
    region = {false, s.length / 2 - inset, s.width / 2 - inset, std::max(s.cornerRadius - inset, 0.0)};
  else
    region = {true, s.diameter / 2 - inset, s.diameter / 2 - inset, s.diameter / 2 - inset};
  if (!region.Valid()) return "the tool is too large for the pocket";
  // Sizes that would make a path too long to write are refused before anything is built.
  const double perLevel = MovesPerLevel(region, step, static_cast<CutPattern>(q.pattern));
  if (perLevel * levelCount > kMaxMoves) return "the radial step is too small for the pocket";

  switch (static_cast<CutPattern>(q.pattern)) {
    case CutPattern::ZigZag: pattern = ZigPattern(region, step, true); break;
    case CutPattern::Zig: pattern = ZigPattern(region, step, false); break;
    case CutPattern::Offset: pattern = OffsetPattern(region, step, q.offsetDirection != 2); break;
    case CutPattern::Loop: pattern = LoopPattern(region, step, false); break;
    case CutPattern::Trochoidal: pattern = LoopPattern(region, step, true); break;
    default: return "unknown cut pattern " + std::to_string(q.pattern);
  }

  return Emit(q, pattern, static_cast<int>(levelCount), moves);
}

}  // namespace nxopen
