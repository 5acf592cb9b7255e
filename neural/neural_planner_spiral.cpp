// Stages 11, 13 and 14: the spiral set-up on layer 2 (boundary, seam, non-linear scale), the
// start-radius check after the engage, and the spiral that winds out from the engage along
// the borders of a zone growing around the extremum chain.
#include <algorithm>
#include <cmath>
#include <limits>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"
#include "neural/planner_faults.h"
#include "platform/text/format.h"

namespace wb {
namespace {

namespace msg = neural_text;

std::int32_t RoundInt(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
int Sign(std::int32_t v) { return (v > 0) - (v < 0); }
double Distance(CellXY a, CellXY b) { return std::hypot(double(a.X - b.X), double(a.Y - b.Y)); }

constexpr std::uint32_t kFar = std::numeric_limits<std::uint32_t>::max();

// The moves of the trace for the outside in direction d, p being d turned by +90°: p, p - d,
// p + d, -d, -d - p, -p, d - p. The trace keeps the outside on its right.
constexpr int kDirX[4] = {1, 0, -1, 0};
constexpr int kDirY[4] = {0, 1, 0, -1};
constexpr int kMoveP[7] = {1, 1, 1, 0, -1, -1, -1};  // factor of p
constexpr int kMoveD[7] = {0, -1, 1, -1, -1, 0, 1};  // factor of d

}  // namespace

StageResult NeuralPlanner::BuildEngageAndSpiral() {
  int result = PrepareSpiral();
  if (result == 1) result = RunEngage();
  if (result == 1) {
    OpenClip(msg::kClipSpiral);
    result = CheckStartRadius();
  }
  if (result == 1 && input_.Code != -3) result = RunSpiral();
  if (result != 1) {
    ReleasePathStreams();
    CloseClip();
  }
  chainDistance_.Release();
  spiralOrder_.clear();
  ringStart_.clear();
  spiralPending_.clear();
  spiralBelowLevel_.clear();
  return StageResultOf(result);
}

// Stage 11.
int NeuralPlanner::PrepareSpiral() {
  if (!SetTitle(msg::kTitlePrepareSpiral)) return 0;
  BoundaryResult boundary = BuildPocketBoundary(2);
  if (boundary == BoundaryResult::Done && FaultInjected(PlannerFault::kOpenBoundary2)) {
    boundary = BoundaryResult::Open;
  }
  if (boundary == BoundaryResult::Open) return Fail(msg::kOpenBoundary2);
  if (boundary == BoundaryResult::ToolTooLarge) {
    return Fail(text::Format(msg::kToolLargerThanLayer, input_.Pocket.ToolD));
  }
  if (boundary != BoundaryResult::Done) return 0;

  ShowSeries(NeuralSeries::ExtremumSeries0a, false);
  ShowLayer2Grid(copyComplete_ ? Layer2View::Field : Layer2View::State);
  ShowSeries(NeuralSeries::ContourSeries, true);
  observer_.FitNetworkAxes();
  if (!Pump()) return 0;

  NeuralSeriesData& chain = charts_[NeuralSeries::EngageLineSeries];
  chain.Points.clear();
  for (const CellXY& c : analysis_.ExtremumChain)
    chain.Points.push_back({double(c.X), double(c.Y)});
  ShowSeries(NeuralSeries::EngageLineSeries, true);
  if (!Pump()) return 0;
  if (input_.Code == -3) return 1;

  if (int result = FindSeam(); result != 1) return result;
  if (input_.Code == -2) return BuildNonLinearScale();
  return 1;
}

// The squared distance of every cell to the nearest chain cell, exact: the distance along
// each row first, then the lower envelope of parabolas along each column. Both passes walk
// the columns as they lie in memory.
void NeuralPlanner::ComputeChainDistance() {
  const int nx = derived_.Nx2, ny = derived_.Ny2;
  chainDistance_.Allocate(nx, ny);
  chainDistance_.Fill(kFar);
  for (const CellXY& c : analysis_.ExtremumChain) {
    if (chainDistance_.Contains(c.X, c.Y)) chainDistance_.At(c.X, c.Y) = 0;
  }
  // Along each row: cells to the nearest chain cell of that row, left, then right too.
  std::vector<std::int64_t> last(ny, -1);
  for (int x = 0; x < nx; ++x) {
    std::uint32_t* col = &chainDistance_.At(x, 0);
    for (int y = 0; y < ny; ++y) {
      if (col[y] == 0) last[y] = x;
      col[y] = last[y] < 0 ? kFar : static_cast<std::uint32_t>(x - last[y]);
    }
  }
  last.assign(ny, -1);
  for (int x = nx - 1; x >= 0; --x) {
    std::uint32_t* col = &chainDistance_.At(x, 0);
    for (int y = 0; y < ny; ++y) {
      if (col[y] == 0) last[y] = x;
      std::int64_t d = col[y] == kFar ? -1 : std::int64_t(col[y]);
      if (last[y] >= 0 && (d < 0 || last[y] - x < d)) d = last[y] - x;
      col[y] = d < 0 ? kFar : static_cast<std::uint32_t>(d * d);
    }
  }
  // Along each column: min over y' of (y - y')² + row value.
  std::vector<std::int64_t> f(ny), v(ny);
  std::vector<double> z(ny + 1);
  for (int x = 0; x < nx; ++x) {
    std::uint32_t* col = &chainDistance_.At(x, 0);
    int k = -1;
    for (int y = 0; y < ny; ++y) {
      f[y] = col[y] == kFar ? -1 : std::int64_t(col[y]);
      if (f[y] < 0) continue;
      while (k >= 0) {
        const std::int64_t q = v[k];
        const double s = double((f[y] + std::int64_t(y) * y) - (f[q] + q * q)) / (2.0 * (y - q));
        if (s <= z[k]) {
          --k;
        } else {
          break;
        }
      }
      ++k;
      v[k] = y;
      z[k] = k == 0 ? -1e300
                    : double((f[y] + std::int64_t(y) * y) - (f[v[k - 1]] + v[k - 1] * v[k - 1])) /
                          (2.0 * (y - v[k - 1]));
      z[k + 1] = 1e300;
    }
    if (k < 0) continue;
    int j = 0;
    for (int y = 0; y < ny; ++y) {
      while (z[j + 1] < y) ++j;
      const std::int64_t dy = y - v[j];
      col[y] = static_cast<std::uint32_t>(dy * dy + f[v[j]]);
    }
  }
}

// The border cell of the admissible region farthest from the chain (F) and its nearest
// chain cell (E); the first in scan order among equals.
int NeuralPlanner::FindSeam() {
  ComputeChainDistance();
  const int nx = derived_.Nx2, ny = derived_.Ny2;
  const std::vector<CellXY>& chain = analysis_.ExtremumChain;
  double best = 0;
  bool found = false;
  for (int y = 1; y < ny - 1; ++y) {
    for (int x = 1; x < nx - 1; ++x) {
      if (layer2State_.At(x, y) != 1) continue;
      if (layer2State_.At(x + 1, y) != 0 && layer2State_.At(x, y + 1) != 0 &&
          layer2State_.At(x - 1, y) != 0 && layer2State_.At(x, y - 1) != 0) {
        continue;
      }
      const std::uint32_t d2 = chainDistance_.At(x, y);
      const double squared = d2 == kFar ? 1e308 : double(d2);
      if (best < squared) {
        best = squared;
        seamEnd_ = {x, y};
        found = true;
      }
      if (!Pump()) return 0;
    }
  }
  if (!found || best == 0 || best == 1e308 || FaultInjected(PlannerFault::kNoSeam)) {
    return Fail(msg::kNoSeam);
  }
  double nearest = 1e308;
  for (const CellXY& c : chain) {
    const double dx = double(c.X) - seamEnd_.X, dy = double(c.Y) - seamEnd_.Y;
    if (dx * dx + dy * dy < nearest) {
      nearest = dx * dx + dy * dy;
      seamStart_ = c;
    }
  }
  NeuralSeriesData& arrow = charts_[NeuralSeries::ExtremumSeries2b];
  arrow.Arrows = {
      {double(seamStart_.X), double(seamStart_.Y), double(seamEnd_.X), double(seamEnd_.Y)}};
  arrow.Points.clear();
  ShowSeries(NeuralSeries::ExtremumSeries2b, true);
  return Pump() ? 1 : 0;
}

// The field along the straight line from E to F, one row per cell.
int NeuralPlanner::BuildNonLinearScale() {
  const CellXY e = seamStart_, f = seamEnd_;
  const std::int32_t dx = f.X - e.X, dy = f.Y - e.Y;
  const std::int32_t n = std::max(std::abs(dx), std::abs(dy));
  if (n <= 0 || FaultInjected(PlannerFault::kEmptyScale)) return Fail(msg::kEmptyScale);
  auto value = [&](CellXY c) {
    const std::uint32_t v = layer2Field_.At(c.X, c.Y);
    return v == 0 ? 1u : v;
  };
  nonLinearScale_.assign(1, {value(e), 0.0});
  for (std::int32_t i = 1; i <= n; ++i) {
    CellXY c;
    if (std::abs(dx) >= std::abs(dy)) {
      c = {e.X + i * Sign(dx), RoundInt(e.Y + double(dy) * i / n)};
    } else {
      c = {RoundInt(e.X + double(dx) * i / n), e.Y + i * Sign(dy)};
    }
    nonLinearScale_.push_back({value(c), Distance(c, e)});
  }
  NeuralSeriesData& series = charts_[NeuralSeries::NonLinearSeries];
  series.Points.clear();
  for (const TScaleRow& row : nonLinearScale_) {
    series.Points.push_back({row.Distance / derived_.s2, double(row.Value)});
  }
  observer_.NonLinearChartShown();
  ShowSeries(NeuralSeries::NonLinearSeries, true);
  return Pump() ? 1 : 0;
}

std::uint32_t NeuralPlanner::ScaleLevel(double d) const {
  const auto& rows = nonLinearScale_;
  const auto it = std::lower_bound(rows.begin(), rows.end(), d,
                                   [](const TScaleRow& row, double v) { return row.Distance < v; });
  const std::size_t i = static_cast<std::size_t>(it - rows.begin());
  if (i == 0) return rows.front().Value;
  if (i == rows.size()) return rows.back().Value;
  const double v0 = rows[i - 1].Value, v1 = rows[i].Value;
  return static_cast<std::uint32_t>(std::nearbyint(
      v0 + (v1 - v0) * (d - rows[i - 1].Distance) / (rows[i].Distance - rows[i - 1].Distance)));
}

// Steps 9 and 10: the first zone reaches at least the end of the engage.
int NeuralPlanner::CheckStartRadius() {
  double dmin = 1e308;
  for (const CellXY& c : analysis_.ExtremumChain) dmin = std::min(dmin, Distance(engageEnd_, c));
  if (Rp2_ < dmin) Rp2_ = dmin;
  charts_[NeuralSeries::SpiralSeries1].Active = SpiralVisualising();
  SeriesChanged(NeuralSeries::SpiralSeries1);
  const bool running = Pump();
  ClipFrame();
  return running ? 1 : 0;
}

bool NeuralPlanner::SpiralVisualising() const { return input_.Switches.ShowSpiral || clipOpen_; }

void NeuralPlanner::ShowSpiralSeries() {
  const bool on = SpiralVisualising();
  ShowSeries(NeuralSeries::SpiralSeries1, on);
  ShowSeries(NeuralSeries::SpiralSeries2, on);
  ShowSeries(NeuralSeries::SpiralSeries3, on && input_.Switches.ShowConnecting);
  if (on) ClipFrame();
}

// The cells of the chain distance map in rising distance, with where each squared distance
// begins, so that every lap adds only the ring its radius gained. The map itself is not
// needed afterwards.
void NeuralPlanner::OrderCellsByChainDistance(double maxRadius) {
  const int nx = derived_.Nx2, ny = derived_.Ny2;
  const double limit = maxRadius * maxRadius + 1e-12;
  std::uint32_t top = 0;
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      const std::uint32_t d2 = chainDistance_.At(x, y);
      if (double(d2) < limit) top = std::max(top, d2);
    }
  }
  // ringStart_[k]: the first cell whose squared distance is k or more.
  ringStart_.assign(static_cast<std::size_t>(top) + 2, 0);
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      const std::uint32_t d2 = chainDistance_.At(x, y);
      if (double(d2) < limit) ++ringStart_[d2 + 1];
    }
  }
  for (std::size_t i = 1; i < ringStart_.size(); ++i) ringStart_[i] += ringStart_[i - 1];
  std::vector<std::uint32_t> next(ringStart_.begin(), ringStart_.end() - 1);
  spiralOrder_.assign(ringStart_.back(), 0);
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      const std::uint32_t d2 = chainDistance_.At(x, y);
      if (double(d2) < limit) {
        spiralOrder_[next[d2]++] = static_cast<std::uint32_t>(chainDistance_.Index(x, y));
      }
    }
  }
  spiralNext_ = 0;
  spiralPending_.clear();
  spiralBelowLevel_.clear();
}

