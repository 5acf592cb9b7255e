// One common scale on the bottom, left and depth axes.

#include <gtest/gtest.h>

#include "core/charts/chart_fit.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/layout.h"
#include "platform/chart/vector_series.h"

namespace wb {
namespace {

// A chart whose plot is the whole chart but for the room of the 3-D box.
void Bare(chart::Chart& c) {
  c.GetMargins() = {0, 0, 0, 0};
  c.SetFrameVisible(false);
  c.GetLegend().visible = false;
  c.Title().visible = false;
  c.LeftAxis().SetVisible(false);
  c.BottomAxis().SetVisible(false);
}

TEST(ChartFit, ThreeDimensionalChartGetsOneScale) {
  chart::Chart c;
  Bare(c);
  c.View().enabled = true;
  c.View().depthPercent = 100;
  auto& v = c.AddNewSeries<chart::Vector3DSeries>("V");
  v.AddVector(0, 0, 0, 100, 50, 10);
  c.SetSize(509, 309);
  const chart::ChartLayout l = chart::ComputeLayout(c);
  ASSERT_EQ(l.plot.w, 406);
  ASSERT_EQ(l.plot.h, 206);
  FitChartAxesEqualScale(c, false);
  EXPECT_NEAR(c.BottomAxis().Minimum(), -0.75, 1e-9);
  EXPECT_NEAR(c.BottomAxis().Maximum(), 100.75, 1e-9);
  EXPECT_NEAR(c.LeftAxis().Minimum(), -0.75, 1e-9);
  EXPECT_NEAR(c.LeftAxis().Maximum(), 50.75, 1e-9);
  EXPECT_NEAR(c.DepthAxis().Minimum(), -45.75, 1e-9);
  EXPECT_NEAR(c.DepthAxis().Maximum(), 55.75, 1e-9);
  EXPECT_FALSE(c.BottomAxis().Automatic());
}

TEST(ChartFit, FlatGridChartTakesItsCellsAsVerticalExtent) {
  chart::Chart c;
  Bare(c);
  auto& g = c.AddNewSeries<chart::ColorGridSeries>("Grid");
  for (int x = 0; x < 10; ++x) {
    for (int z = 0; z < 5; ++z) g.AddXYZ(x, 1000.0 * x, z);
  }
  c.SetSize(200, 200);
  FitChartAxesEqualScale(c, true);
  // 10 × 5 cells in a 200 × 200 plot: 20 pixels a cell on both axes.
  EXPECT_NEAR(c.BottomAxis().Minimum(), -0.5, 1e-9);
  EXPECT_NEAR(c.BottomAxis().Maximum(), 9.5, 1e-9);
  EXPECT_NEAR(c.LeftAxis().Maximum() - c.LeftAxis().Minimum(), 10, 1e-9);
  EXPECT_NEAR(c.LeftAxis().Minimum() + c.LeftAxis().Maximum(), 4, 1e-9);  // centred on 2
}

TEST(ChartFit, NoExtentLeavesTheAxesAutomatic) {
  chart::Chart c;
  c.BottomAxis().SetMinMax(1, 2);
  auto& v = c.AddNewSeries<chart::Vector3DSeries>("V");
  v.AddVector(5, 5, 5, 5, 5, 5);
  FitChartAxesEqualScale(c, false);
  EXPECT_TRUE(c.BottomAxis().Automatic());
  EXPECT_TRUE(c.LeftAxis().Automatic());
}

}  // namespace
}  // namespace wb
