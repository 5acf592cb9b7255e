// The pocket's boundary on a network layer: contour cells, inside and outside, and the
// band of inside cells that the tool disc cannot leave.
#include <cmath>
#include <vector>

#include "neural/exact_geometry.h"
#include "neural/neural_planner.h"
#include "neural/region_fill.h"

namespace wb {
namespace {

// Boundary states while the procedure runs; at its end only 1 and 0 remain.
constexpr std::int32_t kUnclassified = 0;
constexpr std::int32_t kInside = 1;
constexpr std::int32_t kContour = 2;
constexpr std::int32_t kOutside = 3;
constexpr std::int32_t kToolBand = 4;
constexpr std::int32_t kContourTaken = 5;  // a contour cell whose disc is in the band

long long CellOf(double mm, double scale, double offset) {
  return static_cast<long long>(RoundHalfEven(mm * scale + offset));
}

int Sign(long long v) { return (v > 0) - (v < 0); }

}  // namespace

BoundaryResult NeuralPlanner::BuildPocketBoundary(int layer) {
  const bool first = layer == 1;
  const NeuralDerived& d = derived_;
  const double s = first ? d.s1 : d.s2;
  const double offX = first ? d.offX1 : d.offX2;
  const double offY = first ? d.offY1 : d.offY2;
  const double toolRadius = first ? d.R1 : R2_;
  Grid<std::int32_t>& grid = first ? layer1Mask_ : layer2State_;
  const int nx = grid.Nx(), ny = grid.Ny();
  grid.Fill(kUnclassified);

  // Contour cells, walked along each segment's major axis with both ends.
  NeuralSeriesData& arrows = charts_[NeuralSeries::ContourSeries];
  arrows.Active = false;
  arrows.Arrows.clear();
  std::vector<CellXY> walk;  // the contour cells as drawn, for the tool band
  auto mark = [&](long long x, long long y) {
    if (x < 0 || x >= nx || y < 0 || y >= ny) return;
    grid.At(int(x), int(y)) = kContour;
    walk.push_back({int(x), int(y)});
  };
  for (const ContourSegment& segment : input_.Contour) {
    const long long x0 = CellOf(segment.X1, s, offX), y0 = CellOf(segment.Y1, s, offY);
    const long long x1 = CellOf(segment.X2, s, offX), y1 = CellOf(segment.Y2, s, offY);
    const long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    if (dx == 0 && dy == 0) {
      mark(x0, y0);
      continue;
    }
    arrows.Arrows.push_back({double(x0), double(y0), double(x1), double(y1)});
    if (dx >= dy) {
      for (long long j = 0; j <= dx; ++j) {
        mark(x0 + j * Sign(x1 - x0),
             static_cast<long long>(RoundHalfEven(double((y1 - y0) * j) / double(dx) + y0)));
      }
    } else {
      for (long long j = 0; j <= dy; ++j) {
        mark(static_cast<long long>(RoundHalfEven(double((x1 - x0) * j) / double(dy) + x0)),
             y0 + j * Sign(y1 - y0));
      }
    }
  }
  SeriesChanged(NeuralSeries::ContourSeries);

  // Every region between contour cells takes the side of its first cell's centre.
  FillRegionsInRowOrder(grid, cellList_, [&](int x, int y) {
    return InsideContour(input_.Contour, (x - offX) / s, (y - offY) / s) ? kInside : kOutside;
  });

  // The tool band: inside cells within the tool disc of a contour cell.
  if (BuildDiskMask(diskMask_, true, toolRadius) == 0) return BoundaryResult::ToolTooLarge;
  // A column of the disc is one run of cells.
  const DiscRuns runs = DiscRunsOf(diskMask_);
  // Contour cells taken once more are passed over (kContourTaken); the pump runs once per
  // contour cell.
  if (!StampContourBand(grid, walk, runs, kContour, kContourTaken, kInside, kToolBand,
                        [this] { return Pump(); })) {
    return BoundaryResult::Stopped;
  }

  for (std::int32_t& cell : grid.Cells()) {
    if (cell != kInside) cell = 0;
  }
  for (int x = 0; x < nx; ++x) {
    if (grid.At(x, 0) != 0) return BoundaryResult::Open;
  }
  for (int y = 0; y < ny; ++y) {
    if (grid.At(0, y) != 0) return BoundaryResult::Open;
  }
  for (int x = 0; x < nx; ++x) {
    if (grid.At(x, ny - 1) != 0) return BoundaryResult::Open;
  }
  for (int y = 0; y < ny; ++y) {
    if (grid.At(nx - 1, y) != 0) return BoundaryResult::Open;
  }
  observer_.BoundaryBuilt(layer, grid);
  return BoundaryResult::Done;
}

}  // namespace wb
