/*
 * Finds the cells on the edge of a marked region and how far a point lies from the nearest of
 * them. CollectSweptBorder lists the edge cells. NearestCellIndex::Assign sorts such a list into
 * buckets by counting sort, and SquaredDistance then searches rings of buckets outward from the
 * point until no farther ring can do better.
 */
#include "neural/swept_border.h"

#include <algorithm>

namespace wb {

void CollectSweptBorder(const Grid<std::int32_t>& state, std::int32_t bit,
                        std::vector<CellXY>& out) {
  out.clear();
  const int nx = state.Nx(), ny = state.Ny();
  std::vector<std::int32_t> edge(static_cast<std::size_t>(std::max(ny, 0)));
  // Only interior columns and rows are tested, so cells on the grid's outer ring never appear, and
  // a grid under 3 cells across yields nothing.
  for (int x = 1; x < nx - 1; ++x) {
    const std::int32_t* left = &state.At(x - 1, 0);
    const std::int32_t* column = &state.At(x, 0);
    const std::int32_t* right = &state.At(x + 1, 0);
    // Branch-free, so that the compiler vectorises it; the border is a thin line.
    for (int y = 1; y < ny - 1; ++y) {
      // Nonzero when the cell carries `bit` and at least one of its four neighbours lacks it; a
      // cell whose neighbours all carry it cancels out.
      edge[y] = column[y] & ~(left[y] & right[y] & column[y - 1] & column[y + 1]) & bit;
    }
    for (int y = 1; y < ny - 1; ++y) {
      if (edge[y] != 0) out.push_back({x, y});
    }
  }
}

void NearestCellIndex::Assign(const std::vector<CellXY>& cells, int nx, int ny) {
  // Bucket counts round up: nx = 20 gives (20 + 7) >> 3 = 3 columns of buckets, and never fewer
  // than 1.
  bucketsX_ = std::max(1, (nx + (1 << kShift) - 1) >> kShift);
  bucketsY_ = std::max(1, (ny + (1 << kShift) - 1) >> kShift);
  start_.assign(static_cast<std::size_t>(bucketsX_) * bucketsY_ + 1, 0);
  auto bucket = [&](const CellXY& c) {
    const int i = std::clamp(c.X >> kShift, 0, bucketsX_ - 1);
    const int j = std::clamp(c.Y >> kShift, 0, bucketsY_ - 1);
    return static_cast<std::size_t>(i) * bucketsY_ + j;
  };
  // Each bucket's count goes one slot later, so after the prefix sums start_[b] is where its cells
  // begin and start_[b + 1] where they end.
  for (const CellXY& c : cells) ++start_[bucket(c) + 1];
  for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  cells_.resize(cells.size());
  for (const CellXY& c : cells) cells_[next[bucket(c)]++] = c;
}

double NearestCellIndex::SquaredDistance(std::int32_t x, std::int32_t y) const {
  double best = 1e308;
  if (cells_.empty()) return best;
  auto visit = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= bucketsX_ || j >= bucketsY_) return;
    const std::size_t b = static_cast<std::size_t>(i) * bucketsY_ + j;
    for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
      const double dx = double(x) - cells_[k].X, dy = double(y) - cells_[k].Y;
      best = std::min(best, dx * dx + dy * dy);
    }
  };
  const int bx = x >> kShift, by = y >> kShift;
  if (x < 0 || y < 0 || bx >= bucketsX_ || by >= bucketsY_) {
    // Off the grid: every cell.
    for (const CellXY& c : cells_) {
      const double dx = double(x) - c.X, dy = double(y) - c.Y;
      best = std::min(best, dx * dx + dy * dy);
    }
    return best;
  }
  // Ring k of buckets lies at least (k - 1) * 8 + 1 cells away along one axis.
  const int rings = std::max(bucketsX_, bucketsY_);
  for (int k = 0; k <= rings; ++k) {
    if (k > 0) {
      const double reach = double(k - 1) * (1 << kShift) + 1;
      // For k = 2 the reach is 9, so once a cell with best at most 81 is found, no farther ring is
      // visited.
      if (reach * reach >= best) break;
    }
    if (k == 0) {
      visit(bx, by);
      continue;
    }
    for (int i = bx - k; i <= bx + k; ++i) {
      visit(i, by - k);
      visit(i, by + k);
    }
    for (int j = by - k + 1; j <= by + k - 1; ++j) {
      visit(bx - k, j);
      visit(bx + k, j);
    }
  }
  return best;
}

}  // namespace wb
