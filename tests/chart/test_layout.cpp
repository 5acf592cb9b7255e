// Layout without painting: rectangles, value-to-pixel, labels, legend, 3-D projection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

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

// What the legend says of a series: its title, or what the legend-text event makes of the
// component name; the bare component name never shows.
TEST_F(Layout, LegendNeverShowsAComponentName) {
  chart.GetLegend().visible = true;
  auto& titled = chart.AddNewSeries<PointSeries>("TitledSeries");
  titled.SetTitle("Точки");
  titled.Add(1, 1);
  struct Case {
    const char* what;
    std::function<void(LegendStyle, int, std::string&)> event;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"no event", nullptr, {"", "Точки"}},
      {"event maps the name",
       [](LegendStyle, int, std::string& t) {
         if (t == "Line") t = "Линия";
       },
       {"Линия", "Точки"}},
      {"event leaves the name", [](LegendStyle, int, std::string&) {}, {"", "Точки"}},
  };
  for (const Case& c : cases) {
    chart.OnGetLegendText = c.event;
    const ChartLayout l = Make();
    std::vector<std::string> texts;
    for (const LegendItem& item : l.legendItems) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts) << c.what;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
      EXPECT_EQ(chart.SeriesText(i), c.texts[i]) << c.what;
    }
  }
}

// A colour grid alone in the legend tells its palette; cleared (as at the start of each
// spectrum) it has no scale, and neither its name nor a made-up scale shows.
TEST_F(Layout, EmptyColourGridAloneShowsNoLegendItems) {
  Chart c;
  c.GetLegend().visible = true;
  c.GetLegend().titleLines = {"Прогиб"};
  auto& g = c.AddNewSeries<ColorGridSeries>("FreqGrid");
  g.SetPaletteSteps(4);
  const auto layout = [&c] { return ComputeLayout(c, 400, 300, EstimatingTextMeasurer()); };
  EXPECT_TRUE(layout().legendItems.empty());
  g.SetNumXValues(3);  // cells declared, none set
  g.SetNumZValues(2);
  EXPECT_TRUE(layout().legendItems.empty());
  g.AddXYZ(0, 2, 0);
  g.AddXYZ(1, 6, 1);
  const ChartLayout l = layout();
  EXPECT_EQ(l.legendStyle, LegendStyle::Palette);
  EXPECT_EQ(l.legendItems.size(), 4u);
  g.Clear();
  EXPECT_TRUE(layout().legendItems.empty());
}

// Palette labels print alike: the decimals that show the step with two significant digits
// at most, the UI separator, no "-0".
TEST_F(Layout, PaletteLabelsShareTheDecimalsOfTheStep) {
  struct Case {
    double min, max;
    int steps;
    std::vector<std::string> texts;  // highest first
  };
  const Case cases[] = {
      {0, 8, 4, {"8", "6", "4", "2"}},
      {0, 1, 4, {"1,00", "0,75", "0,50", "0,25"}},
      {-26, 0.7301, 2, {"1", "-13"}},
      {0, 0.0123, 3, {"0,0123", "0,0082", "0,0041"}},
      {-0.9, 0.3, 4, {"0,3", "0,0", "-0,3", "-0,6"}},
      {1000, 2500, 3, {"2500", "2000", "1500"}},
  };
  for (const Case& c : cases) {
    Chart chart;
    chart.GetLegend().visible = true;
    auto& g = chart.AddNewSeries<ColorGridSeries>("Grid");
    g.SetPaletteSteps(c.steps);
    g.AddXYZ(0, c.min, 0);
    g.AddXYZ(1, c.max, 0);
    const ChartLayout l = ComputeLayout(chart, 400, 300, EstimatingTextMeasurer());
    std::vector<std::string> texts;
    for (const LegendItem& item : l.legendItems) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts) << c.min << ".." << c.max;
  }
}

