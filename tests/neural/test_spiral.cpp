// The spiral: the seam, the zones of both steps, the laps and how the path is joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "neural/neural_texts.h"
#include "tests/neural/path_probe.h"
#include "tests/neural/path_test_util.h"

namespace wb {
namespace {

namespace msg = neural_text;
using P = NeuralPathProbe;
using test::PathRun;

struct Pocket {
  const char* name;
  NeuralInput (*make)(std::int32_t code);
};
const Pocket kPockets[] = {
    {"rectangle", [](std::int32_t code) { return test::RectangleInput(100, 60, code); }},
    {"L", test::LInput},
};

bool Admissible(const PathRun& run, CellXY c) {
  return (run.planner->Layer2State().At(c.X, c.Y) & Layer2Bit::kAdmissible) != 0;
}

// The spiral's own cells: everything recorded after the engage.
std::vector<CellXY> SpiralCells(const PathRun& run) {
  const auto& cells = run.Cells();
  return {cells.begin() + static_cast<std::ptrdiff_t>(run.planner->EngageEndPos()), cells.end()};
}

TEST(Spiral, WindsOutToTheFarthestCellWithoutJumpingAcrossTheWall) {
  for (const Pocket& pocket : kPockets) {
    for (std::int32_t code : {-1, -2}) {
      SCOPED_TRACE(std::string(pocket.name) + " " + std::to_string(code));
      PathRun run(pocket.make(code));
      ASSERT_EQ(run.result, 1) << run.Errors();
      const std::vector<CellXY> spiral = SpiralCells(run);
      ASSERT_GT(spiral.size(), 100u);

      // Every cell is a tool-centre cell, and the path never steps over a cell that is not.
      const auto& all = run.Cells();
      for (std::size_t i = run.planner->EngageEndPos(); i < all.size(); ++i) {
        EXPECT_TRUE(Admissible(run, all[i])) << i;
        const CellXY a = all[i - 1], b = all[i];
        const int steps = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
        EXPECT_LE(steps, 2) << i;
        EXPECT_GE(steps, 1) << i;  // no cell twice in a row
        for (int s = 1; s < steps; ++s) {
          const CellXY mid{static_cast<std::int32_t>(std::nearbyint(a.X + (b.X - a.X) * s / 2.0)),
                           static_cast<std::int32_t>(std::nearbyint(a.Y + (b.Y - a.Y) * s / 2.0))};
          EXPECT_TRUE(Admissible(run, mid)) << i;
        }
      }

      // Outward: each quarter of the spiral lies farther from the chain than the last.
      double previous = -1;
      const std::size_t quarter = spiral.size() / 4;
      for (int q = 0; q < 4; ++q) {
        double sum = 0;
        for (std::size_t i = q * quarter; i < (q + 1) * quarter; ++i) {
          sum += run.ChainDistance(spiral[i]);
        }
        EXPECT_GT(sum / quarter, previous) << "quarter " << q;
        previous = sum / quarter;
      }

      // The last lap ends at the seam near F, the admissible cell farthest from the chain,
      // and sweeps it. The variable step's last zone may stop a few cells short of F.
      const CellXY f = run.planner->SeamEnd();
      EXPECT_TRUE(Admissible(run, f));
      const CellXY end = run.planner->PathCellStream()->LastRecorded();
      EXPECT_LT(std::hypot(end.X - f.X, end.Y - f.Y), run.planner->Derived().Ae2 / 2);
      EXPECT_TRUE(run.planner->Layer2State().At(f.X, f.Y) & Layer2Bit::kSwept);
      const double dmax = run.ChainDistance(f);
      const Grid<std::int32_t>& state = run.planner->Layer2State();
      for (int x = 0; x < state.Nx(); ++x) {
        for (int y = 0; y < state.Ny(); ++y) {
          if (state.At(x, y) & Layer2Bit::kAdmissible) {
            EXPECT_LE(run.ChainDistance({x, y}), dmax + 1e-9) << x << "," << y;
          }
        }
      }
      // The lap radii rise by one cell a lap up to dmax.
      const auto& perimeter = run.planner->Charts()[NeuralSeries::PerimeterSeries].Points;
      ASSERT_FALSE(perimeter.empty());
      const double s2 = run.planner->Derived().s2;
      EXPECT_NEAR(perimeter.back().X * s2, dmax, 1e-6);
      for (std::size_t i = 1; i < perimeter.size(); ++i) {
        EXPECT_NEAR((perimeter[i].X - perimeter[i - 1].X) * s2, 1, 1e-9);
      }
    }
  }
}

TEST(Spiral, ConstantStepFollowsTheChainVariableStepTheField) {
  PathRun constant(test::RectangleInput(100, 60, -1));
  PathRun variable(test::RectangleInput(100, 60, -2));
  ASSERT_EQ(constant.result, 1) << constant.Errors();
  ASSERT_EQ(variable.result, 1) << variable.Errors();

  // Constant step: the joined lap cells are offsets of the chain, lap after lap, so their
  // distance to it never falls by a cell or more.
  const auto& joined = constant.planner->Charts()[NeuralSeries::SpiralSeries1].Points;
  const std::size_t engage = constant.planner->EngageEndPos();
  double last = 0;
  std::size_t counted = 0;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    const CellXY c{std::int32_t(joined[i].X), std::int32_t(joined[i].Y)};
    if (i < engage) continue;  // the engage's own cells come first in the series
    const double d = constant.ChainDistance(c);
    if (counted++ > 0) {
      EXPECT_GT(d, last - 1) << i;
    }
    last = d;
  }
  // One turn is one radial step: the path crosses the seam EF only at the radii dmax,
  // dmax - Ae2, dmax - 2 Ae2 ... (give or take the next lap's first cells).
  const CellXY e1 = constant.planner->SeamStart(), f1 = constant.planner->SeamEnd();
  const double dmax = std::hypot(f1.X - e1.X, f1.Y - e1.Y);
  const double ae2 = constant.planner->Derived().Ae2;
  int nearSeam = 0;
  for (std::size_t i = engage; i < joined.size(); ++i) {
    const double x = joined[i].X, y = joined[i].Y;
    const double t = std::clamp(
        ((x - e1.X) * (f1.X - e1.X) + (y - e1.Y) * (f1.Y - e1.Y)) / (dmax * dmax), 0.0, 1.0);
    if (std::hypot(x - e1.X - t * (f1.X - e1.X), y - e1.Y - t * (f1.Y - e1.Y)) > 1) continue;
    ++nearSeam;
    const double turns = (dmax - constant.ChainDistance({std::int32_t(x), std::int32_t(y)})) / ae2;
    EXPECT_LE(std::abs(turns - std::nearbyint(turns)) * ae2, 3) << x << "," << y;
  }
  EXPECT_GT(nearSeam, 2);
  EXPECT_TRUE(constant.planner->NonLinearScale().empty());
  EXPECT_TRUE(constant.planner->Charts()[NeuralSeries::NonLinearSeries].Points.empty());

