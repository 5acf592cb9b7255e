// The pocket boundary on a network layer: exact classification of inside and outside,
// the tool band and the open check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "neural/exact_geometry.h"
#include "neural/region_fill.h"
#include "tests/neural/neural_probe.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using P = NeuralPlannerProbe;
using test::AddPolygon;
using test::BaseInput;
using test::Layer1Cell;
using test::RecordingObserver;
using test::Rectangle;

TEST(ExactOrientation, DecidesSidesThatRoundingGetsWrong) {
  // Points a few units of the last place off the line y = x, far from its two points.
  const double ulp = std::ldexp(1.0, -53);
  int naiveWrong = 0;
  for (int k = 0; k < 48; ++k) {
    for (int j = 0; j < 48; ++j) {
      const double px = 0.5 + k * ulp, py = 0.5 + j * ulp;
      const int expected = (j > k) - (j < k);
      EXPECT_EQ(ExactOrientation(12, 12, 24, 24, px, py), expected) << k << " " << j;
      const double naive = (24.0 - 12) * (py - 12) - (24.0 - 12) * (px - 12);
      naiveWrong += ((naive > 0) - (naive < 0)) != expected;
    }
  }
  EXPECT_GT(naiveWrong, 0);  // the plain formula is fooled here
}

TEST(InsideContour, VerticesOnTheRayCountOnceForACrossingAndEvenlyForATouch) {
  NeuralInput diamond;
  AddPolygon(diamond, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
  EXPECT_TRUE(InsideContour(diamond.Contour, -0.5, 0));  // ray through the vertex (1, 0)
  EXPECT_FALSE(InsideContour(diamond.Contour, -2, 0));   // through both side vertices
  EXPECT_FALSE(InsideContour(diamond.Contour, 0, -1.5));
  EXPECT_FALSE(InsideContour(diamond.Contour, 0.5, 0.5));  // on an edge
  // A V touching the ray from above does not change the side.
  NeuralInput notch;
  AddPolygon(notch, {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 2}, {4, 10}, {0, 10}});
  EXPECT_TRUE(InsideContour(notch.Contour, 1, 2));
  EXPECT_TRUE(InsideContour(notch.Contour, 9, 2));
  EXPECT_FALSE(InsideContour(notch.Contour, 5, 5));
}

// The classification a ray-run parity would give the first cell of each region: four rays
// along the grid, each maximal run of contour cells one crossing.
bool RunParityInside(const Grid<std::int32_t>& contour, int x, int y) {
  const int nx = contour.Nx(), ny = contour.Ny();
  int counts[4] = {0, 0, 0, 0};
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int d = 0; d < 4; ++d) {
    bool inRun = false;
    for (int i = x + dirs[d][0], j = y + dirs[d][1]; i >= 0 && i < nx && j >= 0 && j < ny;
         i += dirs[d][0], j += dirs[d][1]) {
      const bool c = contour.At(i, j) == 2;
      if (c && !inRun) ++counts[d];
      inRun = c;
    }
    if (counts[d] == 0) return false;
  }
  for (int c : counts) {
    if (c % 2 == 1) return true;
  }
  return false;
}

// Ends the run as soon as the layer-1 boundary is built.
struct BoundaryOnly : RecordingObserver {
  bool Pump() override { return RecordingObserver::Pump() && !Boundary1.Exists(); }
};

