// The chart editor's model side: what it reads of a chart, and what writing it back changes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/chart/chart.h"
#include "platform/chart/chart_properties.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"

namespace chart {
namespace {

// A small 2-D chart: a titled line, an untitled point series named by the legend event,
// a circle without fill (drawn by its outline) and a colour grid.
struct Sample {
  // The four series are added in a fixed order, so the editor lists the line at index 0, the
  // points at 1, the shape at 2 and the grid at 3. The tests index the series by that order.
  Sample() {
    // Two title lines, which the editor reads back joined by a newline.
    chart.Title().lines = {"Первая", "Вторая"};
    chart.LeftAxis().Title().caption = "Сила, Кгс";
    // A fixed bottom range makes the bottom axis non-automatic, while the left axis stays
    // automatic.
    chart.BottomAxis().SetMinMax(0, 10);
    line = &chart.AddNewSeries<LineSeries>("ForceLine");
    line->SetTitle("Сила");
    line->SetColor(colors::kYellow);
    line->Add(0, 1);
    // The points series gets no title, so its legend text comes only from the event below.
    points = &chart.AddNewSeries<PointSeries>("LimitPoints");
    points->SetColor(colors::kRed);
    shape = &chart.AddNewSeries<ShapeSeries>("Window");
    shape->SetTitle("Окно");
    // With the fill clear, the editor takes the outline colour as the series colour.
    shape->SetFillClear(true);
    shape->SetOutlineColor(colors::kAqua);
    grid = &chart.AddNewSeries<ColorGridSeries>("Grid");
    grid->SetTitle("Сетка");
    // The event finds the points series by its index in the chart's list and overrides its text.
    // Every other series keeps the text it already had.
    chart.OnGetLegendText = [this](LegendStyle, int index, std::string& text) {
      if (&chart.SeriesAt(static_cast<std::size_t>(index)) == points) text = "Граница";
    };
  }
  Chart chart;
  LineSeries* line;
  PointSeries* points;
  ShapeSeries* shape;
  ColorGridSeries* grid;
};

TEST(ChartProperties, ReadsWhatTheUserSeesAndWritingBackChangesNothing) {
  Sample s;
  const ChartProperties p = ReadChartProperties(s.chart);
  EXPECT_EQ(p.title, "Первая\nВторая");
  // Without 3-D data only the left and bottom axes are listed.
  ASSERT_EQ(p.axes.size(), 2u);  // no 3-D data: no depth axis
  EXPECT_EQ(p.axes[0].name, "Левая ось");
  EXPECT_EQ(p.axes[0].title, "Сила, Кгс");
  EXPECT_TRUE(p.axes[0].automatic);
  EXPECT_FALSE(p.axes[1].automatic);
  EXPECT_EQ(p.axes[1].maximum, 10);
  ASSERT_EQ(p.series.size(), 4u);
  EXPECT_EQ(p.series[0].text, "Сила");
  EXPECT_EQ(p.series[1].text, "Граница");       // the legend event's text, not "LimitPoints"
  EXPECT_EQ(p.series[2].color, colors::kAqua);  // the outline of a series without fill
  EXPECT_FALSE(p.series[3].colorEditable);      // a grid's colours come from its palette
  EXPECT_TRUE(p.series[0].colorEditable);

  // Revision counts changes to the chart. Comparing it before and after shows whether Apply wrote
  // anything, and an empty string from Apply means the properties were accepted.
  const std::uint64_t before = s.chart.Revision();
  EXPECT_EQ(ApplyChartProperties(s.chart, p), "");
  EXPECT_EQ(s.chart.Revision(), before);  // no redraw for nothing
}

TEST(ChartProperties, DepthAxisIsOfferedForThreeDimensionalData) {
  Chart c;
  // One 3-D vector series is enough for the depth axis to be listed, as the third axis.
  c.AddNewSeries<Vector3DSeries>("Path").AddVector(0, 0, 0, 1, 1, 1);
  const ChartProperties p = ReadChartProperties(c);
  ASSERT_EQ(p.axes.size(), 3u);
  EXPECT_EQ(p.axes[2].kind, AxisKind::Depth);
  EXPECT_EQ(p.axes[2].name, "Ось глубины");
}

TEST(ChartProperties, EachEditReachesTheChartModel) {
  // Each case names itself for SCOPED_TRACE, edits the properties read from a fresh Sample, then
  // checks the model through the Sample's pointers.
  struct Case {
    const char* what;
    std::function<void(ChartProperties&)> edit;
    std::function<void(Sample&)> check;
  };
  const Case cases[] = {
      {"title", [](ChartProperties& p) { p.title = "Один\r\nДва"; },
       [](Sample& s) {
         EXPECT_EQ(s.chart.Title().lines, (std::vector<std::string>{"Один", "Два"}));
       }},
      {"empty title", [](ChartProperties& p) { p.title.clear(); },
       [](Sample& s) { EXPECT_TRUE(s.chart.Title().lines.empty()); }},
      {"title hidden", [](ChartProperties& p) { p.titleVisible = false; },
       [](Sample& s) { EXPECT_FALSE(std::as_const(s.chart).Title().visible); }},
      {"axis title",
       [](ChartProperties& p) {
         p.axes[1].title = "Время";
         p.axes[1].titleVisible = true;
       },
       [](Sample& s) {
         EXPECT_EQ(std::as_const(s.chart).BottomAxis().Title().caption, "Время");
         EXPECT_TRUE(std::as_const(s.chart).BottomAxis().Title().visible);
       }},
      {"fixed range",
       [](ChartProperties& p) {
         p.axes[0].automatic = false;
         p.axes[0].minimum = -2.5;
         p.axes[0].maximum = 7;
       },
       [](Sample& s) {
         const Axis& a = s.chart.LeftAxis();
         EXPECT_FALSE(a.Automatic());
         EXPECT_EQ(a.Minimum(), -2.5);
         EXPECT_EQ(a.Maximum(), 7);
       }},
      {"automatic again", [](ChartProperties& p) { p.axes[1].automatic = true; },
       [](Sample& s) { EXPECT_TRUE(s.chart.BottomAxis().Automatic()); }},
      {"series hidden", [](ChartProperties& p) { p.series[1].active = false; },
       [](Sample& s) {
         EXPECT_FALSE(s.points->Active());
         EXPECT_TRUE(s.line->Active());
       }},
      {"line colour", [](ChartProperties& p) { p.series[0].color = colors::kLime; },
       [](Sample& s) { EXPECT_EQ(s.line->SeriesColor(), colors::kLime); }},
      {"outline colour", [](ChartProperties& p) { p.series[2].color = colors::kFuchsia; },
       [](Sample& s) { EXPECT_EQ(s.shape->OutlineColor(), colors::kFuchsia); }},
      {"grid colour stays",
       [](ChartProperties& p) {
         // Even with colorEditable forced on, the grid keeps a default-constructed grid's colour.
         // This case therefore changes nothing and is exempt from the revision check below.
         p.series[3].colorEditable = true;  // asked for anyway
         p.series[3].color = colors::kNavy;
       },
       [](Sample& s) { EXPECT_EQ(s.grid->SeriesColor(), ColorGridSeries().SeriesColor()); }},
      {"legend", [](ChartProperties& p) { p.legendVisible = false; },
       [](Sample& s) { EXPECT_FALSE(std::as_const(s.chart).GetLegend().visible); }},
      {"3-D", [](ChartProperties& p) { p.view3D = true; },
       [](Sample& s) { EXPECT_TRUE(std::as_const(s.chart).View().enabled); }},
  };
  // Each case starts from a new Sample, so no edit carries over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sample s;
    // The legend is made visible first, so that the case that hides it is a real change.
    s.chart.GetLegend().visible = true;
    ChartProperties p = ReadChartProperties(s.chart);
    c.edit(p);
    const std::uint64_t before = s.chart.Revision();
    EXPECT_EQ(ApplyChartProperties(s.chart, p), "");
    c.check(s);
    // Every case but the grid one must raise the revision, which shows Apply wrote its change.
    if (std::string(c.what) != "grid colour stays") {
      EXPECT_GT(s.chart.Revision(), before);
    }
  }
}

// A fixed range the axis cannot take is refused whole: nothing of the other edits is
// written either.
TEST(ChartProperties, UnusableFixedRangeIsRefusedAndNothingChanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each pair is refused: equal ends, reversed ends, a NaN end and infinite ends.
  const std::pair<double, double> ranges[] = {{5, 5}, {7, 3}, {nan, 1}, {0, inf}, {-inf, 0}};
  for (const auto& [lo, hi] : ranges) {
    SCOPED_TRACE(std::to_string(lo) + " .. " + std::to_string(hi));
    Sample s;
    ChartProperties p = ReadChartProperties(s.chart);
    // Valid edits ride along with the bad range, to show the refusal covers the whole set.
    p.title = "Новый";
    p.series[0].active = false;
    p.axes[0].automatic = false;
    p.axes[0].minimum = lo;
    p.axes[0].maximum = hi;
    const std::uint64_t before = s.chart.Revision();
    // CheckChartProperties validates without a chart, and Apply returns the same message.
    EXPECT_EQ(CheckChartProperties(p),
              "Ошибка!\nМинимум оси «Левая ось» должен быть меньше ее максимума.");
    EXPECT_EQ(ApplyChartProperties(s.chart, p), CheckChartProperties(p));
    EXPECT_EQ(s.chart.Revision(), before);
    // Neither the range, the title nor the deactivation reached the chart.
    EXPECT_TRUE(s.chart.LeftAxis().Automatic());
    EXPECT_TRUE(s.line->Active());
  }
}

// The editor may stay open while the chart's series change (a run pumps messages): values
// of a series that has gone are passed over, and never land on another series.
TEST(ChartProperties, SeriesGoneMeanwhileArePassedOver) {
  Sample s;
  ChartProperties p = ReadChartProperties(s.chart);
  p.series[1].active = false;
  p.series[1].color = colors::kBlue;
  // After the points series is freed and a newcomer is added, a different series may stand where
  // index 1 was.
  Series* const gone[] = {s.points};
  s.chart.FreeSeries(gone);
  auto& newcomer = s.chart.AddNewSeries<PointSeries>("Newcomer");
  newcomer.SetColor(colors::kWhite);
  // The edits read for the freed series must not be applied to the newcomer, which keeps its
  // active state and its white colour. The line at index 0 stays active as well.
  EXPECT_EQ(ApplyChartProperties(s.chart, p), "");
  EXPECT_TRUE(newcomer.Active());
  EXPECT_EQ(newcomer.SeriesColor(), colors::kWhite);
  EXPECT_TRUE(s.line->Active());
}

}  // namespace
}  // namespace chart
