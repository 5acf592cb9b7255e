// The extremum line: correlation pruning, the fitted line's extension, the ridge search
// with its ties, and the traced lines of plain pockets.
#include <gtest/gtest.h>

#include "neural/neural_texts.h"
#include "tests/neural/neural_probe.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using P = NeuralPlannerProbe;
using test::AddPolygon;
using test::BaseInput;
using test::CircleInput;
using test::Layer1Cell;
using test::RecordingObserver;
using test::Rectangle;
using test::RectangleInput;

std::vector<ExtremumPoint> Points(std::initializer_list<std::pair<int, int>> xy) {
  std::vector<ExtremumPoint> points;
  for (const auto& [x, y] : xy) points.push_back({x, y, true});
  return points;
}

TEST(PruneByCorrelation, RemovesTheOutlierOfAStraightLine) {
  auto line = Points({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  EXPECT_EQ(PruneByCorrelation(line, 0, 5, true, 10), 1.0);
  EXPECT_EQ(line.size(), 5u);  // a perfect line keeps every point

  auto bent = Points({{0, 0}, {1, 1}, {2, 5}, {3, 3}, {4, 4}});
  EXPECT_EQ(PruneByCorrelation(bent, 0, 5, true, 10), 1.0);
  EXPECT_EQ(bent, Points({{0, 0}, {1, 1}, {3, 3}, {4, 4}}));
}

TEST(PruneByCorrelation, EndsOfTheListStayUnlessAlways) {
  auto points = Points({{0, 7}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  PruneByCorrelation(points, 0, 5, false, 10);
  EXPECT_EQ(points.size(), 5u);
  PruneByCorrelation(points, 0, 5, true, 10);
  EXPECT_EQ(points, Points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

TEST(PruneByCorrelation, EqualScoresRemoveTheFirst) {
  // Removing point 1 or point 2 leaves mirror images of each other: the same score.
  auto points = Points({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
  const double best = PruneByCorrelation(points, 0, 4, true, 10);
  EXPECT_NEAR(best, 12 / std::sqrt(42.0 * 6.0), 1e-12);
  EXPECT_EQ(points, Points({{0, 0}, {2, 0}, {3, 1}}));
}

TEST(PruneByCorrelation, JumpPointsGoLast) {
  // Point 2 lies a jump away from its neighbours; the bent point 4 goes first.
  auto points = Points({{0, 0}, {1, 1}, {20, 20}, {3, 3}, {4, 6}, {5, 5}, {6, 6}});
  PruneByCorrelation(points, 1, 5, false, 10);
  EXPECT_EQ(points, Points({{0, 0}, {1, 1}, {20, 20}, {3, 3}, {5, 5}, {6, 6}}));
}

TEST(PruneByCorrelation, NothingToScore) {
  auto points = Points({{0, 0}, {5, 1}, {2, 9}});
  EXPECT_EQ(PruneByCorrelation(points, 3, 5, true, 10), 1.0);
  EXPECT_EQ(PruneByCorrelation(points, -1, 5, true, 10), 1.0);
  EXPECT_EQ(PruneByCorrelation(points, 1, 1, true, 10), 1.0);
  EXPECT_EQ(points.size(), 3u);
}

TEST(ExtendFitLineToEdge, FollowsTheWindowAwayFromItsCentroid) {
  struct Case {
    const char* name;
    std::vector<ExtremumPoint> window;
    double x, y, ex, ey;
  };
  const std::vector<Case> cases = {
      {"row to the right", Points({{10, 5}, {11, 5}, {12, 5}}), 12, 5, 19, 5},
      {"row to the left", Points({{10, 5}, {11, 5}, {12, 5}}), 10, 5, 0, 5},
      {"column up", Points({{5, 10}, {5, 11}, {5, 12}}), 5, 12, 5, 29},
      {"column down", Points({{5, 10}, {5, 11}, {5, 12}}), 5, 10, 5, 0},
      {"diagonal", Points({{10, 10}, {11, 11}, {12, 12}}), 12, 12, 19, 19},
      {"steep, leaves at the top", Points({{10, 10}, {11, 20}}), 11, 20, 11.9, 29},
      {"one point stays", Points({{3, 3}}), 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    double x = c.x, y = c.y;
    ExtendFitLineToEdge(c.window, x, y, 20, 30);
    EXPECT_NEAR(x, c.ex, 1e-12) << c.name;
    EXPECT_NEAR(y, c.ey, 1e-12) << c.name;
  }
}

// A planner on the 100 x 60 rectangle whose layer-1 grids a test may overwrite.
struct SyntheticLayer {
  SyntheticLayer() : input(RectangleInput(100, 60)), planner(input, analysis, observer) {
    EXPECT_EQ(P::Setup(planner), 1);
    P::Mask1(planner).Fill(0);
    P::Field1(planner).Fill(0);
  }
  NeuralInput input;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner;
};

TEST(IsRidgeCell, AtLeastThePositiveSideAboveTheNegativeSide) {
  // Neighbourhoods as three rows from the top (y + 1) down (y - 1), x growing to the right.
  struct Case {
    const char* name;
    std::uint32_t rows[3][3];
    bool ridge;
  };
  const std::vector<Case> cases = {
      {"flat", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, false},
      {"equal above, lower below", {{5, 5, 5}, {9, 5, 9}, {1, 1, 1}}, true},
      {"lower above, equal below", {{1, 1, 1}, {9, 5, 9}, {5, 5, 5}}, false},
      {"equal right, lower left", {{9, 9, 9}, {1, 5, 5}, {9, 9, 9}}, true},
      {"equal left, lower right", {{9, 9, 9}, {5, 5, 1}, {9, 9, 9}}, false},
      {"diagonal only", {{9, 9, 5}, {9, 5, 9}, {1, 9, 9}}, true},
      {"anti-diagonal only", {{5, 9, 9}, {9, 5, 9}, {9, 9, 1}}, true},
      {"strict maximum along Y", {{1, 1, 1}, {9, 5, 9}, {1, 1, 1}}, true},
      {"higher on the positive side", {{6, 6, 6}, {9, 5, 9}, {1, 1, 1}}, false},
  };
  for (const Case& c : cases) {
    Grid<std::uint32_t> field;
    field.Allocate(3, 3);
    for (int row = 0; row < 3; ++row) {
      for (int x = 0; x < 3; ++x) field.At(x, 2 - row) = c.rows[row][x];
    }
    EXPECT_EQ(IsRidgeCell(field, 1, 1), c.ridge) << c.name;
  }
}

TEST(FindNextRidgeCell, FarthestRidgeCellOfTheLevelRegionFirstInScanOrder) {
  SyntheticLayer layer;
  auto& field = P::Field1(layer.planner);
  auto& mask = P::Mask1(layer.planner);
  for (int x = 10; x <= 90; ++x) {
    for (int y = 30; y <= 70; ++y) {
      mask.At(x, y) = 1;
      field.At(x, y) = 1000 - 10 * std::abs(x - 50) - 100 * std::abs(2 * y - 101);
    }
  }
  P::IndexBlockedCells(layer.planner);
  P::Append(layer.planner, 50, 50);
  std::int32_t x = 50, y = 50;
  // Level 700 (the cell below): rows 50 and 51 out to 20 cells either side. Their ends
  // (30, 51) and (70, 51) are the farthest ridge cells; the first in scan order wins.
  ASSERT_TRUE(P::FindNextRidgeCell(layer.planner, x, y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 51);
  EXPECT_EQ(P::Mask1(layer.planner).At(70, 50), Layer1State::kReached);
  EXPECT_EQ(P::Mask1(layer.planner).At(50, 53), Layer1State::kAdmissible);
  // A cell already on the line is not taken again.
  P::Append(layer.planner, 30, 51);
  x = 50, y = 50;
  EXPECT_FALSE(P::FindNextRidgeCell(layer.planner, x, y));
}

TEST(FindNextRidgeCell, NoLevelBesideZero) {
  SyntheticLayer layer;
  P::Mask1(layer.planner).At(40, 40) = 1;
  P::Field1(layer.planner).At(40, 40) = 5;
  P::IndexBlockedCells(layer.planner);
  std::int32_t x = 40, y = 40;
  EXPECT_FALSE(P::FindNextRidgeCell(layer.planner, x, y));
}

TEST(ExtremumLine, StartIsTheFirstMaximumRowsOuterAndTooCloseAWallStops) {
  // Two equal maxima on single admissible cells: rows outer finds (60, 80) first, columns
  // outer would find (40, 90). Both lie one cell from a wall: the tool is too large, and
  // the display shows the start with arrows to itself and to the nearest wall cell, which
  // is the one of the earlier row.
  SyntheticLayer layer;
  for (const CellXY c : {CellXY{40, 90}, CellXY{60, 80}}) {
    P::Mask1(layer.planner).At(c.X, c.Y) = 1;
    P::Field1(layer.planner).At(c.X, c.Y) = 1000;
  }
  EXPECT_EQ(P::TraceExtremumLine(layer.planner), -1);
  ASSERT_EQ(layer.observer.Errors.size(), 1u);
  EXPECT_EQ(layer.observer.Errors[0], neural_text::kToolTooLarge);
  const NeuralCharts& charts = layer.planner.Charts();
  EXPECT_EQ(charts[NeuralSeries::ExtremumSeries0a].Points, (std::vector<ChartPoint>{{60, 80}}));
  EXPECT_EQ(charts[NeuralSeries::ExtremumSeries2a].Points, (std::vector<ChartPoint>{{60, 80}}));
  EXPECT_EQ(charts[NeuralSeries::ExtremumSeries2b].Arrows,
            (std::vector<ChartArrow>{{60, 80, 60, 80}, {60, 80, 60, 79}}));
}

TEST(NearestBlockedCell, TiesGoToTheEarlierRowThenTheLeftCell) {
  SyntheticLayer layer;
  auto& mask = P::Mask1(layer.planner);
  mask.Fill(1);
  for (int x = 0; x < mask.Nx(); ++x) mask.At(x, 0) = mask.At(x, mask.Ny() - 1) = 0;
  for (int y = 0; y < mask.Ny(); ++y) mask.At(0, y) = mask.At(mask.Nx() - 1, y) = 0;
  mask.At(47, 50) = 0;  // left, distance 3
  mask.At(53, 50) = 0;  // right, distance 3
  P::IndexBlockedCells(layer.planner);
  CellXY cell;
  double squared = 0;
  ASSERT_TRUE(P::NearestBlockedCell(layer.planner, 50, 50, cell, squared));
  EXPECT_EQ(cell, (CellXY{47, 50}));
  EXPECT_EQ(squared, 9);
  mask.At(50, 47) = 0;  // below, same distance, an earlier row
  mask.At(50, 53) = 0;
  P::IndexBlockedCells(layer.planner);
  ASSERT_TRUE(P::NearestBlockedCell(layer.planner, 50, 50, cell, squared));
  EXPECT_EQ(cell, (CellXY{50, 47}));
}

TEST(AppendExtremumPoint, KeepsTheLineInOrder) {
  SyntheticLayer layer;
  P::Append(layer.planner, 10, 0);
  P::Append(layer.planner, 11, 0);
  P::Append(layer.planner, 9, 0);   // nearer the head: the list turns round first
  P::Append(layer.planner, 12, 0);  // nearer the new head
  P::Append(layer.planner, 8, 0);
  std::vector<int> xs;
  for (const ExtremumPoint& p : P::Points(layer.planner)) xs.push_back(p.X);
  EXPECT_EQ(xs, (std::vector<int>{12, 11, 10, 9, 8}));
}

struct Traced {
  int result = 0;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralDerived derived;
};

std::unique_ptr<Traced> Trace(const NeuralInput& input) {
  auto t = std::make_unique<Traced>();
  NeuralPlanner planner(input, t->analysis, t->observer);
  t->result = StageResultCode(planner.RunAnalysis());
  t->derived = planner.Derived();
  return t;
}

TEST(ExtremumLine, CircleGivesItsCentre) {
  const auto t = Trace(CircleInput(40));
  ASSERT_EQ(t->result, 1);
  const CellXY centre = Layer1Cell(t->derived, 0, 0);
  ASSERT_EQ(t->analysis.ExtremumPolyline.size(), 1u);
  EXPECT_LE(std::abs(t->analysis.ExtremumPolyline[0].X - centre.X), 1);
  EXPECT_LE(std::abs(t->analysis.ExtremumPolyline[0].Y - centre.Y), 1);
  EXPECT_EQ(t->analysis.ExtremumVertices, t->analysis.ExtremumPolyline);
  const CellXY p = t->analysis.ExtremumPolyline[0];
  EXPECT_EQ(t->analysis.ExtremumChain, (std::vector<CellXY>{{2 * p.X, 2 * p.Y}}));
}

TEST(ExtremumLine, RectangleLineLiesOnItsAxis) {
  const auto t = Trace(RectangleInput(100, 60));
  ASSERT_EQ(t->result, 1);
  const auto& line = t->analysis.ExtremumPolyline;
  ASSERT_GE(line.size(), 10u);
  const double axis = 30 * t->derived.s1 + t->derived.offY1;
  for (const CellXY& p : line) EXPECT_LE(std::abs(p.Y - axis), 1.0) << p.X << "," << p.Y;
  // From one end to the other, along the medial segment x = 30 .. 70 mm.
  const double from = 30 * t->derived.s1 + t->derived.offX1;
  const double to = 70 * t->derived.s1 + t->derived.offX1;
  EXPECT_LT(std::min(line.front().X, line.back().X), from + 0.25 * (to - from));
  EXPECT_GT(std::max(line.front().X, line.back().X), to - 0.25 * (to - from));
  for (std::size_t i = 1; i < line.size(); ++i) {
    EXPECT_EQ(line[i].X < line[i - 1].X, line.back().X < line.front().X) << i;
  }
  // The chain: 8-connected layer-2 cells; every r-th step and the line's points are
  // vertices.
  const auto& chain = t->analysis.ExtremumChain;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const int dx = std::abs(chain[i].X - chain[i - 1].X),
              dy = std::abs(chain[i].Y - chain[i - 1].Y);
    EXPECT_EQ(std::max(dx, dy), 1) << i;
  }
  EXPECT_EQ(chain.front(), (CellXY{2 * line.front().X, 2 * line.front().Y}));
  EXPECT_EQ(chain.back(), (CellXY{2 * line.back().X, 2 * line.back().Y}));
  EXPECT_EQ(t->analysis.ExtremumVertices.size(), (chain.size() - 1) / 2 + 1);
}

TEST(ExtremumLine, FailuresOfTheTrace) {
  namespace text = neural_text;
  NeuralInput slot = BaseInput();
  AddPolygon(slot, Rectangle(0, 0, 400, 14));
  NeuralInput open = RectangleInput(100, 60);
  open.Contour.pop_back();
  for (const auto& [input, message] : std::vector<std::pair<NeuralInput, std::string_view>>{
           {slot, text::kToolTooLarge}, {open, text::kNoMaximum}}) {
    const auto t = Trace(input);
    EXPECT_EQ(t->result, -1);
    ASSERT_EQ(t->observer.Errors.size(), 1u);
    EXPECT_EQ(t->observer.Errors[0], message);
    EXPECT_FALSE(t->analysis.Complete());
  }
}

}  // namespace
}  // namespace wb
