// The mouse on a chart and the toolbar model, without a display.

#include <gtest/gtest.h>

#include "platform/chart/interaction.h"
#include "platform/chart/xy_series.h"

namespace chart {
namespace {

// Series A spans 0 to 100 by 0 to 50, and B holds a single point. The legend has checkboxes, and
// the commander is bound to this chart so its tool modes apply.
class Mouse : public ::testing::Test {
 protected:
  // interaction is built from chart in the initializer list; chart is declared before it, so it
  // exists by then.
  Mouse() : interaction(chart) {
    a = &chart.AddNewSeries<LineSeries>("A");
    a->Add(0, 0);
    a->Add(100, 50);
    b = &chart.AddNewSeries<LineSeries>("B");
    b->Add(0, 10);
    chart.GetLegend().visible = true;
    chart.GetLegend().checkBoxes = true;
    interaction.SetCommander(&commander);
    commander.SetPanel(&chart);
  }
  // Every layout is 500 by 300 with the estimating measurer, so pixel positions match from call to
  // call.
  ChartLayout Layout() { return ComputeLayout(chart, 500, 300, EstimatingTextMeasurer()); }
  // A drag is a press, one move to the midpoint and a release, all against the same layout.
  void Drag(double x0, double y0, double x1, double y1, MouseButton button = MouseButton::Left) {
    const ChartLayout l = Layout();
    interaction.Press(l, x0, y0, button);
    interaction.Move(l, (x0 + x1) / 2, (y0 + y1) / 2);
    interaction.Release(l, x1, y1);
  }

