#include "neural/path_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wb {
namespace {

// Round halves to even.
std::int32_t RoundCell(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

int Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// The order in which every wave and walk looks at the 4-neighbours.
constexpr std::int32_t kStepX[4] = {1, 0, -1, 0};
constexpr std::int32_t kStepY[4] = {0, 1, 0, -1};

}  // namespace

PathCells::PathCells(Grid<std::int32_t>& state, Grid<std::int32_t>& zone, NeuralCharts& charts,
                     double ae2)
    : state_(state), zone_(zone), charts_(charts) {
  const int side = BuildDiskMask(disc_, false, ae2);
  sweptLag_ = side - 1;
  // A strict disc is one run per column, symmetric about the centre row.
  const int c = (side - 1) / 2;
  discSpan_.assign(static_cast<std::size_t>(side), -1);
  for (int i = 0; i < side; ++i) {
    for (int j = c; j < side && disc_.At(i, j); ++j) discSpan_[i] = j - c;
  }
}

// Marks only accumulate between recordings, so the disc of the centre last stamped
// with this bit still carries it: per column only the part of the new run outside the old
// one is written, a crescent one cell wide when the path moves by one cell.
void PathCells::StampBit(CellXY centre, std::int32_t bit, CellXY& last) {
  const int c = (disc_.Size - 1) / 2;
  const int lastX = state_.Nx() - 2, lastY = state_.Ny() - 2;
  const bool swept = bit == Layer2Bit::kSwept;
  std::vector<CellRun>* log = swept ? sweptLog_ : nullptr;
  const bool watch = log != nullptr || (swept && borderKept_);
  auto mark = [&](int x, int y0, int y1) {
    y0 = std::max(y0, 1);
    y1 = std::min(y1, lastY);
    std::int32_t* column = &state_.At(x, 0);
    if (watch) {
      // The runs of cells the bit is new to.
      for (int y = y0; y <= y1; ++y) {
        if (column[y] & bit) continue;
        const int from = y;
        while (y <= y1 && !(column[y] & bit)) column[y++] |= bit;
        if (log != nullptr) log->push_back({x, from, y - 1});
        if (swept && borderKept_) KeepBorder(x, from, y - 1);
      }
      return;
    }
    for (int y = y0; y <= y1; ++y) column[y] |= bit;
  };
  for (int i = 0; i < disc_.Size; ++i) {
    const int x = centre.X + i - c, h = discSpan_[i];
    if (h < 0 || x < 1 || x > lastX) continue;
    const int y0 = centre.Y - h, y1 = centre.Y + h;
    const int k = x - last.X + c;
    const int old = last.X >= 0 && k >= 0 && k < disc_.Size ? discSpan_[k] : -1;
    if (old < 0 || last.Y + old < y0 || last.Y - old > y1) {
      mark(x, y0, y1);
    } else {
      mark(x, y0, last.Y - old - 1);
      mark(x, last.Y + old + 1, y1);
    }
  }
  last = centre;
}

void PathCells::Stamp(CellXY centre, std::int32_t bits) {
  if (bits & Layer2Bit::kSwept) StampBit(centre, Layer2Bit::kSwept, lastSwept_);
  if (bits & Layer2Bit::kSweptBehind) StampBit(centre, Layer2Bit::kSweptBehind, lastBehind_);
}

void PathCells::Record(std::int32_t x, std::int32_t y, bool lagged) {
  cells_.push_back({x, y});
  if (lagged) {
    Stamp({x, y}, Layer2Bit::kSwept);
    const std::size_t n = cells_.size(), lag = static_cast<std::size_t>(sweptLag_);
    if (n >= lag) Stamp(cells_[n - lag], Layer2Bit::kSweptBehind);
  } else {
    Stamp({x, y}, Layer2Bit::kSwept | Layer2Bit::kSweptBehind);
  }
  lastRecorded_ = {x, y};
}

void PathCells::DrawCellLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             int mode) {
  const std::int32_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  auto& series =
      charts_[mode == kLineRecord ? NeuralSeries::SpiralSeries1 : NeuralSeries::SpiralSeries2]
          .Points;
  const bool alongY = std::abs(dx) < std::abs(dy);
  const std::int32_t steps = alongY ? std::abs(dy) : std::abs(dx);
  for (std::int32_t i = 1; i <= steps; ++i) {
    CellXY c;
    if (alongY) {
      c = {RoundCell(x0 + double(dx) * i / steps), y0 + i * Sign(dy)};
    } else {
      c = {x0 + i * Sign(dx), RoundCell(y0 + double(dy) * i / steps)};
    }
    series.push_back({double(c.X), double(c.Y)});
    if (mode == kLineRecord) Record(c, false);
  }
}

void PathCells::ClearLabels() {
  const auto zone = zone_.Cells();
  if (foreignLabels_ != nullptr) {
    for (const std::uint32_t i : *foreignLabels_)
      zone[i] = zone[i] >= kFirstWaveLabel ? 1 : zone[i];
    return;
  }
  for (std::int32_t& v : zone) v = v >= kFirstWaveLabel ? 1 : v;
}

