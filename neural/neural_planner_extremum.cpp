// The extremum line: traced along the ridge of the layer-1 field from its maximum towards
// both ends, cleared of the points in the zone of edge effects, smoothed, and stored as
// polyline, vertices and dense layer-2 chain.
#include <algorithm>
#include <cmath>
#include <limits>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"

namespace wb {
namespace {

namespace msg = neural_text;

// The sum is formed in long long so that squared cell distances do not overflow int.
long long Squared(long long dx, long long dy) { return dx * dx + dy * dy; }

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Intermediate stages are drawn when the switch asks for it, or while a clip is being recorded.
bool NeuralPlanner::Visualising() const { return input_.Switches.ShowExtremumLine || clipOpen_; }

// For each row, this builds the ascending x list of blocked layer-1 cells, plus the box {minX,
// maxX, minY, maxY} of all other cells. The box starts inverted, so if no cell is admissible,
// loops over it run zero times.
void NeuralPlanner::IndexBlockedCells() {
  const int nx = layer1Mask_.Nx(), ny = layer1Mask_.Ny();
  blockedByRow_.assign(ny, {});
  admissibleBox_ = {nx, -1, ny, -1};
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      if (layer1Mask_.At(x, y) == Layer1State::kBlocked) {
        blockedByRow_[y].push_back(x);
      } else {
        admissibleBox_[0] = std::min(admissibleBox_[0], x);
        admissibleBox_[1] = std::max(admissibleBox_[1], x);
        admissibleBox_[2] = std::min(admissibleBox_[2], y);
        admissibleBox_[3] = std::max(admissibleBox_[3], y);
      }
    }
  }
}

// The first cell in scan order (rows outer) of the smallest squared distance among the
// cells in state 0. The trace never changes which cells those are.
bool NeuralPlanner::NearestBlockedCell(std::int32_t x, std::int32_t y, CellXY& cell,
                                       double& squared) const {
  double best = 1e100;
  // Since each row's list is ascending, only the blocked cell nearest to x in that row can win,
  // and a binary search finds it.
  for (int row = 0; row < static_cast<int>(blockedByRow_.size()); ++row) {
    const std::vector<std::int32_t>& xs = blockedByRow_[row];
    if (xs.empty()) continue;
    const auto right = std::lower_bound(xs.begin(), xs.end(), x);
    std::int32_t candidate;
    if (right == xs.end()) {
      candidate = xs.back();
    } else if (right == xs.begin()) {
      candidate = *right;
    } else {
      const std::int32_t left = *(right - 1);
      // On a tie the left cell is taken; e.g. x 5 with blocked cells at 3 and 7 takes 3.
      candidate = (x - left) <= (*right - x) ? left : *right;  // the left one comes first
    }
    const double d = double(Squared(candidate - x, row - y));
    // The strict comparison keeps the earlier row when two rows tie.
    if (d < best) {
      best = d;
      cell = {candidate, row};
    }
  }
  squared = best;
  // The 1e100 sentinel survives only when no row holds a blocked cell, and then the result is
  // false.
  return best != 1e100;
}

// The line grows at both ends but only the back is appended. If the new point is nearer the head,
// the points are reversed first; e.g. head (0,0), tail (10,0), new (-2,0): 4 < 144, so the list is
// reversed and (-2,0) goes next to (0,0).
void NeuralPlanner::AppendExtremumPoint(std::int32_t x, std::int32_t y) {
  if (extremumPoints_.size() >= 2) {
    const ExtremumPoint& head = extremumPoints_.front();
    const ExtremumPoint& tail = extremumPoints_.back();
    if (Squared(x - head.X, y - head.Y) < Squared(x - tail.X, y - tail.Y)) {
      std::reverse(extremumPoints_.begin(), extremumPoints_.end());
    }
  }
  extremumPoints_.push_back({x, y, true});
}