TEST(PocketBoundary, IslandStaysOutEvenWithAContourVertexOnItsFirstRow) {
  // Pocket 100 x 100 with an island 30..50 x 30..50 and a narrow notch hanging from the top
  // wall whose tip lies on the island's first inside row, right of the island.
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 100));
  NeuralDerived d;
  std::string error;
  ASSERT_TRUE(DeriveNeuralValues(input, d, error)) << error;
  const CellXY islandCorner = Layer1Cell(d, 30, 30);
  const int firstRow = islandCorner.Y + 1;
  const double tipY = (firstRow - d.offY1) / d.s1;  // the row's centre, as the planner sees it
  input.Contour.clear();
  AddPolygon(input, {{0, 0}, {100, 0}, {100, 100}, {75, 100}, {70, tipY}, {65, 100}, {0, 100}});
  AddPolygon(input, Rectangle(30, 30, 50, 50));

  BoundaryOnly observer;
  NeuralAnalysis analysis;
  NeuralPlanner planner(input, analysis, observer);
  EXPECT_EQ(planner.RunAnalysis(), StageResult::Stopped);
  ASSERT_EQ(planner.Derived().offY1, d.offY1);
  const Grid<std::int32_t>& mask = observer.Boundary1;
  ASSERT_TRUE(mask.Exists());
  for (double y : {33.0, 40.0, 47.0}) {
    for (double x : {33.0, 40.0, 47.0}) {
      const CellXY c = Layer1Cell(d, x, y);
      EXPECT_EQ(mask.At(c.X, c.Y), 0) << "island cell " << x << ", " << y;
    }
  }
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {15, 40}, {40, 15}, {40, 65}, {58, 40}, {85, 40}, {85, 85}}) {
    const CellXY c = Layer1Cell(d, x, y);
    EXPECT_EQ(mask.At(c.X, c.Y), 1) << "ring cell " << x << ", " << y;
  }

  // The run parity would take the island for machinable: its ray to +X passes the
  // island's edge, the notch's tip (a touch) and the outer wall.
  Grid<std::int32_t> contour = mask;
  contour.Fill(0);
  const double s = d.s1;
  for (const ContourSegment& seg : input.Contour) {
    const double x0 = std::nearbyint(seg.X1 * s + d.offX1),
                 y0 = std::nearbyint(seg.Y1 * s + d.offY1);
    const double x1 = std::nearbyint(seg.X2 * s + d.offX1),
                 y1 = std::nearbyint(seg.Y2 * s + d.offY1);
    const int n = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
    for (int j = 0; j <= n; ++j) {
      const double t = n == 0 ? 0 : double(j) / n;
      contour.At(int(std::nearbyint(x0 + (x1 - x0) * t)), int(std::nearbyint(y0 + (y1 - y0) * t))) =
          2;
    }
  }
  ASSERT_EQ(contour.At(Layer1Cell(d, 70, tipY).X, firstRow), 2);
  EXPECT_TRUE(RunParityInside(contour, islandCorner.X + 1, firstRow));
}

// Admissible cells with their classification before the band (radius 0) and after.
struct BandRun {
  Grid<std::int32_t> inside, admissible;
  std::size_t arrows = 0;
};

BandRun RunBand(const NeuralInput& input, double radius) {
  RecordingObserver observer;
  NeuralAnalysis analysis;
  NeuralPlanner planner(input, analysis, observer);
  BandRun run;
  EXPECT_EQ(P::Setup(planner), 1);
  P::Derived(planner).R1 = 0;
  EXPECT_EQ(planner.BuildPocketBoundary(1), BoundaryResult::Done);
  run.inside = P::Mask1(planner);
  P::Derived(planner).R1 = radius;
  EXPECT_EQ(planner.BuildPocketBoundary(1), BoundaryResult::Done);
  run.admissible = P::Mask1(planner);
  run.arrows = planner.Charts()[NeuralSeries::ContourSeries].Arrows.size();
  return run;
}

TEST(PocketBoundary, ToolRadiusBelowOneCellRemovesExactlyTheSideNeighbours) {
  NeuralInput input = BaseInput();
  AddPolygon(input, {{0, 50}, {50, 0}, {100, 50}, {37, 100}});
  const BandRun run = RunBand(input, 0.4);
  int cornerOnly = 0;
  for (int x = 1; x + 1 < run.inside.Nx(); ++x) {
    for (int y = 1; y + 1 < run.inside.Ny(); ++y) {
      const auto& in = run.inside;
      const bool sides = in.At(x + 1, y) && in.At(x - 1, y) && in.At(x, y + 1) && in.At(x, y - 1);
      const bool corners =
          in.At(x + 1, y + 1) && in.At(x - 1, y - 1) && in.At(x - 1, y + 1) && in.At(x + 1, y - 1);
      EXPECT_EQ(run.admissible.At(x, y), in.At(x, y) && sides ? 1 : 0) << x << "," << y;
      cornerOnly += in.At(x, y) && sides && !corners;
    }
  }
  EXPECT_GT(cornerOnly, 0);  // cells touching the contour at a corner only stay
}

TEST(PocketBoundary, ToolBandIsTheRoundedUpDisc) {
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 60));
  const BandRun run = RunBand(input, 2.3);  // the disc of radius 3, boundary included
  // Along a straight wall the band is three cells deep.
  const int y = run.inside.Ny() / 2;
  int firstInside = 0;
  while (!run.inside.At(firstInside, y)) ++firstInside;
  EXPECT_EQ(run.admissible.At(firstInside + 2, y), 0);
  EXPECT_EQ(run.admissible.At(firstInside + 3, y), 1);
}

TEST(PocketBoundary, PointSegmentMarksOneCellAndDrawsNoArrow) {
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 60));
  input.Contour.push_back({50, 30, 0, 50, 30, 0});
  const BandRun run = RunBand(input, 0);
  EXPECT_EQ(run.arrows, 4u);
  NeuralDerived d;
  std::string error;
  ASSERT_TRUE(DeriveNeuralValues(input, d, error));
  const CellXY c = Layer1Cell(d, 50, 30);
  EXPECT_EQ(run.inside.At(c.X, c.Y), 0);
  EXPECT_EQ(run.inside.At(c.X + 1, c.Y), 1);
}

