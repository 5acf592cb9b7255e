// The dark and the black-and-white chart schemes, and the colour form 0xBBGGRR.

#include <gtest/gtest.h>

#include "app/plots/chart_colors.h"
#include "app/plots/chart_schemes.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/xy_series.h"

namespace wb {
namespace {

using chart::Color;

// The loop checks both round trips, through BgrFromColor and through TagFromColor/ColorFromTag,
// for black, white and two mixed values, so neither path may lose or reorder a channel.
TEST(ChartColors, RedIsInTheLowByte) {
  EXPECT_EQ(ColorFromBgr(bgr::Color{0x0000FF}), chart::colors::kRed);
  EXPECT_EQ(ColorFromBgr(bgr::Color{0xFF0000}), chart::colors::kBlue);
  EXPECT_EQ(ColorFromBgr(bgr::Color{0x00FFFF}), chart::colors::kYellow);
  EXPECT_EQ(ColorFromBgr(bgr::Color{0x008000}), chart::colors::kGreen);
  // 0x7F123456 has low bytes 56, 34, 12, which are red, green and blue, so the RGB form is
  // 0x563412 and the top byte 0x7F is dropped.
  EXPECT_EQ(ColorFromBgr(bgr::Color{0x7F123456}), Color::Rgb(0x563412));  // high byte ignored
  for (std::uint32_t v : {0x000000u, 0x123456u, 0xFFFFFFu, 0x0080FFu}) {
    EXPECT_EQ(BgrFromColor(ColorFromBgr(bgr::Color{v})), bgr::Color{v});
    EXPECT_EQ(ColorFromTag(TagFromColor(ColorFromBgr(bgr::Color{v}))), ColorFromBgr(bgr::Color{v}));
  }
}

// Before styling, the chart gets a tag, an enabled view, a fixed left range, an axis caption, a
// visible legend, a title and visible right and depth axes, so each expectation shows
// SetDarkChartStyle overwrote a value rather than found a default.
TEST(ChartSchemes, DarkStyle) {
  chart::Chart chart;
  chart.SetTag(1);
  chart.View().enabled = true;
  chart.LeftAxis().SetMinMax(0, 5);
  chart.LeftAxis().Title().caption = "x";
  chart.GetLegend().visible = true;
  chart.Title().lines = {"old"};
  chart.RightAxis().SetVisible(true);
  chart.DepthAxis().SetVisible(true);
  SetDarkChartStyle(chart);

  EXPECT_EQ(chart.Tag(), kDarkScheme);
  EXPECT_FALSE(chart.View().enabled);
  EXPECT_EQ(chart.Background(), chart::colors::kBlack);
  EXPECT_FALSE(chart.GetLegend().visible);
  EXPECT_FALSE(chart.FrameVisible());
  EXPECT_FALSE(chart.WallsVisible());
  // Margins come out as left 1 and top 0 whatever they were before.
  EXPECT_EQ(chart.GetMargins().left, 1);
  EXPECT_EQ(chart.GetMargins().top, 0);
  EXPECT_TRUE(chart.AllowZoom());
  EXPECT_TRUE(chart.AllowPanHorizontal() && chart.AllowPanVertical());
  const chart::Chart& c = chart;
  // The left and bottom axes are styled alike; the fixed range 0..5 set above must be automatic
  // again afterwards.
  for (const chart::Axis* axis : {&c.LeftAxis(), &c.BottomAxis()}) {
    EXPECT_TRUE(axis->Automatic());
    EXPECT_TRUE(axis->Visible());
    EXPECT_EQ(axis->AxisPen().color, chart::colors::kYellow);
    EXPECT_EQ(axis->AxisPen().width, 1);
    EXPECT_FALSE(axis->GridPen().visible);
    EXPECT_EQ(axis->LabelFont().color, chart::colors::kYellow);
    EXPECT_EQ(axis->Ticks().length, 2);
    EXPECT_FALSE(axis->MinorTicks().visible);
    EXPECT_FALSE(axis->InnerTicks().visible);
    EXPECT_FALSE(axis->Title().visible);
    EXPECT_TRUE(axis->Title().caption.empty());
    EXPECT_TRUE(axis->Title().font.bold);
  }
  // The right and depth axes shown before styling end up hidden.
  EXPECT_FALSE(c.RightAxis().Visible());
  EXPECT_FALSE(c.TopAxis().Visible());
  EXPECT_FALSE(c.DepthAxis().Visible());
  // The depth axis is hidden but still gets the yellow pen, so it is coloured even when not shown.
  EXPECT_EQ(c.DepthAxis().AxisPen().color, chart::colors::kYellow);
  EXPECT_FALSE(c.Title().visible);
  EXPECT_TRUE(c.Title().lines.empty());
  EXPECT_EQ(c.Title().font.size, 10);  // Round(1.2 × 8)
  EXPECT_EQ(c.Title().font.color, chart::colors::kYellow);
}

// BlackWhiteGrey maps each colour to one grey; bgr::kGreen gives silver while 0x00FF00 gives
// black, so two greens may map apart, and yellow also goes to black; on failure the colour is
// printed in hex.
TEST(ChartSchemes, GreyTable) {
  struct Case {
    bgr::Color color;
    bgr::Color grey;
  };
  const Case cases[] = {{bgr::kRed, bgr::kDarkGray}, {bgr::kGreen, bgr::kSilver},
                        {bgr::kBlue, bgr::kGray},    {bgr::kWhite, bgr::kGray},
                        {bgr::kYellow, bgr::kBlack}, {bgr::Color{0x00FF00}, bgr::kBlack}};
  for (const Case& c : cases) {
    EXPECT_EQ(BgrFromColor(BlackWhiteGrey(ColorFromBgr(c.color))), c.grey)
        << std::hex << c.color.Value();
  }
}

// A chart with series of every colour rule, their colours remembered in their tags.
class SchemeSwitch : public ::testing::Test {
 protected:
  // The dark style hides the legend, so it is turned on again; series colours are remembered
  // before any switch so a later return to dark can restore them; `other` is neither styled nor
  // remembered and serves as a chart that must stay untouched.
  void SetUp() override {
    SetDarkChartStyle(chart);
    chart.GetLegend().visible = true;
    red = &chart.AddNewSeries<chart::LineSeries>("Red");
    red->SetColor(ColorFromBgr(bgr::kRed));
    green = &chart.AddNewSeries<chart::BarSeries>("Green");
    green->SetColor(ColorFromBgr(bgr::kGreen));
    white = &chart.AddNewSeries<chart::PointSeries>("White");
    white->SetColor(ColorFromBgr(bgr::kWhite));
    outline = &chart.AddNewSeries<chart::ShapeSeries>("Outline");
    outline->SetFillClear(true);
    // The shape has a clear fill, so its colour rule works on the outline colour.
    outline->SetOutlineColor(ColorFromBgr(bgr::kBlue));
    hidden = &chart.AddNewSeries<chart::LineSeries>("NotInLegend");
    hidden->SetColor(ColorFromBgr(bgr::kRed));
    // Same red as `red`, but kept out of the legend, so it takes a different grey in black and
    // white.
    hidden->SetShowInLegend(false);
    for (chart::Series* s : chart.SeriesList()) RememberSeriesColor(*s);
    other.GetLegend().visible = true;
    otherSeries = &other.AddNewSeries<chart::LineSeries>("Other");
    otherSeries->SetColor(ColorFromBgr(bgr::kRed));
  }