// The waves of labels from `to`: each wave gives label L + 1 to every admissible, passable
// 4-neighbour of the interior cells labelled L. Wave by wave from a list, which labels the
// same cells as growing a window around `to` and scanning it: a cell labelled L lies at most
// L - 8 cells from `to` in X and Y, always inside that wave's window.
bool PathCells::Wave(CellXY from, CellXY to) {
  labelled_.clear();
  const int nx = zone_.Nx(), ny = zone_.Ny();
  std::int32_t* zone = zone_.Cells().data();
  const std::int32_t* state = state_.Cells().data();
  // The neighbours' index steps, in the order of kStepX and kStepY.
  const std::ptrdiff_t step[4] = {ny, 1, -ny, -1};
  zone[zone_.Index(to.X, to.Y)] = kFirstWaveLabel;
  labelled_.push_back(to);
  const std::int32_t* reached = &zone[zone_.Index(from.X, from.Y)];
  std::size_t begin = 0;
  std::int32_t label = kFirstWaveLabel;
  while (*reached < kFirstWaveLabel) {
    const std::size_t end = labelled_.size();
    for (std::size_t k = begin; k < end; ++k) {
      const CellXY c = labelled_[k];
      if (c.X < 1 || c.Y < 1 || c.X > nx - 2 || c.Y > ny - 2) continue;
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(zone_.Index(c.X, c.Y));
      for (int d = 0; d < 4; ++d) {
        const std::ptrdiff_t n = at + step[d];
        // Passable marks are 1 to 7.
        if (static_cast<std::uint32_t>(zone[n] - 1) < kFirstWaveLabel - 1 &&
            (state[n] & Layer2Bit::kAdmissible)) {
          zone[n] = label + 1;
          labelled_.push_back({c.X + kStepX[d], c.Y + kStepY[d]});
        }
      }
    }
    if (labelled_.size() == end) return false;
    begin = end;
    ++label;
  }
  return true;
}

// A cell joins the border when it is swept beside a cell that is not, and leaves it for good
// once its last such neighbour is swept: new cells are added as they are swept, and those
// that left are dropped when the border is asked for.
void PathCells::KeepBorder(int x, int y0, int y1) {
  const std::int32_t* left = &state_.At(x - 1, 0);
  const std::int32_t* column = &state_.At(x, 0);
  const std::int32_t* right = &state_.At(x + 1, 0);
  for (int y = y0; y <= y1; ++y) {
    if (!(left[y] & right[y] & column[y - 1] & column[y + 1] & Layer2Bit::kSwept)) {
      sweptBorder_.push_back({x, y});
    }
  }
}

const std::vector<CellXY>& PathCells::SweptBorder() {
  if (!borderKept_) {
    CollectSweptBorder(state_, Layer2Bit::kSwept, sweptBorder_);
    borderKept_ = true;
    return sweptBorder_;
  }
  std::erase_if(sweptBorder_, [&](const CellXY& c) {
    return (state_.At(c.X - 1, c.Y) & state_.At(c.X + 1, c.Y) & state_.At(c.X, c.Y - 1) &
            state_.At(c.X, c.Y + 1) & Layer2Bit::kSwept) != 0;
  });
  return sweptBorder_;
}

double PathCells::ReferenceDistance(std::int32_t x, std::int32_t y) const {
  double best = 1e308;
  if (reference_ == nullptr) return best;
  if (reference_ == &sweptBorder_) return borderIndex_.SquaredDistance(x, y);
  for (const CellXY& c : *reference_) {
    const double dx = double(x) - c.X, dy = double(y) - c.Y;
    best = std::min(best, dx * dx + dy * dy);
  }
  return best;
}

bool PathCells::BridgeGap(CellXY from, CellXY to, int mode) {
  if (!zone_.Contains(from.X, from.Y) || !zone_.Contains(to.X, to.Y)) return false;
  if (zone_.At(from.X, from.Y) <= 0 || zone_.At(to.X, to.Y) <= 0) return false;

  ClearLabels();
  const bool reached = Wave(from, to);
  bool result = false;
  if (reached) {
    if (mode == kBridgeAlongGap) {
      reference_ = &gapCells_;
    } else {
      borderIndex_.Assign(SweptBorder(), state_.Nx(), state_.Ny());
      reference_ = &sweptBorder_;
    }
    const bool nearest = mode == kBridgeAlongGap;
    const int nx = zone_.Nx(), ny = zone_.Ny();
    CellXY at = from;
    for (std::int32_t label = zone_.At(from.X, from.Y) - 1; label > kFirstWaveLabel; --label) {
      CellXY candidates[4];
      int count = 0;
      for (int d = 0; d < 4; ++d) {
        const CellXY c{std::clamp(at.X + kStepX[d], 0, nx - 1),
                       std::clamp(at.Y + kStepY[d], 0, ny - 1)};
        if (zone_.At(c.X, c.Y) == label) candidates[count++] = c;
      }
      CellXY pick{-1, -1};
      if (count == 1 && (!nearest || !reference_->empty())) {
        pick = candidates[0];  // any distance beats the start of the comparison
      } else {
        double best = nearest ? 1e308 : -1e308;
        for (int k = 0; k < count; ++k) {
          const double distance = ReferenceDistance(candidates[k].X, candidates[k].Y);
          if (nearest ? distance < best : distance > best) {
            best = distance;
            pick = candidates[k];
          }
        }
      }
      if (pick.X < 0) break;
      at = pick;
      Record(at, mode != kBridgeMiddleUnlagged);
      charts_[NeuralSeries::SpiralSeries3].Points.push_back({double(at.X), double(at.Y)});
    }
    reference_ = nullptr;
    result = std::abs(at.X - to.X) + std::abs(at.Y - to.Y) == 1;
  }
  for (const CellXY& c : labelled_) zone_.At(c.X, c.Y) = 1;
  labelled_.clear();
  return result;
}

}  // namespace wb