TEST(PocketBoundary, InsideRegionOnTheBorderRingIsOpen) {
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 60));
  RecordingObserver observer;
  NeuralAnalysis analysis;
  NeuralPlanner planner(input, analysis, observer);
  ASSERT_EQ(P::Setup(planner), 1);
  P::Derived(planner).offX1 -= 40;  // the pocket reaches past the grid's left edge
  EXPECT_EQ(planner.BuildPocketBoundary(1), BoundaryResult::Open);
}

TEST(PocketBoundary, StopDuringTheToolBand) {
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 60));
  RecordingObserver observer;
  NeuralAnalysis analysis;
  NeuralPlanner planner(input, analysis, observer);
  observer.StopAt = 12;  // after the chart reset and the title, at a contour cell's pump
  EXPECT_EQ(planner.RunAnalysis(), StageResult::Stopped);
  EXPECT_FALSE(observer.Boundary1.Exists());
  EXPECT_TRUE(observer.Errors.empty());
}

TEST(PocketBoundary, ToolDiscBeyondAnyLayerIsRefused) {
  NeuralInput input = BaseInput();
  AddPolygon(input, Rectangle(0, 0, 100, 60));
  RecordingObserver observer;
  NeuralAnalysis analysis;
  NeuralPlanner planner(input, analysis, observer);
  ASSERT_EQ(P::Setup(planner), 1);
  for (double radius : {1e18, std::numeric_limits<double>::infinity()}) {
    P::Derived(planner).R1 = radius;
    EXPECT_EQ(planner.BuildPocketBoundary(1), BoundaryResult::ToolTooLarge) << radius;
  }
}

// The plain way: rows scanned cell by cell, each 0 cell met flooded from a stack of cells.
void PlainFillRegions(Grid<std::int32_t>& grid) {
  const int nx = grid.Nx(), ny = grid.Ny();
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      if (grid.At(x, y) != 0) continue;
      const std::int32_t value = 3 + (7 * x + 3 * y) % 11;
      std::vector<CellXY> stack{{x, y}};
      grid.At(x, y) = value;
      while (!stack.empty()) {
        const CellXY c = stack.back();
        stack.pop_back();
        const CellXY next[4] = {{c.X + 1, c.Y}, {c.X, c.Y + 1}, {c.X - 1, c.Y}, {c.X, c.Y - 1}};
        for (const CellXY& n : next) {
          if (grid.Contains(n.X, n.Y) && grid.At(n.X, n.Y) == 0) {
            grid.At(n.X, n.Y) = value;
            stack.push_back(n);
          }
        }
      }
    }
  }
}

// Rows as text, line k being Y = k: '#' a contour cell (2), '.' unmarked.
Grid<std::int32_t> ContourGrid(const std::vector<std::string>& rows) {
  Grid<std::int32_t> grid;
  grid.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < grid.Ny(); ++y) {
    for (int x = 0; x < grid.Nx(); ++x) grid.At(x, y) = rows[y][x] == '#' ? 2 : 0;
  }
  return grid;
}

// Each region's value depends on where its first cell lies, so a region taken from another
// first cell, or two regions merged, shows.
TEST(RegionFill, RegionsTakeTheValueOfTheirFirstCellInRowOrder) {
  std::vector<Grid<std::int32_t>> grids = {
      // An island with a pond in it, inside a ring.
      ContourGrid({"..........", ".########.", ".#......#.", ".#.####.#.", ".#.#..#.#.",
                   ".#.####.#.", ".#......#.", ".########.", ".........."}),
      // Two rooms joined by a slot one cell wide, and two touching only at a corner.
      ContourGrid({"###########", "#...#.#...#", "#...#.#...#", "#.........#", "#...#.#...#",
                   "#####.#####", "#..#.......", "#..#.......", "###........"}),
      // A pocket whose contour runs along the grid's edge, and regions cut off at its edge.
      ContourGrid({"#######", "#.....#", "#.###.#", "#.#.#..", "#.###.#", "#.....#", "...#..."}),
  };
  std::mt19937 random(11);
  for (int k = 0; k < 40; ++k) {
    Grid<std::int32_t> grid;
    grid.Allocate(3 + int(random() % 30), 3 + int(random() % 30));
    const unsigned density = 20 + random() % 50;
    for (std::int32_t& cell : grid.Cells()) cell = random() % 100 < density ? 2 : 0;
    grids.push_back(grid);
  }
  std::vector<CellXY> stack;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    Grid<std::int32_t> plain = grids[i], filled = grids[i];
    PlainFillRegions(plain);
    FillRegionsInRowOrder(filled, stack, [](int x, int y) { return 3 + (7 * x + 3 * y) % 11; });
    EXPECT_EQ(filled, plain) << "grid " << i;
    EXPECT_TRUE(stack.empty());
  }
}

