// Layout without painting: rectangles, value-to-pixel, labels, legend, 3-D projection.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/bar_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/layout.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"
#include "platform/text/format.h"
#include "platform/text/ui_locale.h"

namespace chart {
namespace {

class Layout : public ::testing::Test {
 protected:
  Layout() : comma(',') {
    line = &chart.AddNewSeries<LineSeries>("Line");
    line->Add(0, 10);
    line->Add(50, 30);
  }
  ChartLayout Make(int w = 600, int h = 300) {
    return ComputeLayout(chart, w, h, EstimatingTextMeasurer());
  }

  text::ScopedDecimalSeparator comma;
  Chart chart;
  LineSeries* line;
};

TEST_F(Layout, ValueToPixelRunsLeftToRightAndUpAndReversesWhenInverted) {
  ChartLayout l = Make();
  const Rect plot = l.plot;
  EXPECT_FALSE(plot.Empty());
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.BottomAxis(), 0), plot.x);
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.BottomAxis(), 50), plot.Right());
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.LeftAxis(), 10), plot.Bottom());
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.LeftAxis(), 30), plot.y);
  EXPECT_EQ(chart.BottomAxis().Minimum(), 0);  // the automatic range is stored in the axis
  EXPECT_EQ(chart.BottomAxis().Maximum(), 50);
  chart.BottomAxis().SetInverted(true);
  chart.LeftAxis().SetInverted(true);
  l = Make();
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.BottomAxis(), 0), l.plot.Right());
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.LeftAxis(), 10), l.plot.y);
}

TEST_F(Layout, HiddenAxesStillMapValues) {
  chart.BottomAxis().SetVisible(false);
  chart.LeftAxis().SetVisible(false);
  const ChartLayout l = Make();
  const AxisLayout* bottom = l.Find(chart.BottomAxis());
  ASSERT_NE(bottom, nullptr);
  EXPECT_FALSE(bottom->drawn);
  EXPECT_TRUE(bottom->labels.empty());
  EXPECT_DOUBLE_EQ(l.ValueToPixel(chart.BottomAxis(), 25), l.plot.x + l.plot.w / 2.0);
  EXPECT_NE(l.Find(chart.RightAxis()), nullptr);
  EXPECT_NE(l.Find(chart.DepthTopAxis()), nullptr);
}

TEST_F(Layout, ManualRangesAndInactiveSeriesDoNotMoveTheAxes) {
  auto& far = chart.AddNewSeries<LineSeries>("Far");
  far.Add(1000, 1000);
  far.SetActive(false);
  chart.LeftAxis().SetMinMax(-5, 5);
  Make();
  EXPECT_EQ(chart.BottomAxis().Maximum(), 50);
  EXPECT_EQ(chart.LeftAxis().Minimum(), -5);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 5);
}

TEST_F(Layout, TitleAndLegendRectanglesAreEmptyWhenHidden) {
  chart.Title().lines = {"Заголовок", "вторая строка"};
  chart.Title().visible = false;
  chart.GetLegend().visible = false;
  ChartLayout l = Make();
  EXPECT_EQ(l.title, Rect{});
  EXPECT_EQ(l.legend, Rect{});
  const Rect wide = l.plot;
  chart.Title().visible = true;
  chart.GetLegend().visible = true;
  l = Make();
  EXPECT_FALSE(l.title.Empty());
  EXPECT_FALSE(l.legend.Empty());
  EXPECT_LE(l.title.Bottom(), l.plot.y);
  EXPECT_LE(l.plot.Right(), l.legend.x);
  EXPECT_LT(l.plot.w, wide.w);
  // A title without text takes no room.
  chart.Title().lines = {""};
  EXPECT_TRUE(Make().title.Empty());
}

