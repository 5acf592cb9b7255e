#pragma once
// Straightness of the extremum line: the correlation pruning and the fitted line's
// extension to the layer edge.

#include <cstdint>
#include <span>
#include <vector>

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

// Moves (x, y) along the least-squares line of the window, through (x, y) itself and away
// from the window's centroid, to the edge of a grid of nx x ny cells. Fewer than two
// points: nothing.
void ExtendFitLineToEdge(std::span<const ExtremumPoint> window, double& x, double& y, int nx,
                         int ny);

}  // namespace wb
