// Zig and zig-zag rows for general pockets, whose outline may have walls reaching into it.
#include <algorithm>
#include <cmath>

#include "path_pattern.h"

namespace nxopen {
namespace {

double SegmentPointDistance(Point2 a, Point2 b, Point2 p) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d) {
  auto side = [](Point2 p, Point2 q, Point2 r) {
    return (q.first - p.first) * (r.second - p.second) -
           (q.second - p.second) * (r.first - p.first);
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
  for (size_t i = 0; i + 1 < crossings.size(); i += 2)
    free.emplace_back(crossings[i], crossings[i + 1]);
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

}  // namespace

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
      if (p.steps.empty())
        p.MoveTo(from);
      else if (zigzag && ClearOfSides(poly, p.steps.back().to, from, r))
        p.MoveTo(from);
      else
        p.HopTo(from);
      p.MoveTo(to);
    }
    if (zigzag) forward = !forward;
  }
  return p;
}

}  // namespace nxopen