// The zone of radius r around the chain. Stamping a disc round every chain cell (modes 1, 3)
// and testing the widened chain box against the chain (modes 2, 4) give the same zone, and
// so does adding, lap by lap, the cells whose exact distance to the chain came within r.
// Marks of the last lap (2, 3) are inside the zone and fall back to 1.
void NeuralPlanner::MarkSweptRegion(int mode, double r) {
  for (const CellXY& c : cellList_) {
    if (layer2Zone_.At(c.X, c.Y) > 1) layer2Zone_.At(c.X, c.Y) = 1;
  }
  // The squared distances below r² + 1e-12 are those below its Ceil.
  const double ring = std::ceil(r * r + 1e-12);
  const std::size_t end =
      ring >= double(ringStart_.size() - 1) ? spiralOrder_.size() : ringStart_[std::size_t(ring)];
  const bool level = mode == 3 || mode == 4;
  const auto zone = layer2Zone_.Cells();
  const auto field = layer2Field_.Cells();
  const auto state = layer2State_.Cells();
  auto lowerField = [&](std::uint32_t a, std::uint32_t b) { return field[a] < field[b]; };
  for (; spiralNext_ < end; ++spiralNext_) {
    const std::uint32_t i = spiralOrder_[spiralNext_];
    if (!level) {
      zone[i] = 1;
    } else if (zone[i] == 0 && field[i] != 0) {
      // The scale never falls below 1: a 0 field never joins.
      spiralBelowLevel_.push_back(i);
      std::push_heap(spiralBelowLevel_.begin(), spiralBelowLevel_.end(), lowerField);
    }
  }
  if (!level) return;
  // Cells whose field reaches the level wait for their sweep; the others wait, highest field
  // first, for the level to come down to them.
  const std::uint32_t threshold = ScaleLevel(r);
  while (!spiralBelowLevel_.empty() && field[spiralBelowLevel_.front()] >= threshold) {
    std::pop_heap(spiralBelowLevel_.begin(), spiralBelowLevel_.end(), lowerField);
    spiralPending_.push_back(spiralBelowLevel_.back());
    spiralBelowLevel_.pop_back();
  }
  std::size_t kept = 0;
  for (const std::uint32_t i : spiralPending_) {
    if (zone[i] != 0) continue;
    if ((state[i] & Layer2Bit::kSweptBehind) && field[i] >= threshold) {
      zone[i] = 1;
    } else {
      spiralPending_[kept++] = i;
    }
  }
  spiralPending_.resize(kept);
}

