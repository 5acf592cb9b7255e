#include "neural/region_fill.h"

namespace wb {

// Scan-line fill along the columns: each popped seed fills its whole run of 0 cells, then
// seeds one cell of every 0 run beside it in the two neighbouring columns.
void FillRegion(Grid<std::int32_t>& grid, int x, int y, std::int32_t value,
                std::vector<CellXY>& stack) {
  const int nx = grid.Nx(), ny = grid.Ny();
  stack.clear();
  stack.push_back({x, y});
  while (!stack.empty()) {
    const CellXY seed = stack.back();
    stack.pop_back();
    std::int32_t* column = &grid.At(seed.X, 0);
    if (column[seed.Y] != 0) continue;
    int y0 = seed.Y, y1 = seed.Y;
    while (y0 > 0 && column[y0 - 1] == 0) --y0;
    while (y1 < ny - 1 && column[y1 + 1] == 0) ++y1;
    for (int j = y0; j <= y1; ++j) column[j] = value;
    for (const int side : {seed.X - 1, seed.X + 1}) {
      if (side < 0 || side >= nx) continue;
      const std::int32_t* beside = &grid.At(side, 0);
      for (int j = y0; j <= y1; ++j) {
        if (beside[j] != 0) continue;
        stack.push_back({side, j});
        while (j < y1 && beside[j + 1] == 0) ++j;
      }
    }
  }
}

}  // namespace wb