// The level is the lowest field value among the four neighbours inside the grid. With no such
// neighbour, or a level of 0, there is no next cell.
bool NeuralPlanner::FindNextRidgeCell(std::int32_t& x, std::int32_t& y) {
  const Grid<std::uint32_t>& f = layer1Field_;
  Grid<std::int32_t>& mask = layer1Mask_;
  const int nx = f.Nx(), ny = f.Ny();

  std::uint32_t level = std::numeric_limits<std::uint32_t>::max();
  const CellXY around[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
  for (const CellXY& c : around) {
    if (f.Contains(c.X, c.Y)) level = std::min(level, f.At(c.X, c.Y));
  }
  if (level == std::numeric_limits<std::uint32_t>::max() || level == 0) return false;

  // Cells outside the box of admissible cells hold 0 and never reach the level.
  const int x0 = std::max(1, admissibleBox_[0]), x1 = std::min(nx - 2, admissibleBox_[1]);
  const int y0 = std::max(1, admissibleBox_[2]), y1 = std::min(ny - 2, admissibleBox_[3]);
  // Only interior cells (1 to n-2) are marked, so the later ±1 neighbour reads stay inside the
  // grid.
  for (int i = x0; i <= x1; ++i) {
    for (int j = y0; j <= y1; ++j) {
      if (f.At(i, j) >= level) mask.At(i, j) = Layer1State::kAtLevel;
    }
  }

  // A 4-connected flood fill from the current cell, using cellList_ as a stack, turns the
  // reachable at-level cells into kReached. Neighbours are clamped to the grid, so an edge cell
  // only retests itself.
  mask.At(x, y) = Layer1State::kReached;
  cellList_.clear();
  cellList_.push_back({x, y});
  while (!cellList_.empty()) {
    const CellXY c = cellList_.back();
    cellList_.pop_back();
    const CellXY next[4] = {{std::min(c.X + 1, nx - 1), c.Y},
                            {c.X, std::min(c.Y + 1, ny - 1)},
                            {std::max(c.X - 1, 0), c.Y},
                            {c.X, std::max(c.Y - 1, 0)}};
    for (const CellXY& n : next) {
      if (mask.At(n.X, n.Y) == Layer1State::kAtLevel) {
        mask.At(n.X, n.Y) = Layer1State::kReached;
        cellList_.push_back(n);
      }
    }
  }

  // Candidates: reached cells at the region's edge that are a ridge on one of four lines:
  // at least their neighbour on the positive side and above the one on the negative side.
  long long bestDistance = 0;
  CellXY best;
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      if (mask.At(i, j) != Layer1State::kReached) continue;
      // Cells whose four neighbours all hold kAtLevel or above lie inside the region, not on its
      // edge, and are passed over.
      if (mask.At(i + 1, j) >= Layer1State::kAtLevel &&
          mask.At(i - 1, j) >= Layer1State::kAtLevel &&
          mask.At(i, j + 1) >= Layer1State::kAtLevel &&
          mask.At(i, j - 1) >= Layer1State::kAtLevel) {
        continue;
      }
      if (!IsRidgeCell(f, i, j)) continue;
      // The candidate farthest from the current cell wins. Because the comparison is strict, the
      // first in scan order (rows outer) wins ties. A bestDistance still at 0 means no candidate
      // was found.
      const long long distance = Squared(i - x, j - y);
      if (distance > bestDistance) {
        bestDistance = distance;
        best = {i, j};
      }
    }
  }
  if (bestDistance == 0) return false;
  // A cell already on the line is refused, so the trace ends instead of looping back.
  for (const ExtremumPoint& p : extremumPoints_) {
    if (p.X == best.X && p.Y == best.Y) return false;
  }
  x = best.X;
  y = best.Y;
  return true;
}