bool NeuralPlanner::IsZoneBorderCell(std::int32_t x, std::int32_t y) const {
  if (layer2Zone_.At(x, y) != 1) return false;
  const int nx = layer2Zone_.Nx(), ny = layer2Zone_.Ny();
  for (int d = 0; d < 4; ++d) {
    const int u = x + kDirX[d], v = y + kDirY[d];
    if (u >= 0 && v >= 0 && u < nx && v < ny && layer2Zone_.At(u, v) == 0) return true;
  }
  return false;
}

// The lap start: the zone border cell nearest to cur, first within two cells of it, else
// anywhere. False when the zone has no border cell.
bool NeuralPlanner::FindLapStart(CellXY cur, CellXY& start) const {
  const int nx = derived_.Nx2, ny = derived_.Ny2;
  auto search = [&](int x0, int x1, int y0, int y1) {
    double best = 1e308;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (!IsZoneBorderCell(x, y)) continue;
        const double dx = double(x) - cur.X, dy = double(y) - cur.Y;
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          start = {x, y};
        }
      }
    }
    return best < 1e308;
  };
  return search(std::max(1, cur.X - 2), std::min(nx - 2, cur.X + 2), std::max(1, cur.Y - 2),
                std::min(ny - 2, cur.Y + 2)) ||
         search(1, nx - 2, 1, ny - 2);
}

