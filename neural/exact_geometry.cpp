#include "neural/exact_geometry.h"

#include <array>
#include <cmath>
#include <utility>

namespace wb {
namespace {

// Error-free transformations: a + b = s + e and a * b = p + e exactly.
void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bv = s - a;
  const double av = s - bv;
  e = (a - av) + (b - bv);
}

void TwoProduct(double a, double b, double& p, double& e) {
  p = a * b;
  e = std::fma(a, b, -p);
}

// A non-overlapping expansion that grows by one exact term at a time.
class Expansion {
 public:
  void Add(double term) {
    double q = term;
    for (int i = 0; i < count_; ++i) {
      double s, e;
      TwoSum(q, parts_[i], s, e);
      parts_[i] = e;
      q = s;
    }
    parts_[count_++] = q;
  }
  int Sign() const {
    for (int i = count_ - 1; i >= 0; --i) {
      if (parts_[i] > 0) return 1;
      if (parts_[i] < 0) return -1;
    }
    return 0;
  }

 private:
  std::array<double, 20> parts_{};
  int count_ = 0;
};

}  // namespace

int ExactOrientation(double ax, double ay, double bx, double by, double px, double py) {
  // (bx - ax)(py - ay) - (by - ay)(px - ax), every difference and product split exactly.
  std::array<double, 2> u, v, w, z;
  TwoSum(bx, -ax, u[0], u[1]);
  TwoSum(py, -ay, v[0], v[1]);
  TwoSum(by, -ay, w[0], w[1]);
  TwoSum(px, -ax, z[0], z[1]);
  Expansion sum;
  for (double a : u) {
    for (double b : v) {
      double p, e;
      TwoProduct(a, b, p, e);
      sum.Add(p);
      sum.Add(e);
    }
  }
  for (double a : w) {
    for (double b : z) {
      double p, e;
      TwoProduct(a, b, p, e);
      sum.Add(-p);
      sum.Add(-e);
    }
  }
  return sum.Sign();
}

bool InsideContour(std::span<const ContourSegment> contour, double px, double py) {
  bool inside = false;
  for (const ContourSegment& s : contour) {
    double ax = s.X1, ay = s.Y1, bx = s.X2, by = s.Y2;
    if ((ay > py) == (by > py)) continue;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    // The segment runs upwards from a to b; it crosses the ray when p lies left of it.
    if (ExactOrientation(ax, ay, bx, by, px, py) > 0) inside = !inside;
  }
  return inside;
}

}  // namespace wb