int NeuralPlanner::TraceExtremumLine() {
  const NeuralDerived& d = derived_;
  if (!SetTitle(msg::kTitleTrace)) return 0;
  tracing_ = true;
  int edgeCount = 0;
  // The window jump is at least 3, otherwise the larger layer-2 size over 64; e.g. 640 gives 10.
  jump_ = std::max(3.0, std::max(d.Nx2, d.Ny2) / 64.0);

  // Start: the first cell of the field's maximum, rows outer.
  std::uint32_t top = 0;
  std::int32_t x = d.Nx1 / 2, y = d.Ny1 / 2;
  for (int j = 0; j < d.Ny1; ++j) {
    for (int i = 0; i < d.Nx1; ++i) {
      // The strict comparison keeps the first maximum in row order.
      if (layer1Field_.At(i, j) > top) {
        top = layer1Field_.At(i, j);
        x = i;
        y = j;
      }
    }
  }
  if (top == 0) return Fail(msg::kNoMaximum);
  AppendExtremumPoint(x, y);

  IndexBlockedCells();
  CellXY blocked;
  double squared = 0;
  // A squared distance of 0 means the start cell is itself blocked.
  if (!NearestBlockedCell(x, y, blocked, squared) || squared == 0) {
    return Fail(msg::kTooComplex);
  }
  // If a blocked cell is nearer than Rp1 cells, the start and that cell are shown as markers
  // before failing.
  if (squared < d.Rp1 * d.Rp1) {
    extremumMarkers_[0] = {double(x), double(y), true};
    extremumMarkers_[1] = {double(x), double(y), false};
    extremumMarkers_[2] = {double(blocked.X), double(blocked.Y), false};
    ShowExtremumStage();
    return Fail(msg::kToolTooLarge);
  }

  OpenClip(msg::kClipTrace);
  for (;;) {
    if (!FindNextRidgeCell(x, y)) break;
    AppendExtremumPoint(x, y);
    const std::size_t n = extremumPoints_.size();
    // The window holds the last Lwin points of the line, or all of them if there are fewer.
    const std::size_t take = std::min<std::size_t>(n, d.Lwin);
    extremumWindow_.assign(extremumPoints_.end() - take, extremumPoints_.end());
    while (static_cast<long long>(extremumWindow_.size()) > d.Lkeep &&
           PruneByCorrelation(extremumWindow_, 0, 2147483647, true, jump_) < 1.0) {
    }
    extremumMarkers_[0] = {double(x), double(y), true};

    // Where the fitted line leaves the layer, and the nearest non-admissible cell.
    double ex = x, ey = y;
    // ex and ey start at the current cell and are moved to where the window's fitted line reaches
    // the layer edge.
    ExtendFitLineToEdge(extremumWindow_, ex, ey, d.Nx1, d.Ny1);
    if (!NearestBlockedCell(x, y, blocked, squared) || squared == 0) {
      return Fail(msg::kTooComplex);
    }
    extremumMarkers_[1] = {double(blocked.X), double(blocked.Y), false};
    const double dn = std::sqrt(squared);
    double de = std::sqrt((ex - x) * (ex - x) + (ey - y) * (ey - y));
    // The edge arrow is shortened to the length of the wall arrow; e.g. dn 5 and de 20 scale the
    // offset by a quarter.
    if (de > dn && de != 0) {
      ex = x + (ex - x) * dn / de;
      ey = y + (ey - y) * dn / de;
      de = dn;
    }
    extremumMarkers_[2] = {ex, ey, false};
    // This is the cosine between the direction to the nearest blocked cell and the direction of
    // the fitted line. It is 1 when either vector has zero length, so such a point falls in the
    // edge zone.
    const double cosA = dn == 0 || de == 0
                            ? 1.0
                            : ((blocked.X - x) * (ex - x) + (blocked.Y - y) * (ey - y)) / (dn * de);

    // The zone of edge effects: the wall lies ahead of the line, or too close.
    if (cosA > 0.5 || dn < d.Rp1) {
      ++edgeCount;
      // A dropped point stays in the list until the erase after the loop, so it still takes part
      // in the duplicate check and in later windows.
      extremumPoints_[n - 1].Kept = false;
      extremumMarkers_[0].Kept = false;
    } else {
      edgeCount = 0;
    }
    if (Visualising()) ShowExtremumStage();
    const bool go = Pump();
    ClipFrame();
    if (!go) return 0;
    // Two edge-zone points in a row end the trace.
    if (edgeCount >= 2) break;
  }

  std::erase_if(extremumPoints_, [](const ExtremumPoint& p) { return !p.Kept; });
  if (extremumPoints_.empty()) return Fail(msg::kNoPointAfterEdgeZone);
  return 1;
}

