#pragma once
// One straight segment in 3-D space: the data of a vector series, and what the results file
// keeps of a pocket's contour. Plain values, no chart.

namespace chart {

struct Segment3D {
  double x0 = 0, y0 = 0, z0 = 0;
  double x1 = 0, y1 = 0, z1 = 0;

  friend bool operator==(const Segment3D&, const Segment3D&) = default;
};

}  // namespace chart