  // `other` is a second chart with its own red series, used to show that switching one chart
  // leaves the other as it was.
  chart::Chart chart, other;
  chart::LineSeries* red;
  chart::BarSeries* green;
  chart::PointSeries* white;
  chart::ShapeSeries* outline;
  chart::LineSeries* hidden;
  chart::LineSeries* otherSeries;
};

// Each series' grey follows the grey table; the outline series is judged by its outline, and the
// series outside the legend becomes black although it is red like `red`.
TEST_F(SchemeSwitch, BlackWhiteGivesGreysAndOnlyTouchesTheChartPassed) {
  SetChartBlackWhite(chart, true);
  EXPECT_EQ(chart.Tag(), kBlackWhiteScheme);
  EXPECT_EQ(chart.Background(), chart::colors::kWhite);
  EXPECT_EQ(BgrFromColor(red->SeriesColor()), bgr::kDarkGray);
  EXPECT_EQ(BgrFromColor(green->SeriesColor()), bgr::kSilver);
  EXPECT_EQ(BgrFromColor(white->SeriesColor()), bgr::kGray);
  EXPECT_EQ(BgrFromColor(outline->OutlineColor()), bgr::kGray);
  EXPECT_EQ(outline->SeriesColor(), chart::colors::kWhite);  // the empty fill keeps its colour
  EXPECT_EQ(BgrFromColor(hidden->SeriesColor()), bgr::kBlack);
  const chart::Chart& c = chart;
  EXPECT_EQ(c.LeftAxis().AxisPen().color, chart::colors::kBlack);
  EXPECT_EQ(c.BottomAxis().LabelFont().color, chart::colors::kBlack);
  EXPECT_EQ(c.LeftAxis().GridPen().color, chart::colors::kBlack);
  EXPECT_EQ(c.Title().font.color, chart::colors::kBlack);
  // The untouched chart keeps tag 0 and its red series.
  EXPECT_EQ(other.Tag(), 0);
  EXPECT_EQ(BgrFromColor(otherSeries->SeriesColor()), bgr::kRed);
}

// With the legend hidden, every series becomes black: filled series by their series colour, the
// outline-only shape by its outline colour.
TEST_F(SchemeSwitch, HiddenLegendMakesEverySeriesBlack) {
  chart.GetLegend().visible = false;
  SetChartBlackWhite(chart, true);
  for (const chart::Series* s : chart.SeriesList()) {
    EXPECT_EQ(s->HasFill() ? s->SeriesColor() : s->OutlineColor(), chart::colors::kBlack)
        << s->Name();
  }
}

// `red` is set to 0x123456 while in black and white; returning to dark still gives red, so the
// restore reads the remembered colour, not the current one.
TEST_F(SchemeSwitch, DarkRestoresTheRememberedColoursExactly) {
  SetChartBlackWhite(chart, true);
  red->SetColor(chart::Color::Rgb(0x123456));  // changed meanwhile
  SetChartBlackWhite(chart, false);
  EXPECT_EQ(chart.Tag(), kDarkScheme);
  EXPECT_EQ(chart.Background(), chart::colors::kBlack);
  EXPECT_EQ(BgrFromColor(red->SeriesColor()), bgr::kRed);
  EXPECT_EQ(BgrFromColor(green->SeriesColor()), bgr::kGreen);
  EXPECT_EQ(BgrFromColor(white->SeriesColor()), bgr::kWhite);
  EXPECT_EQ(BgrFromColor(outline->OutlineColor()), bgr::kBlue);
  EXPECT_EQ(BgrFromColor(hidden->SeriesColor()), bgr::kRed);
  const chart::Chart& c = chart;
  EXPECT_EQ(c.LeftAxis().AxisPen().color, chart::colors::kYellow);
  // The grid pen, black in black and white, goes back to grey.
  EXPECT_EQ(c.LeftAxis().GridPen().color, chart::colors::kGray);
}

// An axis copied before the switch is recoloured both ways, so the schemes reach custom axes as
// well as the standard ones.
TEST_F(SchemeSwitch, CustomAxesFollowTheScheme) {
  chart::Axis& custom = chart.AddCustomAxisCopy(chart.LeftAxis());
  SetChartBlackWhite(chart, true);
  // The cast to const reads the axis through the same read-only accessors the other tests use.
  EXPECT_EQ(static_cast<const chart::Axis&>(custom).AxisPen().color, chart::colors::kBlack);
  SetChartBlackWhite(chart, false);
  EXPECT_EQ(static_cast<const chart::Axis&>(custom).Ticks().color, chart::colors::kYellow);
}

}  // namespace
}  // namespace wb