// Walks the zone border from the start cell with the outside on its right; returns the
// index of the cell nearest the seam (smallest sum of distances to E and F), 0 when none
// came nearer than the start.
std::size_t NeuralPlanner::TraceLap(CellXY start) {
  cellList_.assign(1, start);
  layer2Zone_.At(start.X, start.Y) = 3;
  double minSum = Distance(start, seamStart_) + Distance(start, seamEnd_);
  std::size_t crossing = 0;
  CellXY cur = start;
  for (;;) {
    bool moved = false;
    for (int row = 0; row < 7 && !moved; ++row) {
      for (int d = 0; d < 4; ++d) {
        if (layer2Zone_.At(cur.X + kDirX[d], cur.Y + kDirY[d]) != 0) continue;
        // p = (-d.Y, d.X)
        const int mx = kMoveP[row] * -kDirY[d] + kMoveD[row] * kDirX[d];
        const int my = kMoveP[row] * kDirX[d] + kMoveD[row] * kDirY[d];
        if (!IsZoneBorderCell(cur.X + mx, cur.Y + my)) continue;
        cur = {cur.X + mx, cur.Y + my};
        layer2Zone_.At(cur.X, cur.Y) = 2;
        cellList_.push_back(cur);
        const double sum = Distance(cur, seamStart_) + Distance(cur, seamEnd_);
        if (sum < minSum) {
          minSum = sum;
          crossing = cellList_.size() - 1;
        }
        moved = true;
        break;
      }
    }
    if (!moved) return crossing;
  }
}

