#pragma once
// The floor contours of a pocket as the engines take them: segments in mm, in the order
// of the pocket's contour series.

namespace wb {

struct ContourSegment {
  double X1 = 0, Y1 = 0, Z1 = 0;  // start
  double X2 = 0, Y2 = 0, Z2 = 0;  // end
  friend bool operator==(const ContourSegment&, const ContourSegment&) = default;
};

}  // namespace wb