  // Variable step: the scale is the field along the seam, one row per cell from E to F.
  const auto& scale = variable.planner->NonLinearScale();
  const CellXY e = variable.planner->SeamStart(), f = variable.planner->SeamEnd();
  ASSERT_EQ(scale.size(), std::size_t(std::max(std::abs(f.X - e.X), std::abs(f.Y - e.Y))) + 1);
  EXPECT_EQ(scale.front().Distance, 0);
  EXPECT_NEAR(scale.back().Distance, std::hypot(f.X - e.X, f.Y - e.Y), 1e-9);
  for (std::size_t i = 1; i < scale.size(); ++i) {
    EXPECT_GT(scale[i].Distance, scale[i - 1].Distance);
    EXPECT_GE(scale[i].Value, 1u);
  }
  EXPECT_GT(scale.front().Value, scale.back().Value);  // the field falls towards the wall
  EXPECT_NE(variable.Cells(), constant.Cells());
}

TEST(Spiral, VisualisationChangesNoCell) {
  for (std::int32_t code : {-1, -2}) {
    PathRun quiet(test::LInput(code));
    NeuralInput shown = test::LInput(code);
    shown.Switches = {true, true, true, false, true, true, true};
    PathRun loud(shown);
    ASSERT_EQ(quiet.result, 1) << quiet.Errors();
    ASSERT_EQ(loud.result, 1) << loud.Errors();
    EXPECT_EQ(quiet.Cells(), loud.Cells()) << code;
    for (NeuralSeries s : {NeuralSeries::SpiralSeries1, NeuralSeries::SpiralSeries2,
                           NeuralSeries::SpiralSeries3, NeuralSeries::PerimeterSeries}) {
      EXPECT_EQ(quiet.planner->Charts()[s].Points, loud.planner->Charts()[s].Points) << code;
    }
  }
}

TEST(Spiral, AStopEndsItWithThePathStreamsReleased) {
  PathRun full(test::RectangleInput(100, 60, -1));
  ASSERT_EQ(full.result, 1);
  // Stop a few pumps before the end: inside the spiral's laps.
  PathRun stopped(test::RectangleInput(100, 60, -1), full.observer.Pumps - 5);
  EXPECT_EQ(stopped.result, 0);
  EXPECT_TRUE(stopped.observer.Errors.empty());
  EXPECT_EQ(stopped.planner->PathCellStream(), nullptr);
  EXPECT_FALSE(stopped.planner->PathStream().has_value());
  EXPECT_FALSE(stopped.observer.ProgressOn);
}

// The zone of radius r by the exact distance map against stamping a disc round every chain
// cell, for both steps.
TEST(Spiral, ZonesFromTheDistanceMapEqualStampedDiscs) {
  for (std::int32_t code : {-1, -2}) {
    NeuralAnalysis analysis;
    test::RecordingObserver observer;
    NeuralPlanner planner(test::LInput(code), analysis, observer);
    ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
    ASSERT_EQ(P::PrepareSpiral(planner), 1);
    Grid<std::int32_t>& zone = P::Zone(planner);
    Grid<std::int32_t>& state = P::State(planner);
    const Grid<std::uint32_t>& field = P::Field(planner);
    std::mt19937 random(7);
    for (int x = 0; x < state.Nx(); ++x) {
      for (int y = 0; y < state.Ny(); ++y) {
        if (random() % 3 != 0) state.At(x, y) |= Layer2Bit::kSwept | Layer2Bit::kSweptBehind;
      }
    }
    const int nx = zone.Nx(), ny = zone.Ny();
    Grid<std::int32_t> stamped = zone;
    P::OrderCells(planner, 60);
    for (double r : {3.5, 4.5, 12.5, 13.5, 40.0}) {
      SCOPED_TRACE(r);
      const bool level = code == -2;
      const std::uint32_t threshold = level ? P::ScaleLevel(planner, r) : 0;
      DiskMask disc;
      const int side = BuildDiskMask(disc, false, r), h = (side - 1) / 2;
      for (const CellXY& c : analysis.ExtremumChain) {
        for (int i = 0; i < side; ++i) {
          for (int j = 0; j < side; ++j) {
            const int x = c.X + i - h, y = c.Y + j - h;
            if (!disc.At(i, j) || x < 1 || y < 1 || x > nx - 2 || y > ny - 2) continue;
            if (!level) {
              stamped.At(x, y) = 1;
            } else if (stamped.At(x, y) == 0 && (state.At(x, y) & Layer2Bit::kSweptBehind) &&
                       field.At(x, y) >= threshold) {
              stamped.At(x, y) = 1;
            }
          }
        }
      }
      P::MarkSweptRegion(planner, level ? 3 : 1, r);
      EXPECT_EQ(zone, stamped);
    }
  }
}

TEST(Spiral, ScaleLevelInterpolatesBetweenRowsAndHoldsItsEnds) {
  NeuralAnalysis analysis;
  test::RecordingObserver observer;
  NeuralPlanner planner(test::RectangleInput(100, 60, -2), analysis, observer);
  P::Scale(planner) = {{100, 0}, {80, 1}, {50, 2.5}};
  struct Case {
    double d;
    std::uint32_t level;
  };
  for (const Case& c : {Case{-1, 100}, Case{0, 100}, Case{0.5, 90}, Case{1, 80}, Case{1.75, 65},
                        Case{2.5, 50}, Case{9, 50}}) {
    EXPECT_EQ(P::ScaleLevel(planner, c.d), c.level) << c.d;
  }
}

// The distance map against the plain way (every chain cell for every cell) for chains shaped
// as a ring round an island, a line along a narrow slot, cells on the grid's edge, one cell,
// none, and random cells.
TEST(Spiral, ChainDistanceMapIsThePlainNearestChainCell) {
  NeuralInput input = test::RectangleInput(100, 60, -1);
  input.Layer1SizeIndex = 0;
  input.Layer2SizeIndex = 0;
  NeuralAnalysis analysis;
  test::RecordingObserver observer;
  NeuralPlanner planner(input, analysis, observer);
  ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
  const int nx = planner.Derived().Nx2, ny = planner.Derived().Ny2;
  std::vector<std::vector<CellXY>> chains(6);
  for (int a = 0; a < 64; ++a) {
    const double t = a * 2 * 3.14159265358979 / 64;
    chains[0].push_back(
        {nx / 2 + int(std::lround(20 * std::cos(t))), ny / 2 + int(std::lround(15 * std::sin(t)))});
  }
  for (int x = 10; x < nx - 10; ++x) chains[1].push_back({x, ny / 2});
  chains[2] = {{0, 0}, {nx - 1, 0}, {0, ny - 1}, {nx - 1, ny - 1}, {nx / 3, ny - 1}, {0, ny / 2}};
  chains[3] = {{nx / 3, ny / 4}};
  std::mt19937 random(4);
  for (int k = 0; k < 30; ++k) {
    chains[5].push_back({int(random() % unsigned(nx)), int(random() % unsigned(ny))});
  }
  for (std::size_t k = 0; k < chains.size(); ++k) {
    SCOPED_TRACE(k);
    analysis.ExtremumChain = chains[k];
    const Grid<std::uint32_t>& map = P::ChainDistanceMap(planner);
    ASSERT_EQ(map.Nx(), nx);
    ASSERT_EQ(map.Ny(), ny);
    int wrong = 0;
    for (int x = 0; x < nx; ++x) {
      for (int y = 0; y < ny; ++y) {
        std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
        for (const CellXY& c : chains[k]) {
          const std::uint32_t d = std::uint32_t((x - c.X) * (x - c.X) + (y - c.Y) * (y - c.Y));
          best = std::min(best, d);
        }
        if (map.At(x, y) != best && wrong++ < 5) {
          ADD_FAILURE() << x << "," << y << ": " << map.At(x, y) << " instead of " << best;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace wb