TEST_F(Layout, LegendListsSeriesAndRunsItsTextEvent) {
  chart.GetLegend().visible = true;
  auto& off = chart.AddNewSeries<PointSeries>("Off");
  off.SetActive(false);
  chart.OnGetLegendText = [](LegendStyle style, int index, std::string& text) {
    EXPECT_EQ(style, LegendStyle::Series);
    text = text + "#" + std::to_string(index);
  };
  ChartLayout l = Make();
  ASSERT_EQ(l.legendItems.size(), 1u);
  EXPECT_EQ(l.legendItems[0].text, "Line#0");
  chart.GetLegend().checkBoxes = true;
  chart.GetLegend().alignment = LegendAlignment::Bottom;
  l = Make();
  ASSERT_EQ(l.legendItems.size(), 2u);
  EXPECT_EQ(l.legendItems[1].text, "Off#1");
  EXPECT_FALSE(l.legendItems[1].checked);
  EXPECT_FALSE(l.legendItems[1].checkBox.Empty());
  EXPECT_GE(l.legend.y, l.plot.Bottom());
}

TEST_F(Layout, SingleColourGridShowsItsPaletteInTheLegend) {
  Chart c;
  c.GetLegend().visible = true;
  auto& g = c.AddNewSeries<ColorGridSeries>("Grid");
  g.SetPaletteSteps(4);
  g.AddXYZ(0, 0, 0);
  g.AddXYZ(1, 8, 0);
  const ChartLayout l = ComputeLayout(c, 400, 300, EstimatingTextMeasurer());
  EXPECT_EQ(l.legendStyle, LegendStyle::Palette);
  ASSERT_EQ(l.legendItems.size(), 4u);
  EXPECT_EQ(l.legendItems[0].text, "8");  // highest first
  EXPECT_EQ(l.legendItems[3].text, "2");
  // Cells reach half a cell past the first and last centres.
  EXPECT_DOUBLE_EQ(c.BottomAxis().Minimum(), -0.5);
  EXPECT_DOUBLE_EQ(c.LeftAxis().Maximum(), 0.5);
}

// A legend taller (or, at the bottom, wider) than the room it has shows the items that
// fit, each inside the legend's rectangle, so that nothing is drawn or clicked beyond it.
TEST_F(Layout, LegendKeepsOnlyTheItemsThatFit) {
  Chart c;
  c.GetLegend().visible = true;
  auto& g = c.AddNewSeries<ColorGridSeries>("Grid");
  g.SetPaletteSteps(32);
  g.AddXYZ(0, 0, 0);
  g.AddXYZ(1, 32, 0);
  for (LegendAlignment side : {LegendAlignment::Right, LegendAlignment::Bottom}) {
    c.GetLegend().alignment = side;
    const ChartLayout l = ComputeLayout(c, 200, 120, EstimatingTextMeasurer());
    ASSERT_FALSE(l.legendItems.empty());
    EXPECT_LT(l.legendItems.size(), 32u);
    EXPECT_EQ(l.legendItems[0].text, "32");  // the first items stay
    for (const LegendItem& item : l.legendItems) {
      EXPECT_GE(item.rect.y, l.legend.y);
      EXPECT_LE(item.rect.Bottom(), l.legend.Bottom());
    }
  }
}

TEST_F(Layout, AutomaticLabelsTakeRoundStepsInTheLabelFormat) {
  chart.BottomAxis().SetLabelFormat("0.0");
  line->Clear();
  line->Add(0.3, 0);
  line->Add(9.7, 1);
  const ChartLayout l = Make();
  const auto& labels = l.Find(chart.BottomAxis())->labels;
  ASSERT_GE(labels.size(), 3u);
  const double step = labels[1].value - labels[0].value;
  EXPECT_TRUE(step == 1 || step == 2 || step == 5) << step;
  EXPECT_GE(labels.front().value, 0.3);
  EXPECT_LE(labels.back().value, 9.7);
  EXPECT_EQ(labels[0].text, text::FormatFloat("0.0", labels[0].value));
  EXPECT_NE(labels[0].text.find(','), std::string::npos);
}

TEST_F(Layout, NextLabelEventEndsAtTheMaximumAfterAThousandOrWhenStuck) {
  int calls = 0;
  double increment = 10;
  chart.OnGetNextAxisLabel = [&](const Axis& axis, int, double& v, bool& stop) {
    ++calls;
    if (&axis != &chart.BottomAxis()) return;  // declined: automatic labels
    v += increment;
    stop = false;
  };
  ChartLayout l = Make();
  auto labels = l.Find(chart.BottomAxis())->labels;
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0].value, 10);
  EXPECT_EQ(labels[4].value, 50);
  EXPECT_FALSE(l.Find(chart.LeftAxis())->labels.empty());

  increment = 0.001;  // 50 000 labels asked for: a thousand given
  labels = Make().Find(chart.BottomAxis())->labels;
  EXPECT_EQ(labels.size(), 1000u);
  increment = 0;  // never advances
  calls = 0;
  labels = Make().Find(chart.BottomAxis())->labels;
  EXPECT_TRUE(labels.empty());
  EXPECT_LT(calls, 100);
}

