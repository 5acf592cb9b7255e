#include "app/pages/rating.h"

#include <cmath>

#include "app/controls/chart_pages_controls.h"
#include "app/pages/result_texts.h"
#include "app/pockets/pocket_tree.h"
#include "model/records.h"
#include "model/tables.h"
#include "platform/text/format.h"

namespace wb {

namespace texts = result_texts;
namespace St = OperationStatus;

namespace {

// Stage bits only: a failed later stage leaves the earlier results standing, no more.
bool ReachedStage(const TOperationData* op, std::uint32_t stage) {
  return op && St::Stage(op->Status) >= stage;
}

void ResetBars(chart::BarSeries& bars, chart::Axis* horizontal, chart::Axis* vertical) {
  bars.SetActive(false);
  bars.Clear();
  bars.SetBarWidthPercent(96);
  bars.SetHorizAxis(horizontal);
  bars.SetVertAxis(vertical);
}

void ShowPocketRating(ChartPagesControls& charts, const vcl::TreeNode& node,
                      const TPocketData& pocket) {
  bool any = false;
  for (int i = 0; i < node.Count(); ++i)
    any |= ReachedStage(PocketTree::OperationOf(node.Item(i)), 2);
  if (!any) return;

  chart::Chart& c = charts.RatingChart;
  chart::Axis& v1 = c.AddCustomAxisCopy(c.LeftAxis());
  v1.SetStartPosition(0);
  v1.SetEndPosition(47);
  v1.AxisPen().visible = true;
  chart::Axis& v2 = c.AddCustomAxisCopy(c.LeftAxis());
  v2.SetStartPosition(53);
  v2.SetEndPosition(100);
  v2.AxisPen().visible = true;
  chart::Axis& h1 = c.AddCustomAxisCopy(c.BottomAxis());
  h1.SetPositionPercent(53);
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
  s1.SetActive(true);
  s2.SetActive(true);
  for (chart::Axis* a : {&v1, &v2, &h1, &h2}) a->SetVisible(true);
  c.Title().lines = {std::string(texts::kPocketRatingHead) + GetMaterialName(&pocket) +
                     std::string(texts::kPocketRatingTail)};
  c.Title().visible = true;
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
  if (!ReachedStage(op, 2) || !(op->Duration > 0) || !op->Pocket) return kNoRating;
  return op->Pocket->Area * op->Pocket->Depth * 0.001 / op->Duration;
}

double MethodAccuracyIndex(const TOperationData* op) {
  if (!ReachedStage(op, 3) || !(op->MaxDeflection >= 0)) return kNoRating;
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
    if (ReachedStage(op, 2)) ShowStrategyRating(charts, *op);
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