// A palette legend that does not fit is thinned evenly, keeping its first and last
// entries, so that the scale still spans every value; every item stays inside the legend.
TEST_F(Layout, PaletteLegendThinsEvenlyWhenItDoesNotFit) {
  Chart c;
  c.GetLegend().visible = true;
  auto& g = c.AddNewSeries<ColorGridSeries>("Grid");
  g.SetPaletteSteps(32);
  g.AddXYZ(0, 0, 0);
  g.AddXYZ(1, 32, 0);
  for (LegendAlignment side : {LegendAlignment::Right, LegendAlignment::Bottom}) {
    c.GetLegend().alignment = side;
    const ChartLayout l = ComputeLayout(c, 200, 120, EstimatingTextMeasurer());
    const auto& items = l.legendItems;
    ASSERT_GE(items.size(), 2u);
    EXPECT_LT(items.size(), 32u);
    EXPECT_EQ(items.front().text, "32");
    EXPECT_EQ(items.back().text, "1");
    for (std::size_t i = 1; i < items.size(); ++i) {
      const int gap = items[i - 1].index - items[i].index;
      const int even = 31 / static_cast<int>(items.size() - 1);
      EXPECT_GE(gap, even);
      EXPECT_LE(gap, even + 1);
    }
    for (const LegendItem& item : items) {
      EXPECT_GE(item.rect.y, l.legend.y);
      EXPECT_LE(item.rect.Bottom(), l.legend.Bottom());
    }
  }
  // Where all entries fit, all are listed.
  c.GetLegend().alignment = LegendAlignment::Right;
  EXPECT_EQ(ComputeLayout(c, 400, 900, EstimatingTextMeasurer()).legendItems.size(), 32u);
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

// Bars holding the series' no-data value keep their slots but give the value axis no range:
// without one, a series of zeros and no-data values spanned -1e-6 to 0 and drew every
// no-data bar at the band's full height.
TEST_F(Layout, NoDataBarsGiveTheValueAxisNoRange) {
  constexpr double kNone = -1e-6;
  struct Case {
    const char* name;
    std::vector<double> values;
    bool noDataSet;
    bool valid;
    double min, max;
  };
  const Case cases[] = {
      {"all without data", {kNone, kNone, kNone}, true, false, 0, 0},
      {"zero and no data", {0, kNone, 0}, true, true, 0, 0},
      {"figures and no data", {kNone, 2.5, 0.5}, true, true, 0, 2.5},
      {"no value marked as none", {kNone, 2.5}, false, true, kNone, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarSeries bars;
    if (c.noDataSet) bars.SetNoDataValue(kNone);
    for (const double v : c.values) bars.Add(v, "x");
    const SeriesExtent e = bars.Extent();
    EXPECT_TRUE(e.horizontal.valid);
    EXPECT_EQ(e.horizontal.max, static_cast<double>(c.values.size()) - 0.5);
    ASSERT_EQ(e.vertical.valid, c.valid);
    if (c.valid) {
      EXPECT_EQ(e.vertical.min, c.min);
      EXPECT_EQ(e.vertical.max, c.max);
    }
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(bars.HasData(i), !c.noDataSet || c.values[i] != kNone) << i;
    }
  }
}

// Names that would run into each other on one line take more lines in turn, and the axis
// makes room for them; names with room stay on one line.
TEST_F(Layout, CrowdedBarNamesTakeMoreLinesAndTheAxisMakesRoomForThem) {
  struct Case {
    int width;
    bool crowded;
  };
  for (const Case& k : {Case{1600, false}, Case{360, true}}) {
    SCOPED_TRACE(k.width);
    Chart c;
    c.GetLegend().visible = false;
    auto& bars = c.AddNewSeries<BarSeries>("Bars");
    for (const char* name : {"Смещение наружу", "Смещение внутрь", "Нейроcмещение", "Трохоида",
                             "Нейроспираль", "Зиг-Заг"}) {
      bars.Add(1, name);
    }
    const EstimatingTextMeasurer m;
    const ChartLayout l = ComputeLayout(c, k.width, 300, m);
    const AxisLayout& al = *l.Find(c.BottomAxis());
    EXPECT_EQ(al.labelRows > 1, k.crowded);
    EXPECT_EQ(al.labelExtent, al.labelRows * m.LineHeight(c.BottomAxis().LabelFont()));
    const std::vector<AxisLabelBox> boxes = AxisLabelBoxes(l, al, m);
    ASSERT_EQ(boxes.size(), bars.Count());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // Every line stays inside the chart, below the plot.
      EXPECT_GE(boxes[i].y, l.plot.Bottom()) << al.labels[i].text;
      EXPECT_LE(boxes[i].y + boxes[i].h, 300) << al.labels[i].text;
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const AxisLabelBox &a = boxes[i], &b = boxes[j];
        const bool apart =
            a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << al.labels[i].text << " and " << al.labels[j].text;
      }
    }
  }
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

