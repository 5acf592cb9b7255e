#pragma once
// Straightness of the extremum line: the correlation pruning and the fitted line's
// extension to the layer edge.

#include <cstdint>
#include <span>
#include <vector>

#include "neural/neural_grid.h"

namespace wb {

// A point of the extremum line in layer-1 cells, with its kept flag.
struct ExtremumPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool Kept = true;
  friend bool operator==(const ExtremumPoint&, const ExtremumPoint&) = default;
};

// Looks at points first .. first + count - 1 (cut at the list's end) and removes the one
// whose removal leaves the others most collinear: each point is scored by the absolute
// correlation of the others (1 when either variance is 0; exactly 1 only for a perfect
// line, tested in integers), a point at least `jump` cells from a neighbour in the list
// scores -1 unless it is the list's first or last. The best-scoring point goes, unless every
// score is perfect, and unless `always` is false and it is the list's first or last.
// Returns the best score (1 when there is nothing to score).
double PruneByCorrelation(std::vector<ExtremumPoint>& points, long long first, long long count,
                          bool always, double jump);

// A ridge cell of the field: on one of the lines through (x, y) (along X, the diagonal,
// along Y, the anti-diagonal) its value is at least its neighbour on the positive side,
// (x + 1, y), (x + 1, y + 1), (x, y + 1), (x - 1, y + 1), and above the one on the
// negative side. A ridge that falls between two rows or columns thus lies on the lower
// one. (x, y) must be an interior cell.
bool IsRidgeCell(const Grid<std::uint32_t>& field, int x, int y);

// Moves (x, y) along the least-squares line of the window, through (x, y) itself and away
// from the window's centroid, to the edge of a grid of nx x ny cells. Fewer than two
// points: nothing.
void ExtendFitLineToEdge(std::span<const ExtremumPoint> window, double& x, double& y, int nx,
                         int ny);

}  // namespace wb
