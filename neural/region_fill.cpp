/*
 * Fills 4-connected regions of 0 cells one column run at a time from an explicit stack, and stamps
 * the band that a disc covers as it moves along a contour walk. DiscRunsOf turns a disc mask into
 * one row run per column, which StampContourBand uses to clip each disc to the grid interior.
 * Consecutive discs mostly overlap, so each disc repaints only the rows that the disc before it
 * left out in each column.
 */
#include "neural/region_fill.h"

#include <algorithm>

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
    // A seed can be filled by another run after it was pushed, so a seed that is no longer 0 is
    // dropped.
    if (column[seed.Y] != 0) continue;
    int y0 = seed.Y, y1 = seed.Y;
    while (y0 > 0 && column[y0 - 1] == 0) --y0;
    while (y1 < ny - 1 && column[y1 + 1] == 0) ++y1;
    for (int j = y0; j <= y1; ++j) column[j] = value;
    for (const int side : {seed.X - 1, seed.X + 1}) {
      if (side < 0 || side >= nx) continue;
      const std::int32_t* beside = &grid.At(side, 0);
      for (int j = y0; j <= y1; ++j) {
        // Only the first 0 cell of each run beside is pushed: j then skips to that run's end
        // within y0..y1. For example, with y0..y1 = 2..9 and beside rows 3..7 at 0, only (side, 3)
        // is pushed.
        if (beside[j] != 0) continue;
        stack.push_back({side, j});
        while (j < y1 && beside[j + 1] == 0) ++j;
      }
    }
  }
}

DiscRuns DiscRunsOf(const DiskMask& disc) {
  const int c = (disc.Size - 1) / 2;
  // Every column starts empty as {1, 0}. The first set cell sets lo and each later one sets hi, so
  // set rows 2..6 with c = 4 give {-2, 2}.
  DiscRuns runs(static_cast<std::size_t>(disc.Size), {1, 0});
  for (int i = 0; i < disc.Size; ++i) {
    for (int j = 0; j < disc.Size; ++j) {
      if (!disc.At(i, j)) continue;
      if (runs[i].first > runs[i].second) runs[i].first = j - c;
      runs[i].second = j - c;
    }
  }
  return runs;
}

bool StampContourBand(Grid<std::int32_t>& grid, const std::vector<CellXY>& walk,
                      const DiscRuns& runs, std::int32_t contour, std::int32_t seen,
                      std::int32_t from, std::int32_t to, const std::function<bool()>& taken) {
  const int nx = grid.Nx(), ny = grid.Ny();
  const int c = (static_cast<int>(runs.size()) - 1) / 2;
  // A column's rows of the disc round (cx, cy), clipped to the interior.
  auto rows = [&](int cx, int cy, int x, int& lo, int& hi) {
    const int i = x - cx + c;
    // Columns beyond the disc's width get an empty run (lo > hi), which paint then skips.
    if (i < 0 || i > 2 * c) {
      lo = 1;
      hi = 0;
      return;
    }
    lo = std::max(1, cy + runs[i].first);
    hi = std::min(ny - 2, cy + runs[i].second);
  };
  auto paint = [&](std::int32_t* column, int lo, int hi) {
    for (int y = lo; y <= hi; ++y) column[y] = column[y] == from ? to : column[y];
  };
  bool stamped = false;
  CellXY last{};
  for (const CellXY& p : walk) {
    // A cell already taken holds `seen`, so a cell that repeats in the walk is skipped.
    if (grid.At(p.X, p.Y) != contour) continue;
    grid.At(p.X, p.Y) = seen;
    for (int x = std::max(1, p.X - c); x <= std::min(nx - 2, p.X + c); ++x) {
      int lo, hi, oldLo = 1, oldHi = 0;
      rows(p.X, p.Y, x, lo, hi);
      if (stamped) rows(last.X, last.Y, x, oldLo, oldHi);
      std::int32_t* column = &grid.At(x, 0);
      // If the last disc has no rows in this column, or they miss this disc's rows, the whole run
      // is painted. Otherwise only the rows below and above the old run are painted: new rows
      // 5..12 with old rows 3..10 paint just 11..12.
      if (oldLo > oldHi || oldHi < lo || oldLo > hi) {
        paint(column, lo, hi);
      } else {
        paint(column, lo, std::min(hi, oldLo - 1));
        paint(column, std::max(lo, oldHi + 1), hi);
      }
    }
    stamped = true;
    last = p;
    if (!taken()) return false;
  }
  return true;
}

}  // namespace wb