// The band the plain way: the whole clipped disc of every contour cell, in row order.
void PlainBand(Grid<std::int32_t>& grid, const DiskMask& disc) {
  const int nx = grid.Nx(), ny = grid.Ny(), c = (disc.Size - 1) / 2;
  Grid<std::int32_t> contour = grid;
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      if (contour.At(x, y) != 2) continue;
      for (int i = -c; i <= c; ++i) {
        for (int j = -c; j <= c; ++j) {
          const int u = x + i, v = y + j;
          if (u < 1 || v < 1 || u > nx - 2 || v > ny - 2 || !disc.At(i + c, j + c)) continue;
          if (grid.At(u, v) == 1) grid.At(u, v) = 4;
        }
      }
    }
  }
}

// Contour cells ('#', 2) round inside cells ('.', 1), outside cells (' ', 3); the band
// stamped from walks in drawing order, in row order, and shuffled with repeats, against
// stamping the whole disc of every contour cell.
TEST(ContourBand, EqualsTheWholeDiscOfEveryContourCell) {
  const std::vector<std::vector<std::string>> shapes = {
      // A pocket with an island.
      {"            ", " ########## ", " #........# ", " #..####..# ", " #..#  #..# ",
       " #..####..# ", " #........# ", " ########## ", "            "},
      // Two rooms joined by a slot one cell wide.
      {"             ", " #####.##### ", " #...#.#...# ", " #...###...# ", " #.........# ",
       " #...###...# ", " #####.##### ", "             "},
      // A pocket along the grid's edge: its contour is the border ring.
      {"#########", "#.......#", "#.......#", "#...#...#", "#.......#", "#########"},
  };
  std::mt19937 random(3);
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    Grid<std::int32_t> start;
    const auto& rows = shapes[k];
    start.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    std::vector<CellXY> rowOrder;
    for (int y = 0; y < start.Ny(); ++y) {
      for (int x = 0; x < start.Nx(); ++x) {
        const char ch = rows[y][x];
        start.At(x, y) = ch == '#' ? 2 : ch == '.' ? 1 : 3;
        if (ch == '#') rowOrder.push_back({x, y});
      }
    }
    // Drawing order: from the first contour cell, always on to a neighbouring one not yet
    // drawn, else to the nearest one left.
    std::vector<CellXY> drawn{rowOrder[0]}, left(rowOrder.begin() + 1, rowOrder.end());
    while (!left.empty()) {
      const CellXY at = drawn.back();
      std::size_t pick = 0;
      int best = 1 << 30;
      for (std::size_t i = 0; i < left.size(); ++i) {
        const int d = std::max(std::abs(left[i].X - at.X), std::abs(left[i].Y - at.Y));
        if (d < best) best = d, pick = i;
      }
      drawn.push_back(left[pick]);
      left.erase(left.begin() + static_cast<long>(pick));
    }
    std::vector<CellXY> shuffled = rowOrder;
    shuffled.insert(shuffled.end(), drawn.begin(), drawn.begin() + drawn.size() / 2);
    std::shuffle(shuffled.begin(), shuffled.end(), random);

    for (double radius : {0.4, 1.0, 2.5, 4.0}) {
      DiskMask disc;
      BuildDiskMask(disc, true, radius);
      const DiscRuns runs = DiscRunsOf(disc);
      Grid<std::int32_t> plain = start;
      PlainBand(plain, disc);
      for (const auto* walk : {&drawn, &rowOrder, &shuffled}) {
        SCOPED_TRACE(testing::Message() << "shape " << k << " radius " << radius << " walk "
                                        << (walk == &drawn      ? "drawn"
                                            : walk == &rowOrder ? "rows"
                                                                : "shuffled"));
        Grid<std::int32_t> grid = start;
        std::size_t taken = 0;
        ASSERT_TRUE(StampContourBand(grid, *walk, runs, 2, 5, 1, 4, [&] { return ++taken > 0; }));
        EXPECT_EQ(taken, rowOrder.size());
        for (std::int32_t& cell : grid.Cells()) cell = cell == 5 ? 2 : cell;
        EXPECT_EQ(grid, plain);
      }
    }
  }
  // A false from the callback ends the stamping there.
  Grid<std::int32_t> grid;
  grid.Allocate(5, 5);
  grid.Fill(2);
  std::size_t taken = 0;
  EXPECT_FALSE(StampContourBand(grid, {{1, 1}, {2, 1}, {3, 1}}, DiscRuns{{0, 0}}, 2, 5, 1, 4,
                                [&] { return ++taken < 2; }));
  EXPECT_EQ(taken, 2u);
}

}  // namespace
}  // namespace wb