// Stages 13 and 14.
int NeuralPlanner::RunSpiral() {
  // Every stop of the spiral, from its title on, leaves with the bar hidden.
  stopHidesBar_ = true;
  int result = 0;
  if (SetTitle(msg::kTitleSpiral)) {
    observer_.ProgressShown(true);
    // The report serves the window: a Stop pressed there ends the stage before its first lap.
    observer_.Progress(0, 100);
    if (Pump()) result = WindSpiral();
  }
  observer_.ProgressShown(false);
  stopHidesBar_ = false;
  return result;
}

int NeuralPlanner::WindSpiral() {
  const NeuralDerived& d = derived_;
  PathCells& path = *pathCells_;
  path.LastRecorded().X = -1;
  const double dmax = Distance(seamEnd_, seamStart_);
  if (!(dmax > 0) || FaultInjected(PlannerFault::kZeroGradient)) {
    return PathFail(msg::kZeroGradient);
  }
  const double k = std::nearbyint(dmax - Rp2_);
  const double r0 = dmax - k;
  const double chainCells = double(analysis_.ExtremumChain.size());
  const double area = double(d.Nx2 - 2) * double(d.Ny2 - 2);
  const double q = (2 * chainCells + 6) * (2 * chainCells + 6) + 32 * (area - chainCells - 1);
  const double rc = q >= 0 ? (std::sqrt(q) - 2 * chainCells - 6) / 16 : 2 * dmax;
  const double invAe2 = 1 / d.Ae2;  // the turn rule's one reciprocal
  const bool variable = input_.Code == -2;

  ShowSpiralSeries();
  observer_.PageShown(SpiralVisualising() ? NeuralObserver::Page::Network
                                          : NeuralObserver::Page::Perimeter);
  observer_.PerimeterChartShown(r0 / d.s2, dmax / d.s2);
  ShowSeries(NeuralSeries::PerimeterSeries, true);

  CellXY cur = engageEnd_, last = engageEnd_;
  double r = r0;
  std::vector<CellXY>& gaps = path.GapCells();
  gaps.clear();
  OrderCellsByChainDistance(std::max(dmax, r0 + 1) + 1);
  chainDistance_.Release();
  cellList_.clear();
  MarkSweptRegion(1, Rp2_);
  bool first = true;
  auto& series1 = charts_[NeuralSeries::SpiralSeries1].Points;
  auto& series2 = charts_[NeuralSeries::SpiralSeries2].Points;
  do {
    r += 1;
    const int mode = r < rc ? (variable ? 3 : 1) : (variable ? 4 : 2);
    MarkSweptRegion(mode, r);

    CellXY start;
    if (!FindLapStart(cur, start) || FaultInjected(PlannerFault::kNoLapStart)) {
      return PathFail(msg::kNoLapStart);
    }
    const std::size_t a0 = start == cur ? 1 : 0;
    std::size_t crossing = TraceLap(start);
    const std::size_t count = cellList_.size();
    charts_[NeuralSeries::PerimeterSeries].Points.push_back({r / d.s2, double(count) / d.s2});
    if (dmax - r0 > 0) {
      observer_.Progress(RoundInt((r - r0) * 100 / (dmax - r0)), 100);
    }

    // The turn rule: the piece ends Frac((dmax - r) / Ae2) of a lap before the seam.
    if (crossing == 0) crossing = count;
    const double turns = (dmax - r) * invAe2;
    std::int64_t e = std::int64_t(crossing) -
                     std::int64_t(std::nearbyint((turns - std::trunc(turns)) * double(count)));
    if (e < 0) e += std::int64_t(count);
    std::int64_t b = e < std::int64_t(count) ? e : std::int64_t(count) - 1;
    std::int64_t a = std::int64_t(a0);

    if (first) {
      const std::int64_t m = std::int64_t(std::nearbyint(double(count) / d.Ae2));
      if (b - a + 1 > m) {
        const std::int64_t i0 = a;
        a = std::max<std::int64_t>(0, b - m - 1);
        if (a > i0) {
          gaps.assign(cellList_.begin() + i0, cellList_.begin() + a);
          const CellXY to = cellList_[i0];
          path.DrawCellLine(engageEnd_.X, engageEnd_.Y, to.X, to.Y, kLineShow);
          for (std::int64_t i = i0 + 1; i < a; ++i) {
            series2.push_back({double(cellList_[i].X), double(cellList_[i].Y)});
          }
        }
      }
      first = false;
    }

    for (std::int64_t i = a; i <= b; ++i) {
      const CellXY c = cellList_[i];
      cur = c;
      bool joined = false;
      if (layer2State_.At(c.X, c.Y) & Layer2Bit::kAdmissible) {
        // A cell more than two cells from the path's end is never joined straight.
        const bool far = std::max(std::abs(c.X - last.X), std::abs(c.Y - last.Y)) > 2;
        if (!gaps.empty() || far) {
          if (SpiralVisualising() && !gaps.empty()) {
            SeriesChanged(NeuralSeries::SpiralSeries2);
            PassingPump();
            ClipFrame();
          }
          const int bridgeMode = !gaps.empty() && double(gaps.size()) / double(count) < 0.45
                                     ? kBridgeAlongGap
                                     : kBridgeThroughMiddle;
          joined = path.BridgeGap(last, c, bridgeMode);
          if (joined && !Pump()) return 0;
        } else {
          joined = true;
        }
      }
      if (joined) {
        last = c;
        path.Record(c, true);
        series1.push_back({double(c.X), double(c.Y)});
        gaps.clear();
      } else {
        gaps.push_back(c);
        series2.push_back({double(c.X), double(c.Y)});
      }
    }

    ShowSpiralSeries();
    if (input_.Switches.ShowWaveExpansion) ShowLayer2Grid(Layer2View::Zone);
    if (!Pump()) return 0;
  } while (dmax - r > 1e-6);

  if (path.LastRecorded().X < 0 || FaultInjected(PlannerFault::kSpiralNoEnd)) {
    return PathFail(msg::kSpiralNoEnd);
  }
  return 1;
}

}  // namespace wb
