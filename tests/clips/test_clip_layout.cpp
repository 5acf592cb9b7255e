#include <gtest/gtest.h>

#include "app/clips/clip_layout.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/layout.h"

namespace {

using wb::ClipRect;
using wb::FrameArea;
using wb::FrameLayout;
using wb::FramePart;

// l, t, r, b inclusive.
ClipRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

struct LayoutCase {
  const char* name;
  FrameLayout layout;
  int width, height;
  std::vector<FramePart> parts;
};

TEST(ClipLayout, FrameSizesAndPlaces) {
  const ClipRect none;
  const LayoutCase cases[] = {
      // A chart 301 pixels wide: W 304, the picture at left 1; 300 wide: W 300 at left 0.
      {"301 wide",
       wb::FrequencyFrameLayout(R(0, 0, 300, 99), none, none, 0, FrameArea::Full),
       304,
       100,
       {{0, R(0, 0, 300, 99), 1, 0}}},
      {"300 wide",
       wb::FrequencyFrameLayout(R(0, 0, 299, 99), none, none, 0, FrameArea::Full),
       300,
       100,
       {{0, R(0, 0, 299, 99), 0, 0}}},
      // Areas 1 and 2 cut the legend (left 250, margin 5) and area 2 the title (rows 0..19).
      {"spectrum plot and title",
       wb::FrequencyFrameLayout(R(0, 0, 299, 99), R(0, 0, 299, 19), R(250, 30, 290, 60), 5,
                                FrameArea::Medium),
       248,
       100,
       {{0, R(0, 0, 246, 99), 0, 0}}},
      {"spectrum plot",
       wb::FrequencyFrameLayout(R(0, 0, 299, 99), R(0, 0, 299, 19), R(250, 30, 290, 60), 5,
                                FrameArea::Small),
       248,
       80,
       {{0, R(0, 23, 246, 99), 0, 1}}},
      // A network plot of 101 rows: H 104, its bottom row 102 and top row 2.
      {"network plot",
       wb::NetworkFrameLayout(R(0, 0, 399, 299), R(50, 40, 349, 140), none, FrameArea::Small),
       300,
       104,
       {{0, R(50, 40, 349, 140), 0, 2}}},
      {"network chart",
       wb::NetworkFrameLayout(R(0, 0, 398, 298), R(50, 40, 349, 140), none, FrameArea::Full),
       400,
       300,
       {{0, R(0, 0, 398, 298), 0, 1}}},
      // Area 1: the title band (16 rows, wider than the plot) on top, the plot at the bottom.
      {"network plot and title",
       wb::NetworkFrameLayout(R(0, 0, 399, 299), R(50, 40, 349, 140), R(30, 5, 369, 20),
                              FrameArea::Medium),
       340,
       120,
       {{0, R(30, 5, 369, 20), 0, 0}, {0, R(30, 40, 369, 140), 0, 19}}},
      // The emulation picture of 300 × 200 alone: 304 × 208, picture at the top.
      {"emulation picture",
       wb::EmulationFrameLayout(R(10, 20, 309, 219), none, none, FrameArea::Small),
       304,
       208,
       {{0, R(10, 20, 309, 219), 2, 0}}},
      // With the whole force chart (400 × 150) below it.
      {"emulation with chart",
       wb::EmulationFrameLayout(R(10, 20, 309, 219), R(0, 0, 399, 149), R(100, 130, 300, 145),
                                FrameArea::Full),
       404,
       356,
       {{0, R(10, 20, 309, 219), 52, 0}, {1, R(0, 0, 399, 149), 2, 206}}},
      // Area 1 cuts the chart at the legend's top.
      {"emulation with plot",
       wb::EmulationFrameLayout(R(10, 20, 309, 219), R(0, 0, 399, 149), R(100, 130, 300, 145),
                                FrameArea::Medium),
       404,
       336,
       {{0, R(10, 20, 309, 219), 52, 0}, {1, R(0, 0, 399, 130), 2, 205}}},
      // Tool path: the rows round the contour, never above row 0 nor upside down.
      {"tool path",
       wb::ToolPathFrameLayout(R(0, 0, 499, 399), 100, 300),
       500,
       204,
       {{0, R(0, 99, 499, 301), 0, 0}}},
      {"tool path at the top",
       wb::ToolPathFrameLayout(R(0, 0, 499, 399), 0, -5),
       500,
       4,
       {{0, R(0, 0, 499, 0), 0, 1}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.layout.Width, c.width);
    EXPECT_EQ(c.layout.Height, c.height);
    EXPECT_EQ(c.layout.Parts, c.parts);
    EXPECT_EQ(c.layout.Width % 4, 0);
    EXPECT_EQ(c.layout.Height % 4, 0);
  }
}

// A network chart with a 20 × 10 grid on its bottom and left axes.
struct GridChart {
  GridChart() {
    chart.SetSize(400, 300);
    chart.SetBackground(chart::Color::Rgb(0x102030));
    grid = &chart.AddNewSeries<chart::ColorGridSeries>("Grid");
    grid->SetNumXValues(20);
    grid->SetNumZValues(10);
    for (int x = 0; x < 20; ++x)
      for (int z = 0; z < 10; ++z) grid->AddXYZ(x, x + z, z);
  }
  chart::Chart chart;
  chart::ColorGridSeries* grid = nullptr;
};

TEST(ClipLayout, NetworkCellsComeFromTheAxesAndStayInsideTheChart) {
  GridChart g;
  g.chart.BottomAxis().SetMinMax(-0.5, 19.5);
  g.chart.LeftAxis().SetMinMax(-0.5, 9.5);
  const chart::ChartLayout layout = chart::ComputeLayout(g.chart);
  const FrameLayout f = wb::NetworkFrameLayoutOf(g.chart, layout, *g.grid, FrameArea::Small);
  ASSERT_EQ(f.Parts.size(), 1u);
  // The cells fill the plot exactly when the axes run from the first to the last cell edge.
  const ClipRect plot = wb::ClipRectOf(layout.plot);
  EXPECT_NEAR(f.Parts[0].Source.Left, plot.Left, 1);
  EXPECT_NEAR(f.Parts[0].Source.Right, plot.Right, 1);
  EXPECT_NEAR(f.Parts[0].Source.Top, plot.Top, 1);
  EXPECT_NEAR(f.Parts[0].Source.Bottom, plot.Bottom, 1);
  EXPECT_EQ(f.Background, bgr::Color{0x302010});  // the chart's colour

  // Zoomed into a few cells, the grid reaches far beyond the chart; the frame does not.
  g.chart.BottomAxis().SetMinMax(4, 6);
  g.chart.LeftAxis().SetMinMax(4, 5);
  const FrameLayout zoomed =
      wb::NetworkFrameLayoutOf(g.chart, chart::ComputeLayout(g.chart), *g.grid, FrameArea::Small);
  const ClipRect source = zoomed.Parts[0].Source;
  EXPECT_EQ(source, R(0, 0, 399, 299));
  EXPECT_EQ(zoomed.Width, 400);
  EXPECT_EQ(zoomed.Height, 300);
}

}  // namespace