TEST_F(Layout, PointLabelsOfBarsRunTheAxisLabelEvent) {
  Chart c;
  auto& bars = c.AddNewSeries<BarSeries>("Bars");
  bars.Add(1, "Зиг");
  bars.Add(2, "Зигзаг");
  bars.Add(3, "Петля");
  c.OnGetAxisLabel = [&](const Axis& axis, const Series* s, int i, std::string& text) {
    if (&axis == &c.BottomAxis() && s == &bars) text = bars.Label(bars.Count() - 1 - i);
  };
  const ChartLayout l = ComputeLayout(c, 400, 300, EstimatingTextMeasurer());
  const auto& labels = l.Find(c.BottomAxis())->labels;
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "Петля");
  EXPECT_EQ(labels[2].text, "Зиг");
  EXPECT_EQ(labels[1].value, 1);
  // The value axis keeps value labels.
  EXPECT_FALSE(l.Find(c.LeftAxis())->labels.empty());
  EXPECT_EQ(c.LeftAxis().Minimum(), 0);  // bars stand on zero
}

// Bar series of one chart stand side by side in each slot; the offset shifts a bar by a
// share of its own width, so +50 % and -50 % put a pair back on the slot's centre.
TEST_F(Layout, BarSeriesShareTheirSlotSideBySide) {
  Chart c;
  c.GetLegend().visible = false;
  auto& first = c.AddNewSeries<BarSeries>("First");
  auto& second = c.AddNewSeries<BarSeries>("Second");
  for (BarSeries* s : {&first, &second}) {
    s->SetBarWidthPercent(96);
    s->Add(1);
    s->Add(2);
  }
  const ChartLayout l = ComputeLayout(c, 400, 300, EstimatingTextMeasurer());
  const AxisScale& h = l.Find(c.BottomAxis())->scale;
  const double slot = h.ToPixel(1) - h.ToPixel(0);
  auto place = [&](const BarSeries& s, std::size_t i) { return PlaceBar(l, c, s, i); };
  const BarPlace a = place(first, 1), b = place(second, 1);
  EXPECT_NEAR(a.width, slot * 0.96 / 2, 1e-9);
  EXPECT_NEAR(b.width, a.width, 1e-9);
  EXPECT_NEAR(a.left + a.width, b.left, 1e-9);  // side by side, not on top of each other
  EXPECT_NEAR((a.left + b.left + b.width) / 2, h.ToPixel(1), 1e-9);

  first.SetOffsetPercent(50);
  second.SetOffsetPercent(-50);
  EXPECT_NEAR(place(first, 0).left + place(first, 0).width / 2, h.ToPixel(0), 1e-9);
  EXPECT_NEAR(place(second, 0).left + place(second, 0).width / 2, h.ToPixel(0), 1e-9);

  // An inactive series leaves the whole slot to the other; so does a bar series that
  // does not share.
  first.SetOffsetPercent(0);
  second.SetOffsetPercent(0);
  second.SetActive(false);
  EXPECT_NEAR(place(first, 0).width, slot * 0.96, 1e-9);
  second.SetActive(true);
  second.SetMultiBar(MultiBar::None);
  EXPECT_NEAR(place(first, 0).width, slot * 0.96, 1e-9);
  EXPECT_NEAR(place(second, 0).left + place(second, 0).width / 2, h.ToPixel(0), 1e-9);
}

