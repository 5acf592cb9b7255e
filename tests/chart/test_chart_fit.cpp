// One common scale on the bottom, left and depth axes.

#include <gtest/gtest.h>

#include "app/plots/chart_fit.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/layout.h"
#include "platform/chart/vector_series.h"

namespace wb {
namespace {

TEST(FitEqualScale, ThreeDimensionalChart) {
  EqualScaleInput in;
  in.plotWidth = 406;
  in.plotHeight = 206;
  in.depthPercent = 100;
  in.maxX = 100;
  in.maxY = 50;
  in.maxZ = 10;
  const auto axes = FitEqualScale(in);
  ASSERT_TRUE(axes.has_value());
  EXPECT_DOUBLE_EQ(axes->unitsPerPixel, 0.25);
  EXPECT_DOUBLE_EQ(axes->bottom.min, -0.75);
  EXPECT_DOUBLE_EQ(axes->bottom.max, 100.75);
  EXPECT_DOUBLE_EQ(axes->left.min, -0.75);
  EXPECT_DOUBLE_EQ(axes->left.max, 50.75);
  EXPECT_DOUBLE_EQ(axes->depth.min, -45.75);
  EXPECT_DOUBLE_EQ(axes->depth.max, 55.75);
}

TEST(FitEqualScale, FlatChartTakesItsVerticalExtentFromDepth) {
  EqualScaleInput in;
  in.plotWidth = 400;
  in.plotHeight = 200;
  in.depthPercent = 15;
  in.flat = true;
  in.minX = 0;
  in.maxX = 40;  // 0.1 per pixel
  in.minY = 5;
  in.maxY = 5;  // no own vertical extent
  in.minZ = -20;
  in.maxZ = 20;  // 0.2 per pixel: the tightest
  const auto axes = FitEqualScale(in);
  ASSERT_TRUE(axes.has_value());
  EXPECT_DOUBLE_EQ(axes->unitsPerPixel, 0.2);
  EXPECT_DOUBLE_EQ(axes->bottom.min, -20);  // 400 px × 0.2 = 80 units, data 40 centred
  EXPECT_DOUBLE_EQ(axes->bottom.max, 60);
  EXPECT_DOUBLE_EQ(axes->left.min, 5);  // exactly the depth span fills the height
  EXPECT_DOUBLE_EQ(axes->left.max, 5);
  EXPECT_DOUBLE_EQ(axes->depth.min, -26);  // 60 px × 0.2 = 12 units each side
  EXPECT_DOUBLE_EQ(axes->depth.max, 26);
}

TEST(FitEqualScale, NoExtentLeavesTheAxesAutomatic) {
  EqualScaleInput in;
  in.plotWidth = 406;
  in.plotHeight = 206;
  in.depthPercent = 100;
  EXPECT_FALSE(FitEqualScale(in).has_value());
  in.plotWidth = 3;  // smaller than the margin
  in.plotHeight = 3;
  in.maxX = 10;
  EXPECT_FALSE(FitEqualScale(in).has_value());
}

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
  FitChartAxesEqualScale(c, false);
  EXPECT_FALSE(c.BottomAxis().Automatic());
  const chart::ChartLayout l = chart::ComputeLayout(c);
  const double perX = l.plot.w / (c.BottomAxis().Maximum() - c.BottomAxis().Minimum());
  const double perY = l.plot.h / (c.LeftAxis().Maximum() - c.LeftAxis().Minimum());
  const double perZ = l.depthPixels / (c.DepthAxis().Maximum() - c.DepthAxis().Minimum());
  EXPECT_NEAR(perY, perX, 1e-9);
  EXPECT_NEAR(perZ, perX, 0.01 * perX);  // the depth in whole pixels
  // X, as deep as the box is wide, is the tightest: 3 pixels to spare each side.
  EXPECT_NEAR(c.BottomAxis().Minimum(), -3 / perX, 1e-9);
  EXPECT_NEAR(c.LeftAxis().Minimum() + c.LeftAxis().Maximum(), 50, 1e-9);
  EXPECT_NEAR(c.DepthAxis().Minimum() + c.DepthAxis().Maximum(), 10, 1e-9);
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