  Chart chart;
  Commander commander;
  ChartInteraction interaction;
  LineSeries* a;
  LineSeries* b;
};

TEST_F(Mouse, LegendClickTogglesTheSeriesInEveryMode) {
  for (ToolMode mode :
       {ToolMode::Normal, ToolMode::Rotate, ToolMode::Move, ToolMode::Zoom, ToolMode::Depth}) {
    commander.SetMode(mode);
    const View3D before = chart.View();
    const ChartLayout l = Layout();
    ASSERT_EQ(l.legendItems.size(), 2u);
    const Rect r = l.legendItems[1].rect;
    // The release lands 20 pixels away from the press, yet the series is toggled and the view is
    // not turned.
    interaction.Press(l, r.x + r.w / 2.0, r.y + r.h / 2.0, MouseButton::Left);
    interaction.Release(l, r.x + r.w / 2.0 + 20, r.y + r.h / 2.0 + 20);
    EXPECT_FALSE(b->Active());
    EXPECT_EQ(chart.View(), before);  // the click did not turn the view
    // A press alone toggles B back on, so the toggle happens on the press.
    interaction.Press(Layout(), r.x + 1, r.y + 1, MouseButton::Left);
    EXPECT_TRUE(b->Active());
  }
}

TEST_F(Mouse, LegendWithoutCheckBoxesIgnoresClicks) {
  // Without checkboxes, a click on the legend leaves the series active.
  chart.GetLegend().checkBoxes = false;
  const ChartLayout l = Layout();
  const Rect r = l.legendItems[0].rect;
  interaction.Press(l, r.x + 2, r.y + 2, MouseButton::Left);
  interaction.Release(l, r.x + 2, r.y + 2);
  EXPECT_TRUE(a->Active());
}

TEST_F(Mouse, RotateMoveZoomAndDepthChangeTheView) {
  const ChartLayout l = Layout();
  const double x = l.plot.x + 10, y = l.plot.y + 10;
  commander.SetMode(ToolMode::Rotate);
  // In Rotate mode, horizontal pixels turn the rotation and vertical pixels the elevation, half a
  // degree each, wrapping at 360: 345 plus 20 is 365, stored as 5.
  Drag(x, y, x + 40, y + 20);
  EXPECT_TRUE(chart.View().enabled);
  EXPECT_EQ(chart.View().rotation, 5);     // 345 + 40 × 0.5
  EXPECT_EQ(chart.View().elevation, 335);  // 345 − 20 × 0.5
  EXPECT_FALSE(commander.LabelText().empty());
  commander.SetMode(ToolMode::Move);
  // In Move mode, the drag's pixel distances become the offsets one to one.
  Drag(x, y, x + 7, y - 3);
  EXPECT_EQ(chart.View().horizOffset, 7);
  EXPECT_EQ(chart.View().vertOffset, -3);
  commander.SetMode(ToolMode::Zoom);
  Drag(x, y, x, y - 30);
  EXPECT_EQ(chart.View().zoom, 130);
  commander.SetMode(ToolMode::Depth);
  Drag(x, y, x, y + 10);
  EXPECT_EQ(chart.View().depthPercent, 5);
}

TEST_F(Mouse, ModesApplyOnlyWhileTheToolbarServesTheChart) {
  // The mode stays Rotate, but EffectiveMode gives Normal while the commander is bound to another
  // chart or to none.
  commander.SetMode(ToolMode::Rotate);
  Chart other;
  commander.SetPanel(&other);
  EXPECT_EQ(interaction.EffectiveMode(), ToolMode::Normal);
  commander.SetPanel(nullptr);
  EXPECT_EQ(interaction.EffectiveMode(), ToolMode::Normal);
  commander.SetPanel(&chart);
  EXPECT_EQ(interaction.EffectiveMode(), ToolMode::Rotate);
}

TEST_F(Mouse, RectangleZoomsAndDraggingBackUndoes) {
  chart.LeftAxis().SetMinMax(0, 50);
  const ChartLayout l = Layout();
  const AxisScale& h = l.Find(chart.BottomAxis())->scale;
  const AxisScale& v = l.Find(chart.LeftAxis())->scale;
  // The rectangle is given in values, from 20,40 to 60,10, so the zoom takes exactly those ranges
  // whatever the pixel scale.
  Drag(h.ToPixel(20), v.ToPixel(40), h.ToPixel(60), v.ToPixel(10));
  EXPECT_FALSE(chart.BottomAxis().Automatic());
  EXPECT_NEAR(chart.BottomAxis().Minimum(), 20, 1e-9);
  EXPECT_NEAR(chart.BottomAxis().Maximum(), 60, 1e-9);
  EXPECT_NEAR(chart.LeftAxis().Minimum(), 10, 1e-9);
  EXPECT_NEAR(chart.LeftAxis().Maximum(), 40, 1e-9);
  // A second zoom, then one drag up-left restores the ranges from before the first.
  Drag(l.plot.x + 50, l.plot.y + 50, l.plot.x + 150, l.plot.y + 150);
  Drag(l.plot.x + 150, l.plot.y + 150, l.plot.x + 50, l.plot.y + 50);
  EXPECT_TRUE(chart.BottomAxis().Automatic());
  EXPECT_FALSE(chart.LeftAxis().Automatic());
  EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 50);
}

TEST_F(Mouse, RightDragPansAndZoomCanBeForbidden) {
  const ChartLayout l = Layout();
  const AxisScale& h = l.Find(chart.BottomAxis())->scale;
  // Value units per bottom-axis pixel: the 100-unit span of series A over the axis's length in
  // pixels.
  const double perPixel = 100.0 / (h.endPixel - h.startPixel);
  // A 10-pixel right-button drag to the right pans, shifting the range down by ten pixels' worth
  // of units.
  Drag(l.plot.x + 100, l.plot.y + 50, l.plot.x + 110, l.plot.y + 50, MouseButton::Right);
  EXPECT_NEAR(chart.BottomAxis().Minimum(), -10 * perPixel, 1e-9);
  EXPECT_NEAR(chart.BottomAxis().Maximum(), 100 - 10 * perPixel, 1e-9);
  // UndoZoom also undoes the pan, so the bottom axis is automatic again.
  interaction.UndoZoom();
  EXPECT_TRUE(chart.BottomAxis().Automatic());
  // With zooming forbidden, a left drag across the plot leaves the axes alone.
  chart.SetAllowZoom(false);
  Drag(l.plot.x + 10, l.plot.y + 10, l.plot.x + 100, l.plot.y + 100);
  EXPECT_TRUE(chart.BottomAxis().Automatic());
}

TEST(Commander, TogglesTheBoundChartsView) {
  Commander c;
  int calls = 0;
  // The listener counts the commander's notifications.
  c.SetListener([&] { ++calls; });
  c.Toggle3D();  // no chart: nothing
  Chart chart;
  c.SetPanel(&chart);
  c.Toggle3D();
  EXPECT_TRUE(static_cast<const Chart&>(chart).View().enabled);
  c.SetTag(3);
  EXPECT_EQ(c.Tag(), 3);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace chart