int NeuralPlanner::SmoothExtremumLine() {
  const NeuralDerived& d = derived_;
  if (Visualising() && !SetTitle(msg::kTitleSmoothing)) return 0;
  tracing_ = false;
  extremumMarkers_[0].Kept = true;
  const long long lwin = d.Lwin, half = d.Lwin / 2;
  const long long n = static_cast<long long>(extremumPoints_.size());
  // The pass count is round(0.5 * n / (n / lwin)) with integer division inside; e.g. n 100 and
  // lwin 20 give 100 / 5 = 10 passes. If n is below lwin, there are 0 passes.
  long long passes =
      n / lwin == 0 ? 0 : static_cast<long long>(RoundHalfEven(0.5 * n / (n / lwin)));

  // The window shown is copied before pruning, while PruneByCorrelation works on the line itself.
  // The line can shrink, so both sweeps recheck its size.
  auto window = [&](long long i) -> bool {
    extremumWindow_.assign(extremumPoints_.begin() + i, extremumPoints_.begin() + i + lwin);
    PruneByCorrelation(extremumPoints_, i, lwin, false, jump_);
    if (Visualising()) ShowExtremumStage();
    const bool go = Pump();
    ClipFrame();
    return go;
  };
  while (passes > 0) {
    // The forward sweep moves by half a window for as long as more than a full window remains past
    // i.
    for (long long i = 0; static_cast<long long>(extremumPoints_.size()) > i + lwin; i += half) {
      if (!window(i)) return 0;
    }
    if (--passes == 0) break;
    // The backward sweep starts one window from the end. Each sweep counts as one pass, so an odd
    // count ends after a forward sweep.
    for (long long i = static_cast<long long>(extremumPoints_.size()) - lwin; i >= 0; i -= half) {
      if (!window(i)) return 0;
    }
    --passes;
  }
  if (extremumPoints_.empty()) return Fail(msg::kNoPointAfterSmoothing);

  extremumWindow_.clear();
  extremumMarkers_.clear();
  if (Visualising()) ShowExtremumStage();
  const bool go = Pump();
  ClipFrame();
  return go ? 1 : 0;
}

int NeuralPlanner::FinishExtremumLine() {
  const NeuralDerived& d = derived_;
  if (Visualising() && !SetTitle(msg::kTitleFinalLine)) return 0;

  analysis_.Key = GridKey();
  analysis_.ExtremumChain.clear();
  analysis_.ExtremumPolyline.clear();
  for (const ExtremumPoint& p : extremumPoints_) analysis_.ExtremumPolyline.push_back({p.X, p.Y});
  const ExtremumPoint& head = extremumPoints_.front();
  analysis_.ExtremumVertices.assign(1, {head.X, head.Y});
  NeuralSeriesData& vertices = charts_[NeuralSeries::ExtremumSeries0a];
  NeuralSeriesData& line = charts_[NeuralSeries::ExtremumSeries1];
  vertices.Points.push_back({double(head.X), double(head.Y)});
  // When drawing, the head point moves to the line series. Otherwise the vertex points are cleared
  // and both series are hidden.
  if (Visualising()) {
    line.Points = vertices.Points;
    vertices.Points.clear();
    ShowSeries(NeuralSeries::ExtremumSeries1, true);
    ShowSeries(NeuralSeries::ExtremumSeries0a, true);
  } else {
    vertices.Points.clear();
    ShowSeries(NeuralSeries::ExtremumSeries0a, false);
    ShowSeries(NeuralSeries::ExtremumSeries1, false);
  }
  bool go = Pump();
  ClipFrame();
  if (!go) return 0;

  // The dense chain on layer 2, one cell per step of each segment's major axis; every r
  // steps also a vertex on layer 1.
  const int r = d.r;
  std::vector<CellXY>& chain = cellList_;
  chain.clear();
  // Layer-1 points are scaled by r into layer-2 cells; e.g. r 4 and head (3,5) give (12,20). A
  // segment to (20,22) has dx 8 and dy 2, so 8 steps, with y = round(2j/8 + 20). At j = 4 the cell
  // is (16,21), and because 4 % 4 == 0 it adds vertex (4,5).
  int X2 = r * head.X, Y2 = r * head.Y;
  chain.push_back({X2, Y2});
  long long steps = 0;
  for (std::size_t i = 1; i < extremumPoints_.size(); ++i) {
    const int X2n = r * extremumPoints_[i].X, Y2n = r * extremumPoints_[i].Y;
    const int dx = std::abs(X2n - X2), dy = std::abs(Y2n - Y2);
    // Both dx and dy are multiples of r, so every segment end falls on a vertex.
    const int stepsHere = std::max(dx, dy);
    for (int j = 1; j <= stepsHere; ++j) {
      int cx, cy;
      if (dx >= dy) {
        cx = X2 + j * Sign(X2n - X2);
        cy = static_cast<int>(RoundHalfEven(double(Y2n - Y2) * j / dx + Y2));
      } else {
        cy = Y2 + j * Sign(Y2n - Y2);
        cx = static_cast<int>(RoundHalfEven(double(X2n - X2) * j / dy + X2));
      }
      chain.push_back({cx, cy});
      if (j % r == 0) {
        analysis_.ExtremumVertices.push_back({cx / r, cy / r});
        vertices.Points.push_back({double(cx / r), double(cy / r)});
      }
      go = Pump();
      // While a clip is open, a frame is taken only every fifth step.
      if (clipOpen_ && steps % 5 == 0) ClipFrame();
      ++steps;
      if (!go) return 0;
    }
    X2 = X2n;
    Y2 = Y2n;
  }
  for (NeuralSeries s : {NeuralSeries::ExtremumSeries0b, NeuralSeries::ExtremumSeries1,
                         NeuralSeries::ExtremumSeries2a, NeuralSeries::ExtremumSeries2b,
                         NeuralSeries::ExtremumSeries2c}) {
    ShowSeries(s, false);
  }
  ShowSeries(NeuralSeries::ExtremumSeries0a, true);
  go = Pump();
  ClipFrame();
  CloseClip();
  if (!go) return 0;
  // The chain is stored only once every step has finished and no Pump call has stopped the stage.
  analysis_.ExtremumChain = chain;
  return 1;
}

