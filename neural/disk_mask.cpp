/*
 * Builds a square 0/1 mask of side 2c + 1, c the radius rounded up, setting each cell whose
 * squared offset from the centre is below the limit.
 */
#include <cmath>

#include "neural/neural_grid.h"

namespace wb {

int BuildDiskMask(DiskMask& mask, bool roundUp, double radius) {
  // NaN or a negative radius becomes 0, giving a 1 x 1 mask with its one cell set.
  if (!(radius > 0)) radius = 0;
  if (radius > kMaxDiskRadius) {  // also infinity; checked before Ceil meets an int
    mask = DiskMask{};
    return 0;
  }
  const int c = static_cast<int>(std::ceil(radius));
  // Radius 1.5 without rounding up gives c = 2 and limit 2.25, so offset (1,1) is in and (2,0)
  // out.
  const double limit = (roundUp ? double(c) * double(c) : radius * radius) + 1e-12;
  const int size = 2 * c + 1;
  mask.Size = size;
  mask.Cells.assign(static_cast<std::size_t>(size) * size, 0);
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      const long long squares = 1LL * (i - c) * (i - c) + 1LL * (j - c) * (j - c);
      mask.Cells[static_cast<std::size_t>(i) * size + j] = double(squares) < limit ? 1 : 0;
    }
  }
  return size;
}

}  // namespace wb
