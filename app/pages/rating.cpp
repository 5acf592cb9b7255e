#include "app/pages/rating.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/controls/chart_pages_controls.h"
#include "app/pages/result_texts.h"
#include "app/pockets/pocket_tree.h"
#include "model/records.h"
#include "model/tables.h"
#include "platform/chart/layout.h"
#include "platform/text/format.h"

namespace wb {

namespace texts = result_texts;
namespace St = OperationStatus;

namespace {

// A strategy takes part in the rating when its whole status word, read as a signed number,
// is above 1: failure mark and flags count too, so a failed path (8), a failed emulation
// (0x11) or a path with the emulation's flags (0x41, 0x101, ...) lists the strategy with
// "Нет данных" bars.
bool Listed(const TOperationData* op) {
  return op &&
         static_cast<std::int32_t>(op->Status) > static_cast<std::int32_t>(St::kStageToolPath);
}

// A figure needs its stage reached in the stage bits as well as a whole word above the stage
// before. The whole word alone would show what a failed or stopped stage left behind as a good
// figure: a machining time measured before the samples could not be allocated (0x11), the
// deflection of the one padded window of a run with too few samples (0x1A, with the flags
// 0x5A, 0x9A, 0x11A, ...) and the partial largest deflection of a stopped analysis of a run
// whose feed was lowered (0x102, and 0x142, 0x182, 0x1C2); a word with bit 31 set (only from a
// file) is negative and rates nothing.
bool ReachedStage(const TOperationData* op, std::uint32_t stage) {
  return op && static_cast<std::int32_t>(op->Status) > static_cast<std::int32_t>(stage - 1) &&
         St::Stage(op->Status) >= stage;
}

// The pocket's two bands lie `gap` percent of the plot apart about its middle (6: the upper
// band to 47 %, the lower from 53 %); the upper band's strategy names hang in the gap. The gap
// may grow until each band keeps a fifth of the plot.
constexpr double kBandGap = 6;
constexpr double kWidestBandGap = 60;

void PlaceBands(chart::Axis& v1, chart::Axis& v2, chart::Axis& h1, double gap) {
  v1.SetStartPosition(0);
  v1.SetEndPosition(50 - gap / 2);
  v2.SetStartPosition(50 + gap / 2);
  v2.SetEndPosition(100);
  h1.SetPositionPercent(50 + gap / 2);
}

void ResetBars(chart::BarSeries& bars, chart::Axis* horizontal, chart::Axis* vertical) {
  bars.SetActive(false);
  bars.Clear();
  bars.SetNoDataValue(kNoRating);
  bars.SetBarWidthPercent(96);
  bars.SetHorizAxis(horizontal);
  bars.SetVertAxis(vertical);
}

// A band where no strategy has its figure yet: no bar and no scale, its base at the bottom
// where a "Нет данных" mark stands.
void KeepEmptyBandEmpty(const chart::BarSeries& bars, chart::Axis& vertical) {
  for (std::size_t i = 0; i < bars.Count(); ++i) {
    if (bars.HasData(i)) return;
  }
  vertical.SetMinMax(0, 1);
  vertical.SetLabelsVisible(false);
}

void ShowPocketRating(ChartPagesControls& charts, const vcl::TreeNode& node,
                      const TPocketData& pocket) {
  bool any = false;
  for (int i = 0; i < node.Count(); ++i) any |= Listed(PocketTree::OperationOf(node.Item(i)));
  if (!any) return;

  chart::Chart& c = charts.RatingChart;
  chart::Axis& v1 = c.AddCustomAxisCopy(c.LeftAxis());
  v1.AxisPen().visible = true;
  chart::Axis& v2 = c.AddCustomAxisCopy(c.LeftAxis());
  v2.AxisPen().visible = true;
  chart::Axis& h1 = c.AddCustomAxisCopy(c.BottomAxis());
  PlaceBands(v1, v2, h1, kBandGap);
  chart::Axis& h2 = c.AddCustomAxisCopy(c.BottomAxis());
  h2.SetPositionPercent(0);

  chart::BarSeries& s1 = *charts.RatingSeries1;
  chart::BarSeries& s2 = *charts.RatingSeries2;
  ResetBars(s1, &h1, &v1);
  s1.SetOffsetPercent(50);
  s1.Marks().visible = false;
  ResetBars(s2, &h2, &v2);
  s2.SetOffsetPercent(-50);
  s2.Marks().visible = false;
  for (int i = 0; i < node.Count(); ++i) {
    const TOperationData* op = PocketTree::OperationOf(node.Item(i));
    if (!op) continue;
    const std::string name = GetOperationShortName(op);
    s1.Add(MethodProductivity(op), name);
    s2.Add(MethodAccuracyIndex(op), name);
  }
  KeepEmptyBandEmpty(s1, v1);
  KeepEmptyBandEmpty(s2, v2);
  s1.SetActive(true);
  s2.SetActive(true);
  for (chart::Axis* a : {&v1, &v2, &h1, &h2}) a->SetVisible(true);
  c.Title().lines = {std::string(texts::kPocketRatingHead) + GetMaterialName(&pocket) +
                     std::string(texts::kPocketRatingTail)};
  c.Title().visible = true;
  // The chart's panel has its size from the window's layout even while the page is hidden.
  const vcl::Panel& host = charts.Rating.host;
  if (host.ClientWidth() > 0 && host.ClientHeight() > 0) {
    FitRatingBands(charts, host.ClientWidth(), host.ClientHeight());
  } else {
    FitRatingBands(charts, c.Width(), c.Height());
  }
}

void ShowStrategyRating(ChartPagesControls& charts, const TOperationData& op) {
  chart::Chart& c = charts.RatingChart;
  chart::Axis& v1 = c.AddCustomAxis(false);
  v1.SetStartPosition(1);
  v1.SetEndPosition(100);
  v1.SetVisible(false);
  chart::Axis& v2 = c.AddCustomAxisCopy(v1);
  chart::Axis& h1 = c.AddCustomAxisCopy(c.BottomAxis());
  h1.SetPositionPercent(0);

  for (chart::BarSeries* s : {charts.RatingSeries1, charts.RatingSeries2}) {
    ResetBars(*s, &h1, s == charts.RatingSeries1 ? &v1 : &v2);
    s->SetOffsetPercent(0);
    chart::BarMarks& marks = s->Marks();
    marks.visible = true;
    marks.style = chart::MarkStyle::Value;
    marks.background = chart::Brush{chart::colors::kWhite, false};
    marks.arrowVisible = false;
    marks.arrowLength = -17;
    marks.valueFormat = std::string(texts::kRatingValueFormat);
  }
  const std::string name = GetOperationName(&op);
  charts.RatingSeries1->Add(MethodProductivity(&op), name);
  charts.RatingSeries2->Add(MethodAccuracyIndex(&op));
  KeepEmptyBandEmpty(*charts.RatingSeries1, v1);
  KeepEmptyBandEmpty(*charts.RatingSeries2, v2);
  charts.RatingSeries1->SetActive(true);
  charts.RatingSeries2->SetActive(true);
  h1.SetVisible(true);
  c.Title().lines = {std::string(texts::kStrategyRatingHead) + GetMaterialName(op.Pocket) +
                     std::string(texts::kStrategyRatingMiddle) + name +
                     std::string(texts::kStrategyRatingTail)};
  c.Title().visible = true;
}

}  // namespace

double MethodProductivity(const TOperationData* op) {
  if (!ReachedStage(op, St::kStageEmulation) || !(op->Duration > 0) || !op->Pocket)
    return kNoRating;
  return op->Pocket->Area * op->Pocket->Depth * 0.001 / op->Duration;
}

double MethodAccuracyIndex(const TOperationData* op) {
  if (!ReachedStage(op, St::kStageDeflection) || !(op->MaxDeflection >= 0)) return kNoRating;
  if (op->MaxDeflection == 0) return 10;
  return std::max(0.0, 0.5 - std::log10(op->MaxDeflection));
}

void ShowRating(ChartPagesControls& charts, const vcl::TreeNode* node) {
  if (!node) return;
  chart::Chart& c = charts.RatingChart;
  c.RemoveCustomAxes();
  for (chart::BarSeries* s : {charts.RatingSeries1, charts.RatingSeries2}) {
    s->SetActive(false);
    s->Clear();
  }
  c.Title().visible = false;
  if (node->Level() == 0) {
    if (const TPocketData* pocket = PocketTree::PocketOf(*node))
      ShowPocketRating(charts, *node, *pocket);
  } else if (node->Level() == 1) {
    const TOperationData* op = PocketTree::OperationOf(*node);
    if (Listed(op)) ShowStrategyRating(charts, *op);
  }
}

namespace {

// A stretch of the screen that hangs under the upper band: a name, or the foot of a bar.
struct Hanging {
  double left = 0, right = 0, bottom = 0;
};

// What the upper band hangs into the gap: its names where they are shown, else the front
// edges of its bars' feet on the names' line.
std::vector<Hanging> UnderUpperBand(const chart::ChartLayout& layout, const chart::Chart& c,
                                    const chart::AxisLayout& names, const chart::BarSeries& upper,
                                    const chart::TextMeasurer& measurer) {
  std::vector<Hanging> hanging;
  if (names.axis->LabelsVisible()) {
    for (const chart::AxisLabelBox& box : chart::AxisLabelBoxes(layout, names, measurer)) {
      hanging.push_back({box.x, box.x + box.w, box.y + box.h});
    }
    return hanging;
  }
  for (std::size_t i = 0; i < upper.Count(); ++i) {
    const chart::BarPlace place = chart::PlaceBar(layout, c, upper, i);
    const chart::PointF a = layout.projection.Project(place.left, names.position, 0);
    const chart::PointF b = layout.projection.Project(place.left + place.width, names.position, 0);
    hanging.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  return hanging;
}

// How far what hangs under the upper band reaches down over the lower band's bars, in screen
// pixels (0 when clear of them): each piece against every bar of the lower band that stands
// under any part of it, the bar's 3-D cap included, as tall as the band lets it grow.
double HangingOverlap(const chart::ChartLayout& layout, const chart::Chart& c,
                      const std::vector<Hanging>& hanging, const chart::BarSeries& lower,
                      const chart::AxisLayout& band) {
  const double top = std::min(band.scale.startPixel, band.scale.endPixel);
  const double depth = layout.projection.Enabled() ? layout.depthPixels : 0;
  double overlap = 0;
  for (std::size_t i = 0; i < lower.Count(); ++i) {
    // The screen span and highest point of the bar's cap.
    const chart::BarPlace place = chart::PlaceBar(layout, c, lower, i);
    double capLeft = 1e300, capRight = -1e300, capTop = 1e300;
    for (const double x : {place.left, place.left + place.width}) {
      for (const double z : {0.0, depth}) {
        const chart::PointF corner = layout.projection.Project(x, top, z);
        capLeft = std::min(capLeft, corner.x);
        capRight = std::max(capRight, corner.x);
        capTop = std::min(capTop, corner.y);
      }
    }
    for (const Hanging& h : hanging) {
      if (capRight < h.left || capLeft > h.right) continue;
      overlap = std::max(overlap, h.bottom - capTop);
    }
  }
  return overlap;
}

}  // namespace

void FitRatingBands(ChartPagesControls& charts, int width, int height) {
  chart::Chart& c = charts.RatingChart;
  chart::BarSeries& upper = *charts.RatingSeries1;
  chart::BarSeries& lower = *charts.RatingSeries2;
  // Only the pocket's view has two bands: four axes of its own, the names' axis inside.
  if (c.CustomAxisCount() != 4 || !upper.HorizAxis() || !upper.VertAxis() || !lower.VertAxis() ||
      width <= 0 || height <= 0) {
    return;
  }
  chart::Axis& v1 = *upper.VertAxis();
  chart::Axis& v2 = *lower.VertAxis();
  chart::Axis& h1 = *upper.HorizAxis();
  const chart::TextMeasurer& measurer = chart::DefaultTextMeasurer();
  // A chart too short for the names between the bands shows them under the lower band only,
  // where every strategy has the same place; the gap then keeps the bands apart.
  for (const bool named : {true, false}) {
    h1.SetLabelsVisible(named);
    double gap = kBandGap;
    PlaceBands(v1, v2, h1, gap);
    // The gap moves the names and the band's top together; the 3-D view slants both, so a few
    // rounds settle it.
    for (int round = 0; round < 10; ++round) {
      const chart::ChartLayout layout = chart::ComputeLayout(c, width, height, measurer);
      const chart::AxisLayout* names = layout.Find(h1);
      const chart::AxisLayout* band = layout.Find(v2);
      if (!names || !band || layout.plot.h <= 0) return;
      const double overlap = HangingOverlap(
          layout, c, UnderUpperBand(layout, c, *names, upper, measurer), lower, *band);
      if (overlap <= 0) return;
      if (gap >= kWidestBandGap) break;
      gap = std::min(gap + 100.0 * (overlap + 4) / layout.plot.h, kWidestBandGap);
      PlaceBands(v1, v2, h1, gap);
    }
  }
}

void RatingChartGetLegendText(std::string& text) {
  if (text == "RatingSeries1") {
    text = texts::kProductivityLegend;
  } else if (text == "RatingSeries2") {
    text = texts::kAccuracyLegend;
  } else {
    text = texts::kUnknownLegend;
  }
}

// The chart puts the label of bar i under bar i whichever way the axis runs, so every bar
// keeps its own strategy's name (no reversal for the inverted axis).
void RatingChartGetAxisLabel(const chart::Axis& axis, const chart::Series* series, int valueIndex,
                             std::string& text) {
  if (!axis.Horizontal() || !series || series->Kind() != chart::SeriesKind::Bar) return;
  const auto& bars = static_cast<const chart::BarSeries&>(*series);
  if (valueIndex >= 0 && static_cast<std::size_t>(valueIndex) < bars.Count()) {
    text = bars.Label(static_cast<std::size_t>(valueIndex));
  }
}

void UpdateFreqChartTitle(ChartPagesControls& charts, const TOperationData& op) {
  const chart::Range values = charts.FreqSeries->ValueRange();
  charts.FreqChart.Title().lines = {
      std::string(texts::kFreqTitle),
      text::Format(texts::kFreqTitleDetails, GetOperationName(&op), GetMaterialName(op.Pocket),
                   values.valid ? values.max : 0.0)};
  charts.FreqChart.Title().visible = true;
}

void UpdateForceChartTitle(ChartPagesControls& charts, const TOperationData& op) {
  const double p =
      op.Duration > 0 && op.Pocket ? op.Pocket->Area * op.Pocket->Depth * 0.001 / op.Duration : 0.0;
  charts.ForceChart.Title().lines = {
      text::Format(texts::kForceTitle, GetOperationName(&op), GetMaterialName(op.Pocket), p)};
  charts.ForceChart.Title().visible = true;
}

}  // namespace wb
