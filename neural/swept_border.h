#pragma once
// The border of the swept region on layer 2 and the nearest of its cells, for the bridges
// that keep away from the swept region's edge.

#include <cstdint>
#include <vector>

#include "neural/neural_grid.h"

namespace wb {

// The interior cells carrying `bit` with a 4-neighbour that does not, in scan order (X, then
// Y), replacing `out`.
void CollectSweptBorder(const Grid<std::int32_t>& state, std::int32_t bit,
                        std::vector<CellXY>& out);

// The cells of a set sorted into square buckets, so that the squared distance from a cell to
// the nearest of them looks only at the buckets around it.
class NearestCellIndex {
 public:
  // The set and the size of the grid its cells (and the cells asked about) lie on.
  void Assign(const std::vector<CellXY>& cells, int nx, int ny);
  // The smallest squared distance from (x, y) to a cell of the set; 1e308 when it is empty.
  double SquaredDistance(std::int32_t x, std::int32_t y) const;

 private:
  static constexpr int kShift = 3;  // buckets of 8 x 8 cells
  int bucketsX_ = 0, bucketsY_ = 0;
  std::vector<std::uint32_t> start_;  // per bucket (X outer), its first cell in cells_
  std::vector<CellXY> cells_;
};

}  // namespace wb