// Rebuilds the extremum series from the current points. Dropped points appear only with the
// full-line switch. The window appears only when there are three markers and the current point is
// kept, or the switch is on. The current point, its two arrows and the zone appear only while
// tracing.
void NeuralPlanner::ShowExtremumStage() {
  const bool full = input_.Switches.ShowFullExtremumLine;
  NeuralSeriesData& kept = charts_[NeuralSeries::ExtremumSeries0a];
  NeuralSeriesData& dropped = charts_[NeuralSeries::ExtremumSeries0b];
  kept.Points.clear();
  dropped.Points.clear();
  for (const ExtremumPoint& p : extremumPoints_) {
    if (p.Kept) {
      kept.Points.push_back({double(p.X), double(p.Y)});
    } else if (full) {
      dropped.Points.push_back({double(p.X), double(p.Y)});
    }
  }
  const bool markers = extremumMarkers_.size() == 3 && (extremumMarkers_[0].Kept || full);
  NeuralSeriesData& window = charts_[NeuralSeries::ExtremumSeries1];
  window.Points.clear();
  if (markers) {
    for (const ExtremumPoint& p : extremumWindow_)
      window.Points.push_back({double(p.X), double(p.Y)});
  }
  NeuralSeriesData& current = charts_[NeuralSeries::ExtremumSeries2a];
  NeuralSeriesData& arrows = charts_[NeuralSeries::ExtremumSeries2b];
  NeuralSeriesData& zone = charts_[NeuralSeries::ExtremumSeries2c];
  current.Points.clear();
  arrows.Arrows.clear();
  if (tracing_ && markers) {
    const ExtremumMarker& m0 = extremumMarkers_[0];
    current.Points.push_back({m0.X, m0.Y});
    for (int k = 1; k <= 2; ++k) {
      arrows.Arrows.push_back({m0.X, m0.Y, extremumMarkers_[k].X, extremumMarkers_[k].Y});
    }
    const double rp = derived_.Rp1;
    // The zone is the square of half-side Rp1 around the current point.
    zone.Shape = {m0.X - rp, m0.Y + rp, m0.X + rp, m0.Y - rp};
    ShowSeries(NeuralSeries::ExtremumSeries2c, true);
  } else {
    ShowSeries(NeuralSeries::ExtremumSeries2c, false);
  }
  for (NeuralSeries s : {NeuralSeries::ExtremumSeries0a, NeuralSeries::ExtremumSeries0b,
                         NeuralSeries::ExtremumSeries1, NeuralSeries::ExtremumSeries2a,
                         NeuralSeries::ExtremumSeries2b}) {
    ShowSeries(s, true);
  }
}

}  // namespace wb