TEST_F(Layout, CustomAxesTakeTheirShareOfThePlot) {
  Axis& v1 = chart.AddCustomAxisCopy(chart.LeftAxis());
  v1.SetStartPosition(0);
  v1.SetEndPosition(47);
  Axis& h1 = chart.AddCustomAxisCopy(chart.BottomAxis());
  h1.SetPositionPercent(53);
  line->SetVertAxis(&v1);
  line->SetHorizAxis(&h1);
  const ChartLayout l = Make();
  const AxisLayout* a = l.Find(v1);
  EXPECT_DOUBLE_EQ(a->scale.endPixel, l.plot.y);  // the top value at the top
  EXPECT_DOUBLE_EQ(a->scale.startPixel, l.plot.y + l.plot.h * 0.47);
  EXPECT_DOUBLE_EQ(l.Find(h1)->position, l.plot.Bottom() - l.plot.h * 0.53);
  EXPECT_EQ(v1.Minimum(), 10);
  EXPECT_EQ(chart.LeftAxis().Minimum(), 0);  // nothing left on the left axis
}

TEST_F(Layout, DegenerateSizesAndRangesStayBounded) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{5, 3000}}) {
    const ChartLayout l = Make(w, h);
    EXPECT_GE(l.plot.w, 0);
    EXPECT_GE(l.plot.h, 0);
  }
  line->Add(-1e308, -1e308);
  line->Add(1e308, 1e308);
  const ChartLayout l = Make();
  EXPECT_TRUE(l.Find(chart.BottomAxis())->labels.empty());  // a span beyond a double
  chart.LeftAxis().SetMinMax(std::nan(""), 1);
  EXPECT_TRUE(Make().Find(chart.LeftAxis())->labels.empty());
  chart.BottomAxis().SetMinMax(1e-300, 2e-300);
  EXPECT_LE(Make().Find(chart.BottomAxis())->labels.size(), 1000u);
}

// A segment along X projected in the view.
double ProjectedLength(Chart& c, double* dy) {
  const ChartLayout l = ComputeLayout(c, 500, 400, EstimatingTextMeasurer());
  const AxisScale& h = l.Find(c.BottomAxis())->scale;
  const AxisScale& v = l.Find(c.LeftAxis())->scale;
  const AxisScale& d = l.Find(c.DepthAxis())->scale;
  const PointF a = l.Map(h, v, d, 0, 0, 0), b = l.Map(h, v, d, 100, 0, 0);
  if (dy) *dy = b.y - a.y;
  return std::hypot(b.x - a.x, b.y - a.y);
}

TEST(Projection, ResetViewDrawsXHorizontallyAndRotationTurnsIt) {
  Chart c;
  auto& v = c.AddNewSeries<Vector3DSeries>("V");
  v.AddVector(0, 0, 0, 100, 0, 0);
  v.AddVector(0, 50, -20, 100, 50, 20);
  View3D& view = c.View();
  view.enabled = true;
  view.elevation = 360;
  view.rotation = 0;
  view.tilt = 0;
  view.perspective = 15;
  view.zoom = 100;
  view.horizOffset = view.vertOffset = 0;
  double dy = 1;
  const double flat = ProjectedLength(c, &dy);
  EXPECT_NEAR(dy, 0, 1e-9);
  EXPECT_GT(flat, 100);
  c.View().rotation = 90;
  EXPECT_LT(ProjectedLength(c, nullptr), 0.1 * flat);
  c.View().rotation = 180;
  EXPECT_GT(ProjectedLength(c, nullptr), 0.8 * flat);
}

TEST(Projection, FrontFaceSeenFaceOnIsThePlot) {
  Chart c;
  c.View().enabled = true;
  c.View().elevation = 360;
  c.View().rotation = 0;
  const ChartLayout l = ComputeLayout(c, 500, 400, EstimatingTextMeasurer());
  const PointF p = l.projection.Project(l.plot.x, l.plot.y, 0);
  EXPECT_NEAR(p.x, l.plot.x, 1e-9);
  EXPECT_NEAR(p.y, l.plot.y, 1e-9);
  const PointF back = l.projection.Project(l.plot.x, l.plot.y, l.depthPixels);
  EXPECT_GT(back.x, l.plot.x);  // farther away: drawn nearer the centre
  c.View().horizOffset = 7;
  c.View().zoom = 200;
  const ChartLayout z = ComputeLayout(c, 500, 400, EstimatingTextMeasurer());
  const double cx = z.plot.x + z.plot.w / 2.0;
  EXPECT_NEAR(z.projection.Project(z.plot.Right(), z.plot.y, 0).x, cx + z.plot.w + 7, 1e-9);
}

}  // namespace
}  // namespace chart
