/*
 * Applies the dark and black-and-white looks to a chart. SetDarkChartStyle sets a chart up for the
 * screen; SetChartBlackWhite then switches between the schemes, recolouring every axis and series.
 * The black-and-white side derives greys from each series' current colour. The dark side takes
 * each series' colour back from its tag, so RememberSeriesColor, or a tag set when the series is
 * created, must come before the first switch.
 */
#include "app/plots/chart_schemes.h"

#include <cmath>

#include "app/plots/chart_colors.h"

namespace wb {
namespace {

using chart::Axis;
using chart::Color;

const Color kYellow = ColorFromBgr(bgr::kYellow);
const Color kBlack = ColorFromBgr(bgr::kBlack);
const Color kWhite = ColorFromBgr(bgr::kWhite);
const Color kGrey = ColorFromBgr(bgr::kGray);

// Axis line, grid, labels and ticks of the dark scheme.
void DarkAxisLook(Axis& axis) {
  chart::Pen& line = axis.AxisPen();
  line.color = kYellow;
  line.width = 1;
  line.visible = true;
  axis.GridPen().visible = false;
  axis.LabelFont().color = kYellow;
  chart::AxisTicks& ticks = axis.Ticks();
  ticks.length = 2;
  ticks.color = kYellow;
  ticks.visible = true;
  axis.InnerTicks().visible = false;
  axis.MinorTicks().visible = false;
}

// Resets the axis to automatic and hides its title with an empty caption. The title is still
// styled, so showing it later gives bold yellow text.
void DarkAxis(Axis& axis) {
  axis.SetAutomatic(true);
  DarkAxisLook(axis);
  chart::AxisTitle& title = axis.Title();
  title.visible = false;
  title.caption.clear();
  title.font.bold = true;
  title.font.color = kYellow;
  axis.SetVisible(true);
}

void SchemeAxisColors(Axis& axis, Color ink, Color grid) {
  axis.AxisPen().color = ink;
  axis.LabelFont().color = ink;
  axis.Ticks().color = ink;
  axis.MinorTicks().color = ink;
  axis.Title().font.color = ink;
  axis.GridPen().color = grid;
}

// A series without fill shows its colour in its outline, so that is the colour read and written.
Color CurrentColor(const chart::Series& s) {
  return s.HasFill() ? s.SeriesColor() : s.OutlineColor();
}

void SetCurrentColor(chart::Series& s, Color c) {
  if (s.HasFill()) {
    s.SetColor(c);
  } else {
    s.SetOutlineColor(c);
  }
}

}  // namespace

Color BlackWhiteGrey(Color current) {
  // Compares the packed 0xBBGGRR values, so only exact matches of the named colours get a grey.
  switch (BgrFromColor(current).Value()) {
    case bgr::kRed.Value():
      return ColorFromBgr(bgr::kDarkGray);
    case bgr::kGreen.Value():
      return ColorFromBgr(bgr::kSilver);
    case bgr::kBlue.Value():
    case bgr::kWhite.Value():
      return kGrey;
    default:
      return kBlack;
  }
}

void RememberSeriesColor(chart::Series& series) {
  series.SetTag(TagFromColor(CurrentColor(series)));
}

void SetDarkChartStyle(chart::Chart& chart) {
  chart.SetTag(kDarkScheme);
  chart.SetBevelWidth(0);
  chart.View().enabled = false;
  chart::Margins& margins = chart.GetMargins();
  margins = {1, 0, 1, 1};
  DarkAxis(chart.LeftAxis());
  DarkAxis(chart.BottomAxis());
  chart.RightAxis().SetVisible(false);
  chart.TopAxis().SetVisible(false);
  // The depth axes get the same look but stay hidden.
  for (Axis* axis : {&chart.DepthAxis(), &chart.DepthTopAxis()}) {
    DarkAxisLook(*axis);
    axis->SetVisible(false);
  }
  chart.SetFrameVisible(false);
  chart::ChartTitle& title = chart.Title();
  title.lines.clear();
  title.font.color = kYellow;
  title.font.bold = true;
  // The title is 1.2 times the label size, rounded: labels of 10 give 12, and labels of 8 give 10.
  title.font.size = static_cast<int>(std::nearbyint(1.2 * chart.BottomAxis().LabelFont().size));
  title.visible = false;
  chart.GetLegend().visible = false;
  chart.SetBackground(kBlack);
  chart.SetWallsVisible(false);
  chart.SetAllowZoom(true);
  chart.SetAllowPanning(true, true);
  chart.SetVisible(true);
}

void SetChartBlackWhite(chart::Chart& chart, bool blackWhite) {
  chart.SetTag(blackWhite ? kBlackWhiteScheme : kDarkScheme);
  chart.SetBackground(blackWhite ? kWhite : kBlack);
  const Color ink = blackWhite ? kBlack : kYellow;
  const Color grid = blackWhite ? kBlack : kGrey;
  for (Axis* axis :
       {&chart.LeftAxis(), &chart.BottomAxis(), &chart.DepthAxis(), &chart.DepthTopAxis()}) {
    SchemeAxisColors(*axis, ink, grid);
  }
  for (std::size_t i = 0; i < chart.CustomAxisCount(); ++i) {
    SchemeAxisColors(chart.CustomAxis(i), ink, grid);
  }
  chart.Title().font.color = ink;
  // Only series that the legend lists, while it is shown, take a grey from their current colour;
  // every other series is drawn black.
  const bool legendShown = chart.GetLegend().visible;
  for (chart::Series* s : chart.SeriesList()) {
    if (!blackWhite) {
      // Back in the dark scheme, each series takes the colour held in its tag.
      SetCurrentColor(*s, ColorFromTag(s->Tag()));
    } else if (legendShown && chart.ListsInLegend(*s)) {
      SetCurrentColor(*s, BlackWhiteGrey(CurrentColor(*s)));
    } else {
      SetCurrentColor(*s, kBlack);
    }
  }
}

}  // namespace wb
