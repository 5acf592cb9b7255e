#pragma once
// Regions of unmarked cells (0) on a network grid, filled a column run at a time, and the
// band of cells that a disc moved along the contour covers.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "neural/neural_grid.h"

namespace wb {

// Gives `value` (not 0) to the 4-connected region of 0 cells that holds (x, y), a 0 cell.
// `stack` is scratch space and is left empty.
void FillRegion(Grid<std::int32_t>& grid, int x, int y, std::int32_t value,
                std::vector<CellXY>& stack);

// Fills every region of 0 cells with the value (not 0) that valueOf(x, y) gives for its first
// cell in row order (Y, then X), regions taken in that order; the same as scanning the rows
// and filling from each 0 cell met, without walking the grid across its columns.
template <class ValueOf>
void FillRegionsInRowOrder(Grid<std::int32_t>& grid, std::vector<CellXY>& stack, ValueOf valueOf) {
  const int nx = grid.Nx(), ny = grid.Ny();
  // Per column the first row that may still hold a 0: cells are only ever filled.
  std::vector<int> open(static_cast<std::size_t>(nx), 0);
  for (;;) {
    int bestX = -1, bestY = ny;
    for (int x = 0; x < nx; ++x) {
      const std::int32_t* column = &grid.At(x, 0);
      int& y = open[static_cast<std::size_t>(x)];
      while (y < ny && column[y] != 0) ++y;
      if (y < bestY) {
        bestY = y;
        bestX = x;
      }
    }
    if (bestX < 0) return;
    FillRegion(grid, bestX, bestY, valueOf(bestX, bestY), stack);
  }
}

// The rows of a disc: runs[i] = {lo, hi}, the offsets of its one run in column offset i - c
// (lo > hi: none), c = (runs.size() - 1) / 2.
using DiscRuns = std::vector<std::pair<int, int>>;
DiscRuns DiscRunsOf(const DiskMask& disc);

// Turns every `from` cell within the disc of a contour cell, clipped to the interior
// (1 .. N - 2), into `to`. The contour cells (holding `contour`) come in `walk` in the order
// they were drawn, each next to the one before as a rule, so a disc writes only the rows the
// disc before it left out. Each contour cell is taken once (then holding `seen`) and
// `taken` runs after it; false from it ends the stamping with false.
bool StampContourBand(Grid<std::int32_t>& grid, const std::vector<CellXY>& walk,
                      const DiscRuns& runs, std::int32_t contour, std::int32_t seen,
                      std::int32_t from, std::int32_t to, const std::function<bool()>& taken);

}  // namespace wb