// A custom axis at the right edge labels outwards, in room of its own beside the plot,
// with its title beyond the labels; a second one sharing its span stands outside it.
TEST_F(Layout, CustomAxesAtTheRightEdgeTakeRoomOutsideThePlot) {
  const ChartLayout before = Make();
  Axis& right = chart.AddCustomAxis(false);
  right.SetPositionPercent(100);
  right.Title().caption = "Точность";
  line->SetVertAxis(&right);
  line->Clear();
  line->Add(0, 1000000);
  line->Add(50, 3000000);
  ChartLayout l = Make();
  const AxisLayout* a = l.Find(right);
  ASSERT_TRUE(a->drawn);
  EXPECT_EQ(a->side, AxisSide::Right);
  EXPECT_DOUBLE_EQ(a->position, l.plot.Right());
  EXPECT_GT(a->labelExtent, 0);
  EXPECT_LE(l.plot.Right() + a->TitleGap() + 12, l.chart.Right());
  EXPECT_LT(l.plot.w, before.plot.w);

  Axis& outer = chart.AddCustomAxisCopy(right);
  outer.SetStartPosition(50);  // shares the lower half
  auto& other = chart.AddNewSeries<LineSeries>("Other");
  other.Add(0, 5);
  other.Add(1, 6);
  other.SetVertAxis(&outer);
  l = Make();
  EXPECT_GE(l.Find(outer)->position, l.Find(right)->position + l.Find(right)->TitleGap());
  EXPECT_LE(l.Find(outer)->position + l.Find(outer)->TitleGap(), l.chart.Right());
  // One not sharing the span stands at the edge too.
  outer.SetStartPosition(0);
  outer.SetEndPosition(0.5);
  right.SetStartPosition(1);
  EXPECT_DOUBLE_EQ(Make().Find(outer)->position, Make().plot.Right());
}

TEST_F(Layout, OnlyTheFirstAxisOfADirectionDrawsGridLinesUnlessAsked) {
  Axis& custom = chart.AddCustomAxis(false);
  custom.SetPositionPercent(100);
  line->SetVertAxis(&custom);
  chart.LeftAxis().SetMinMax(0, 1);
  ChartLayout l = Make();
  EXPECT_TRUE(l.Find(chart.LeftAxis())->drawsGrid);
  EXPECT_FALSE(l.Find(custom)->drawsGrid);
  EXPECT_TRUE(l.Find(chart.BottomAxis())->drawsGrid);  // the other direction has its own
  chart.SetGridOfEveryAxis(true);
  EXPECT_TRUE(Make().Find(custom)->drawsGrid);
  chart.SetGridOfEveryAxis(false);
  chart.LeftAxis().SetVisible(false);  // the custom axis is the first one left
  EXPECT_TRUE(Make().Find(custom)->drawsGrid);
}

