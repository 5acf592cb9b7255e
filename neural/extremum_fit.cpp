/*
 * Scores and prunes extremum-line points by how collinear the rest stay, tests field cells for
 * ridges, and extends a least-squares line to the grid edge. Sums are kept in 128-bit integers, so
 * the perfect-line test is exact before anything becomes a double.
 */
#include "neural/extremum_fit.h"

#include <algorithm>
#include <cmath>

namespace wb {
namespace {

using Int = __int128;

double Distance(const ExtremumPoint& a, const ExtremumPoint& b) {
  const double dx = double(a.X) - double(b.X), dy = double(a.Y) - double(b.Y);
  return std::sqrt(dx * dx + dy * dy);
}

double Absolute(Int v) { return v < 0 ? -double(v) : double(v); }

}  // namespace

double PruneByCorrelation(std::vector<ExtremumPoint>& points, long long first, long long count,
                          bool always, double jump) {
  const long long n = static_cast<long long>(points.size());
  if (first < 0 || first >= n) return 1.0;
  const long long last = std::min(first + count - 1, n - 1);
  if (last <= first) return 1.0;
  // m is the number of points left once one is removed.
  const long long m = last - first;

  Int sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (long long i = first; i <= last; ++i) {
    const Int x = points[i].X, y = points[i].Y;
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }

  // Starting far below -1 means a window where every point is a jump still removes its first
  // point.
  double best = -1e100;
  long long worst = -1;
  bool allPerfect = true;
  for (long long i = first; i <= last; ++i) {
    double score;
    const bool jumpPoint =
        i > 0 && i < n - 1 &&
        (Distance(points[i], points[i - 1]) >= jump || Distance(points[i], points[i + 1]) >= jump);
    if (jumpPoint) {
      score = -1;
    } else {
      const Int x = points[i].X, y = points[i].Y;
      // The others' sums are the totals minus point i's own, so each score costs constant time.
      const Int px = sx - x, py = sy - y;
      // m² times the variances and the covariance of the others.
      const Int vx = m * (sxx - x * x) - px * px;
      const Int vy = m * (syy - y * y) - py * py;
      const Int c = m * (sxy - x * y) - px * py;
      // Only an exact integer line scores 1; a ratio that rounds to 1 otherwise is pulled just
      // below it.
      if (vx == 0 || vy == 0 || c * c == vx * vy) {
        score = 1;
      } else {
        score = Absolute(c) / (std::sqrt(double(vx)) * std::sqrt(double(vy)));
        if (score >= 1) score = std::nextafter(1.0, 0.0);
      }
      allPerfect = allPerfect && score == 1;
    }
    if (score > best) {
      best = score;
      worst = i;
    }
  }
  if (worst >= 0 && !allPerfect && (always || (worst != 0 && worst != n - 1))) {
    points.erase(points.begin() + worst);
  }
  return best;
}

bool IsRidgeCell(const Grid<std::uint32_t>& f, int x, int y) {
  const std::uint32_t v = f.At(x, y);
  return (v >= f.At(x + 1, y) && v > f.At(x - 1, y)) ||
         (v >= f.At(x + 1, y + 1) && v > f.At(x - 1, y - 1)) ||
         (v >= f.At(x, y + 1) && v > f.At(x, y - 1)) ||
         (v >= f.At(x - 1, y + 1) && v > f.At(x + 1, y - 1));
}

void ExtendFitLineToEdge(std::span<const ExtremumPoint> window, double& x, double& y, int nx,
                         int ny) {
  const long long k = static_cast<long long>(window.size());
  if (k < 2) return;
  Int sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const ExtremumPoint& p : window) {
    sx += p.X;
    sy += p.Y;
    sxx += Int(p.X) * p.X;
    sxy += Int(p.X) * p.Y;
  }
  const double dX = x - double(sx) / double(k);
  const double dY = y - double(sy) / double(k);
  // num / den is the fitted slope; den is zero only when all X are equal.
  const double num = double(k * sxy - sy * sx);
  const double den = double(k * sxx - sx * sx);
  const double right = nx - 1, top = ny - 1;
  if (den != 0) {
    if (dX < 0) {
      const double yy = y - x * num / den;
      if (0 <= yy && yy <= top) {
        x = 0;
        y = yy;
        return;
      }
    } else if (dX > 0) {
      // Window (0,0), (1,1), (2,2) from (2,2) on a 10 x 10 grid: num = den = 6, dX = 1, so yy = 9
      // and the point goes to (9,9).
      const double yy = y + (right - x) * num / den;
      if (0 <= yy && yy <= top) {
        x = right;
        y = yy;
        return;
      }
    }
  }
  if (num != 0) {
    if (dY < 0) {
      const double xx = x - y * den / num;
      if (0 <= xx && xx <= right) {
        x = xx;
        y = 0;
        return;
      }
    } else if (dY > 0) {
      const double xx = x + (top - y) * den / num;
      if (0 <= xx && xx <= right) {
        x = xx;
        y = top;
        return;
      }
    }
  }
  // With all X equal num is zero too, so neither branch moved the point: it slides along Y to the
  // bottom or top.
  if (den == 0) {
    if (dY < 0) {
      y = 0;
    } else if (dY > 0) {
      y = top;
    }
  }
}

}  // namespace wb
