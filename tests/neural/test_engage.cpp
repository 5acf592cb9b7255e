// The trochoidal engage: the helix, the circle and the loops, and the cells they record.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "neural/neural_texts.h"
#include "tests/neural/path_test_util.h"

namespace wb {
namespace {

using test::PathRun;

struct Centre {
  double X, Y;
};

Centre EngageCentre(const PathRun& run) {
  const NeuralDerived& d = run.planner->Derived();
  const CellXY p = run.analysis.ExtremumPolyline.front();
  return {(p.X - d.offX1) / d.s1, (p.Y - d.offY1) / d.s1};
}

double Turn(double x0, double y0, double x1, double y1, Centre c) {
  double a = std::atan2(y1 - c.Y, x1 - c.X) - std::atan2(y0 - c.Y, x0 - c.X);
  while (a <= -std::numbers::pi) a += 2 * std::numbers::pi;
  while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
  return a;
}

NeuralInput Circle(double epsilon = 0.1) {
  NeuralInput input = test::CircleInput(40);
  input.Code = -3;
  input.Epsilon = epsilon;
  return input;
}

TEST(TrochoidalEngage, HelixOnTheCircleKeepsItsRadiusAndStep) {
  PathRun run(Circle());
  ASSERT_EQ(run.result, 1) << run.Errors();
  const NeuralDerived& d = run.planner->Derived();
  const Centre c = EngageCentre(run);
  const std::vector<TPlungePoint>& helix = *run.planner->PlungeStream();
  ASSERT_GE(helix.size(), 3u);

  // The first point lies on the centre of the plunge cell, within half a cell diagonal of
  // the helix.
  const CellXY plunge = run.planner->PlungeCell();
  EXPECT_DOUBLE_EQ(helix[0].X, (plunge.X - d.offX2) / d.s2);
  EXPECT_DOUBLE_EQ(helix[0].Y, (plunge.Y - d.offY2) / d.s2);
  EXPECT_NEAR(std::hypot(helix[0].X - c.X, helix[0].Y - c.Y), d.Rp, 0.5 * std::sqrt(2) / d.s2);
  EXPECT_NEAR(helix[0].DZ, d.hLevel, 1e-9);

  const double maxStep = std::numbers::pi / 6 + 1e-9;
  for (std::size_t i = 1; i < helix.size(); ++i) {
    EXPECT_NEAR(std::hypot(helix[i].X - c.X, helix[i].Y - c.Y), d.Rp, 1e-4) << i;
    EXPECT_LT(helix[i].DZ, helix[i - 1].DZ);
    if (i >= 2) {
      const double step = Turn(helix[i - 1].X, helix[i - 1].Y, helix[i].X, helix[i].Y, c);
      EXPECT_GT(step, 0) << i;  // counter-clockwise
      EXPECT_LE(step, maxStep) << i;
    }
  }
  EXPECT_GT(helix.back().DZ, 0);
  // The helix ends one step before the circle's first point, angle 0 at the level.
  const TPathPoint first = run.planner->PathStream()->front();
  EXPECT_NEAR(first.X, c.X + d.Rp, 1e-9);
  EXPECT_NEAR(first.Y, c.Y, 1e-9);
  const double last = Turn(helix.back().X, helix.back().Y, first.X, first.Y, c);
  EXPECT_GT(last, 0);
  EXPECT_LE(last, maxStep);
}

TEST(TrochoidalEngage, CircleSegmentsFollowTheApproximationError) {
  struct Case {
    double epsilon;
    std::size_t points;  // of the closed circle
  };
  // Rp (1 - cos 15°) = 0.1136 mm for D 10: from there on 30° segments.
  for (const Case& k : {Case{0.2, 13}, Case{0.1, 14}, Case{0.02, 30}}) {
    PathRun run(Circle(k.epsilon));
    ASSERT_EQ(run.result, 1) << run.Errors();
    const Centre c = EngageCentre(run);
    const double rp = run.planner->Derived().Rp;
    const std::vector<TPathPoint>& path = *run.planner->PathStream();
    ASSERT_GE(path.size(), k.points);
    for (std::size_t i = 0; i < k.points; ++i) {
      EXPECT_NEAR(std::hypot(path[i].X - c.X, path[i].Y - c.Y), rp, 1e-9) << k.epsilon;
      EXPECT_EQ(path[i].Cutting, 1);
    }
    EXPECT_NEAR(path[k.points - 1].X, path[0].X, 1e-9) << k.epsilon;
    EXPECT_NEAR(path[k.points - 1].Y, path[0].Y, 1e-9) << k.epsilon;
  }
}

TEST(TrochoidalEngage, RecordsAnUnbrokenSweptBand) {
  PathRun run(test::RectangleInput(100, 60, -3));
  ASSERT_EQ(run.result, 1) << run.Errors();
  const std::vector<CellXY>& cells = run.Cells();
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(run.planner->EngageEndPos(), cells.size());
  EXPECT_EQ(run.planner->EngageEnd(), cells.back());
  EXPECT_EQ(run.planner->PathCellStream()->LastRecorded(), cells.back());
  // The loops travel the whole line; each recorded cell touches the one before.
  for (std::size_t i = 1; i < cells.size(); ++i) {
    EXPECT_LE(
        std::max(std::abs(cells[i].X - cells[i - 1].X), std::abs(cells[i].Y - cells[i - 1].Y)), 1)
        << i;
  }
  const NeuralDerived& d = run.planner->Derived();
  const CellXY end = run.analysis.ExtremumPolyline.back();
  const double ex = (end.X - d.offX1) / d.s1, ey = (end.Y - d.offY1) / d.s1;
  const TPathPoint& last = run.planner->PathStream()->back();
  EXPECT_NEAR(std::hypot(last.X - ex, last.Y - ey), d.Rp, 1e-9);
  // Recorded unlagged: the whole band counts as swept behind at once.
  const Grid<std::int32_t>& state = run.planner->Layer2State();
  for (const CellXY& c : cells) {
    EXPECT_EQ(state.At(c.X, c.Y) & Layer2Bit::kSweptBehind, Layer2Bit::kSweptBehind);
  }
  EXPECT_EQ(run.observer.ClipTitles.size(), 0u);  // no clip without the animation switch
}

TEST(TrochoidalEngage, AnAngleWithoutARealDescentFails) {
  // The sine of 180° is a rounding remainder above 0: the set-up lets it through, the helix
  // would need some 10^16 points.
  NeuralInput input = Circle();
  input.Pocket.EngagesAngle = 180;
  PathRun run(input);
  EXPECT_EQ(run.result, -1);
  ASSERT_EQ(run.observer.Errors.size(), 1u);
  EXPECT_NE(run.observer.Errors[0].find("180°"), std::string::npos);
  EXPECT_FALSE(run.planner->PlungeStream().has_value());
  EXPECT_EQ(run.planner->PathCellStream(), nullptr);
}

}  // namespace
}  // namespace wb