// An automatic value axis leaves room above the tallest bar (and below the lowest) for
// the bar's mark: a text line, its frame and the arrow.
TEST_F(Layout, ValueAxisLeavesRoomForBarMarks) {
  Chart c;
  auto& bars = c.AddNewSeries<BarSeries>("Bars");
  bars.Add(3);
  bars.Add(10);
  bars.Add(-4);
  const EstimatingTextMeasurer m;
  const int room = bars.Marks().arrowLength + m.LineHeight(bars.Marks().font) + 3;
  const ChartLayout l = ComputeLayout(c, 400, 300, m);
  const AxisScale& v = l.Find(c.LeftAxis())->scale;
  EXPECT_NEAR(v.ToPixel(10) - l.plot.y, room, 1);
  EXPECT_NEAR(l.plot.Bottom() - v.ToPixel(-4), room, 1);
  bars.Marks().visible = false;
  ComputeLayout(c, 400, 300, m);
  EXPECT_EQ(c.LeftAxis().Maximum(), 10);
  EXPECT_EQ(c.LeftAxis().Minimum(), -4);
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
  // The zoom scales the box about its centre; the offset moves the picture.
  c.View().zoom = 200;
  const ChartLayout z = ComputeLayout(c, 500, 400, EstimatingTextMeasurer());
  EXPECT_NEAR(z.plot.w, 2 * l.plot.w, 2);
  EXPECT_NEAR(z.plot.x + z.plot.w / 2.0, l.plot.x + l.plot.w / 2.0, 1);
  c.View().horizOffset = 7;
  const ChartLayout moved = ComputeLayout(c, 500, 400, EstimatingTextMeasurer());
  EXPECT_EQ(moved.plot, z.plot);
  EXPECT_NEAR(moved.projection.Project(z.plot.x, z.plot.y, 0).x, z.plot.x + 7, 1e-9);
}

// Whatever the view, the box's eight corners and every axis label lie inside the chart.
TEST(Projection, TheTurnedBoxAndItsLabelsStayInsideTheChart) {
  struct View {
    double elevation, rotation;
    int depth, zoom;
  };
  const View views[] = {{345, 345, 15, 100}, {320, 325, 60, 100}, {360, 0, 100, 100},
                        {300, 30, 100, 100}, {10, 200, 40, 100},  {330, 90, 25, 60},
                        {270, 0, 15, 100},   {345, 345, 100, 1}};
  for (const View& view : views) {
    Chart c;
    auto& v = c.AddNewSeries<Vector3DSeries>("Path");
    v.AddVector(-120, -40, 0, 250, 90, 35);
    c.GetLegend().visible = false;
    c.View().enabled = true;
    c.View().elevation = view.elevation;
    c.View().rotation = view.rotation;
    c.View().depthPercent = view.depth;
    c.View().zoom = view.zoom;
    c.DepthAxis().SetVisible(true);
    c.BottomAxis().Title().caption = "X, мм";
    const EstimatingTextMeasurer m;
    const ChartLayout l = ComputeLayout(c, 480, 300, m);
    auto inside = [&](const PointF& p) {
      return p.x >= 0 && p.x <= l.chart.Right() && p.y >= 0 && p.y <= l.chart.Bottom();
    };
    const Rect& plot = l.plot;
    for (double x : {double(plot.x), double(plot.Right())}) {
      for (double y : {double(plot.y), double(plot.Bottom())}) {
        for (double z : {0.0, double(l.depthPixels)}) {
          EXPECT_TRUE(inside(l.projection.Project(x, y, z)))
              << view.elevation << "/" << view.rotation << " corner " << x << "," << y << "," << z;
        }
      }
    }
    int labels = 0;
    for (const AxisLayout& al : l.axes) {
      for (const AxisLabel& label : al.labels) {
        const BoxPoint b = l.AlongAxis(al, label.pixel);
        const PointF p = l.projection.Project(b.x, b.y, b.z);
        const double w = m.TextWidth(al.axis->LabelFont(), label.text) + al.LabelGap();
        EXPECT_TRUE(inside({p.x - w, p.y}) || al.side != AxisSide::Left) << label.text;
        EXPECT_TRUE(inside({p.x + w, p.y}) || al.side != AxisSide::Right) << label.text;
        EXPECT_TRUE(inside({p.x, p.y + al.LabelGap() + m.LineHeight(al.axis->LabelFont())}) ||
                    al.side != AxisSide::Bottom)
            << label.text;
        ++labels;
      }
    }
    if (view.zoom < 100) continue;
    EXPECT_GE(labels, 6) << view.elevation << "/" << view.rotation;
    // The fit uses the room: the box is not left small.
    EXPECT_GT(std::max(plot.w, plot.h), 120);
  }
}

}  // namespace
}  // namespace chart
