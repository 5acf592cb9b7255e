/*
 * Keeps the pocket tree's icons in step with the records' status words and fills the analysis
 * displays for the selected node. HookEvents wires the tree, the detail list, the popup items and
 * the chart events to these members. PocketTreeViewClick is the single path for showing a node: it
 * answers pending parameter edits, stores the node in the shared ShownNode, sets the start key's
 * texts and, for a tree click, hands off to the part, pocket or strategy display, which clears the
 * result series and refills them from the record's streams. Shared state, such as the running
 * calculation and the shown node, comes through the binding b_.
 */
#include "app/pages/result_browser.h"

#include <algorithm>
#include <cmath>

#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/controls/setup_controls.h"
#include "app/controls/tree_icons.h"
#include "app/pages/cnc_page.h"
#include "app/pages/parameters_page.h"
#include "app/pages/rating.h"
#include "app/pages/result_streams.h"
#include "app/pages/result_texts.h"
#include "app/plots/chart_fit.h"
#include "app/plots/motion_drawing.h"
#include "app/pockets/pocket_tree.h"
#include "model/force_sample.h"
#include "model/records.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "simulation/cutting_model.h"

namespace wb {

namespace {

namespace St = OperationStatus;
namespace texts = result_texts;
using texts::NodeKind;

// A failure wins over any stage reached: failed stage n gives kIconFailedStage1 + n − 1 with n
// capped at 3, so a failure at stage 5 shows the third failure icon. Otherwise stage 0 is not
// calculated, and any later stage picks StrategyIcon by strategy row and stage capped at 3.
int OperationIcon(const TOperationData* op) {
  if (!op) return kIconNoRecord;
  if (const std::uint32_t failed = St::FailedStage(op->Status)) {
    return kIconFailedStage1 - 1 + static_cast<int>(std::min<std::uint32_t>(failed, 3));
  }
  const std::uint32_t stage = St::Stage(op->Status);
  if (stage == 0) return kIconNotCalculated;
  // A ConstIndex out of range is clamped to the first or last strategy row.
  const int row = std::clamp(op->ConstIndex, 0, kOperationCount - 1);
  return StrategyIcon(row, static_cast<int>(std::min<std::uint32_t>(stage, 3)));
}

// The icon of a running calculation by the detail chosen.
int RunningIcon(int detail) {
  // Any other value, including one outside the enum, gives the deflection icon.
  switch (static_cast<CalcDetail>(detail)) {
    case CalcDetail::ToolPath:
      return kIconRunningToolPath;
    case CalcDetail::CuttingForce:
      return kIconRunningForce;
    default:
      return kIconRunningDeflection;
  }
}

// A pocket's (or the part's) icon from the weakest stage among its strategies.
int StageIcon(int weakest) { return weakest == 3 ? kIconAllDone : kIconNotCalculated + weakest; }

// The selected image is set too, so the icon stays the same when the node is selected.
void SetIcon(vcl::TreeNode& node, int icon) {
  node.SetImageIndex(icon);
  node.SetSelectedIndex(icon);
}

// Any node below the top level counts as a strategy; a top node is the part when it carries no
// pocket data.
NodeKind KindOf(const vcl::TreeNode& node) {
  if (node.Level() > 0) return NodeKind::kStrategy;
  return PocketTree::PocketOf(node) ? NodeKind::kPocket : NodeKind::kPart;
}

// Whether a node at `stage` has results for the detail (so the texts offer recalculation).
bool Recalculates(int detail, int stage) {
  // Example: a node at stage 2 recalculates cutting force but not deflection.
  switch (static_cast<CalcDetail>(detail)) {
    case CalcDetail::CuttingForce:
      return stage > 1;
    case CalcDetail::Deflection:
      return stage > 2;
    default:
      return stage > 0;
  }
}

// The hourglass for the time of a display, back to the default on every way out.
class HourGlass {
 public:
  // Restoring the cursor in the destructor covers every early return of the display.
  explicit HourGlass(vcl::CursorPort& port) : port_(port) {
    port_.SetCursor(vcl::Cursor::kHourGlass);
  }
  ~HourGlass() { port_.SetCursor(vcl::Cursor::kDefault); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

 private:
  vcl::CursorPort& port_;
};

}  // namespace

// The handlers capture this, so the browser must outlive the controls that fire them.
void ResultBrowser::HookEvents() {
  analysis_.PocketTreeView.OnClick.Add([this](vcl::Component& s) { PocketTreeViewClick(s); });
  analysis_.CalcDetailCombo.OnChange.Add([this](vcl::Component& s) { CalcDetailChange(s); });
  for (vcl::MenuItem* item : {&analysis_.PocketPopupMenuItem1, &analysis_.PocketPopupMenuItem2,
                              &analysis_.PocketPopupMenuItem3, &analysis_.PocketPopupMenuItem4,
                              &analysis_.PocketPopupMenuItem5}) {
    item->OnClick.Add([this](vcl::Component& s) { ExportCNCTrajectory(s); });
  }
  // Only series-style legend texts are replaced; other styles keep the chart's text.
  charts_.ForceChart.OnGetLegendText = [](chart::LegendStyle style, int, std::string& text) {
    if (style == chart::LegendStyle::Series) ForceChartGetLegendText(text);
  };
  charts_.RatingChart.OnGetLegendText = [](chart::LegendStyle style, int, std::string& text) {
    if (style == chart::LegendStyle::Series) RatingChartGetLegendText(text);
  };
  charts_.RatingChart.OnGetAxisLabel = RatingChartGetAxisLabel;
  charts_.Rating.host.OnResize.Add([this](vcl::Component&) {
    FitRatingBands(charts_, charts_.Rating.host.ClientWidth(), charts_.Rating.host.ClientHeight());
  });
}

// ---- Icons and stages --------------------------------------------------------------------

void ResultBrowser::UpdatePocketTreeIcons() {
  vcl::TreeView& tree = analysis_.PocketTreeView;
  const int detail = analysis_.CalcDetailCombo.ItemIndex();
  vcl::TreeNode* partNode = nullptr;
  int lowest = 3;
  for (int i = 0; i < tree.TopCount(); ++i) {
    vcl::TreeNode& top = tree.TopItem(i);
    TPocketData* pocket = PocketTree::PocketOf(top);
    // A top node without pocket data is the part; with several, the last one found gets the icon.
    if (!pocket) {
      partNode = &top;
      continue;
    }
    // A pocket without strategies counts as stage 0; a child without a record keeps its no-record
    // icon but does not lower the stage. Starting at 3 also caps higher stages: strategies at 2
    // and 4 give 2.
    int weakest = top.Count() > 0 ? 3 : 0;
    for (int k = 0; k < top.Count(); ++k) {
      vcl::TreeNode& child = top.Item(k);
      const TOperationData* op = PocketTree::OperationOf(child);
      SetIcon(child, OperationIcon(op));
      if (op) weakest = std::min(weakest, static_cast<int>(St::Stage(op->Status)));
    }
    if (b_.Calculating && pocket == b_.CalculatingPocket) {
      SetIcon(top, RunningIcon(detail));
    } else {
      SetIcon(top, StageIcon(weakest));
    }
    lowest = std::min(lowest, weakest);
  }
  // The part shows the running icon during any calculation; lowest starting at 3 makes a tree
  // without pockets show as all done.
  if (partNode) {
    SetIcon(*partNode, b_.Calculating ? RunningIcon(detail) : StageIcon(lowest));
  }
}

// Takes the highest stage of the pocket's strategies, whereas its icon follows the weakest.
int ResultBrowser::GetPocketStage(const vcl::TreeNode* node) {
  if (!node) return 0;
  int stage = 0;
  for (int k = 0; k < node->Count(); ++k) {
    if (const TOperationData* op = PocketTree::OperationOf(node->Item(k))) {
      stage = std::max(stage, static_cast<int>(St::Stage(op->Status)));
    }
  }
  return stage;
}

// The part's stage is the highest over every pocket node of the tree, since the pockets are top
// nodes beside it rather than its children.
int ResultBrowser::GetNodeStage(const vcl::TreeNode* node) const {
  if (!node) return 0;
  if (node->Level() > 0) {
    const TOperationData* op = PocketTree::OperationOf(*node);
    return op ? static_cast<int>(St::Stage(op->Status)) : 0;
  }
  if (PocketTree::PocketOf(*node)) return GetPocketStage(node);
  int stage = 0;
  const vcl::TreeView& tree = analysis_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    const vcl::TreeNode& top = tree.TopItem(i);
    if (PocketTree::PocketOf(top)) stage = std::max(stage, GetPocketStage(&top));
  }
  return stage;
}

// ---- Showing a node --------------------------------------------------------------------------

void ResultBrowser::PocketTreeViewClick(vcl::Component& sender) {
  if (b_.Calculating) return;
  // Declared before the first return, so every way out restores the cursor.
  const HourGlass cursor(b_.Cursor);
  analysis_.PocketTreeView.SetFocus();
  // Pending parameter changes are answered before another node fills the page.
  b_.Parameters.ParametersPageExit(sender);

  vcl::TreeNode* node = analysis_.PocketTreeView.Selected();
  // A repeated selection stops here whatever the sender, so nothing below is refreshed until the
  // node changes.
  if (node == b_.ShownNode) return;
  b_.ShownNode = node;
  b_.ShownPocket = nullptr;
  if (!node) return;

  SetStartKeyTexts(*node, GetNodeStage(node));
  // Only a tree click refills the displays; another sender reaching here with a new node updates
  // just the start key, the axes and the rating.
  if (&sender == &analysis_.PocketTreeView) {
    if (node->Level() == 0 && PocketTree::PocketOf(*node)) {
      ShowPocketNode(*node);
    } else if (node->Level() == 0) {
      ShowPartNode(*node);
    } else if (node->Level() == 1) {
      ShowStrategyNode(*node);
    } else {
      ShowOnlyGeometryOf(nullptr);
    }
  }
  // Refitted after the shown series change, so both charts keep equal axis scales.
  FitChartAxesEqualScale(charts_.GeometryChart, false);
  FitChartAxesEqualScale(charts_.SynapChart, true);
  ShowRating(charts_, node);
}

// Captions and hints come from kStart by node kind and detail row, a detail outside 1..3 using row
// 0; the deflection row on a node at stage 2 still shows the first caption, as deflection results
// need stage 3.
void ResultBrowser::SetStartKeyTexts(const vcl::TreeNode& node, int stage) {
  const int detail = analysis_.CalcDetailCombo.ItemIndex();
  const int row = detail >= 1 && detail <= 3 ? detail : 0;
  const texts::StartTexts& t = texts::kStart[static_cast<int>(KindOf(node))][row];
  const bool again = Recalculates(row, stage);
  analysis_.StartCalcPocketKey.SetCaption(std::string(again ? t.recalcCaption : t.firstCaption));
  analysis_.StartCalcPocketKey.SetHint(std::string(again ? t.recalcHint : t.firstHint));
}

// Each of the four details gets its first or recalculating caption by the node's stage; the part
// with results for detail 2 gets its own entry there. The popup's first four items take the same
// captions, so item i stands for detail i.
void ResultBrowser::RewriteDetailEntries(const vcl::TreeNode& node, int stage) {
  const NodeKind kind = KindOf(node);
  std::vector<std::string> entries;
  for (int detail = 0; detail < 4; ++detail) {
    const texts::StartTexts& t = texts::kStart[static_cast<int>(kind)][detail];
    const bool again = Recalculates(detail, stage);
    if (again && kind == NodeKind::kPart && detail == 2) {
      entries.emplace_back(texts::kPartForceRecalcEntry);
    } else {
      entries.emplace_back(again ? t.recalcCaption : t.firstCaption);
    }
  }
  // The selection is saved across SetItems so the chosen detail stays chosen.
  const int index = analysis_.CalcDetailCombo.ItemIndex();
  analysis_.CalcDetailCombo.SetItems(entries);
  analysis_.CalcDetailCombo.SetItemIndex(index);
  vcl::MenuItem* items[] = {&analysis_.PocketPopupMenuItem1, &analysis_.PocketPopupMenuItem2,
                            &analysis_.PocketPopupMenuItem3, &analysis_.PocketPopupMenuItem4};
  for (int i = 0; i < 4; ++i) items[i]->SetCaption(entries[static_cast<std::size_t>(i)]);
}

void ResultBrowser::SetCncExport(bool enabled) {
  analysis_.PocketPopupMenuItem5.SetEnabled(enabled);
  analysis_.CNCExportKey.SetEnabled(enabled);
}

void ResultBrowser::ShowOnlyGeometryOf(const chart::Series* series) {
  for (chart::Series* s : charts_.GeometryChart.SeriesList()) s->SetActive(s == series);
}

// pocket is not null here: the caller dispatches only nodes carrying pocket data.
void ResultBrowser::ShowPocketNode(vcl::TreeNode& node) {
  TPocketData* pocket = PocketTree::PocketOf(node);
  RewriteDetailEntries(node, GetNodeStage(&node));
  SetCncExport(false);
  ShowOnlyGeometryOf(pocket->GeometrySeries);
  b_.Parameters.ShowPocketParameters(pocket);
  ClearResultDisplays();
}

// Shows every pocket's geometry at once and titles it with the summed area and volume (area ×
// depth per pocket): one pocket of area 2500 and depth 10 prints 25 and 25. Either sum being 0
// leaves the title empty.
void ResultBrowser::ShowPartNode(vcl::TreeNode& node) {
  RewriteDetailEntries(node, GetNodeStage(&node));
  SetCncExport(false);
  ShowOnlyGeometryOf(nullptr);
  charts_.GeometryChart.Title().lines.clear();
  double area = 0, volume = 0;
  for (int i = 0; i < analysis_.PocketTreeView.TopCount(); ++i) {
    const TPocketData* p = PocketTree::PocketOf(analysis_.PocketTreeView.TopItem(i));
    if (!p) continue;
    if (p->GeometrySeries) p->GeometrySeries->SetActive(true);
    area += p->Area;
    volume += p->Area * p->Depth;
  }
  if (area != 0 && volume != 0) {
    charts_.GeometryChart.Title().lines.push_back(
        text::Format(texts::kPartTotals, area * 0.01, volume * 0.001));
  }
  b_.ParametersControls.ParametersPanel2.SetVisible(false);
  ClearResultDisplays();
}

void ResultBrowser::ShowStrategyNode(vcl::TreeNode& node) {
  RewriteDetailEntries(node, GetNodeStage(&node));
  charts_.ForceChart.BottomAxis().SetAutomatic(true);
  TPocketData* pocket = node.Parent() ? PocketTree::PocketOf(*node.Parent()) : nullptr;
  TOperationData* op = PocketTree::OperationOf(node);
  // Without a parent pocket or a record, export is switched off and the method returns before
  // clearing, so the previous displays stay.
  if (!pocket || !op) {
    SetCncExport(false);
    return;
  }
  SetCncExport(op->MotionStream && op->MotionStream->Size() > 0);
  b_.Parameters.ShowPocketParameters(pocket);
  ShowOnlyGeometryOf(pocket->GeometrySeries);
  ClearResultDisplays();

  DrawMotionStream(op->MotionStream.get(), charts_.PathSeries, nullptr, b_.Epsilon, 0);
  if (charts_.PathSeries) charts_.PathSeries->SetActive(true);
  LoadColorGrid(op->NetworkGridStream.get());
  LoadArrowSeries(op->ContourStream.get());
  LoadSeriesInt(*charts_.EngageLineSeries, op->EngageLineStream.get());
  LoadSeriesInt(*charts_.SpiralSeries1, op->Spiral1Stream.get());
  LoadSeriesInt(*charts_.SpiralSeries2, op->Spiral2Stream.get());
  // LoadSeriesInt never activates its series, so these three are switched on here even for empty
  // streams; the third spiral follows the connecting-visualization check.
  for (chart::Series* s :
       {charts_.EngageLineSeries, charts_.SpiralSeries1, charts_.SpiralSeries2}) {
    s->SetActive(true);
  }
  LoadSeriesInt(*charts_.SpiralSeries3, op->Spiral3Stream.get());
  charts_.SpiralSeries3->SetActive(analysis_.SynapConnectingVisualizationCheck.Checked());
  // The single-precision reader activates its series itself, only when a point was read.
  LoadSeriesSingle(*charts_.PerimeterSeries, op->PerimeterStream.get());
  LoadSeriesSingle(*charts_.NonLinearSeries, op->NonLinearStream.get());
  ShowEmulationPicture(*op);
  LoadForceChart(op);
  charts_.SpectrumWindowShift = op->WindowShift;
  // The spectrogram and its title appear only for a stream longer than 32 bytes; otherwise the
  // cleared series stays hidden.
  if (op->SpectrumGridStream && op->SpectrumGridStream->Size() > static_cast<std::int64_t>(32)) {
    LoadSpectrumGrid(op->SpectrumGridStream.get());
    UpdateFreqChartTitle(*op);
  }
}

// ---- Result displays -------------------------------------------------------------------------

void ResultBrowser::ClearResultDisplays() {
  // Null series are skipped. The path and geometry series are not in the list, so they keep their
  // points.
  for (chart::Series* s : std::initializer_list<chart::Series*>{
           charts_.SynapColorGrid, charts_.ContourSeries, charts_.EngageLineSeries,
           charts_.SpiralSeries1, charts_.SpiralSeries2, charts_.SpiralSeries3,
           charts_.PerimeterSeries, charts_.NonLinearSeries, charts_.ForceSeries,
           charts_.ForceToolLimitSeries, charts_.ForceSpindelLimitSeries, charts_.FreqSeries,
           charts_.RatingSeries1, charts_.RatingSeries2}) {
    if (!s) continue;
    s->SetActive(false);
    s->Clear();
  }
  charts_.EmulationImage.SetVisible(false);
  charts_.ForceChart.Title().lines.clear();
  charts_.FreqChart.Title().lines.clear();
}

// Each loader decodes the stream through a StreamSnapshot; a null stream or a missing target
// series leaves the display untouched.
void ResultBrowser::LoadColorGrid(const ResultStream* stream) {
  if (!stream || !charts_.SynapColorGrid) return;
  const StreamSnapshot plain(*stream);
  ReadColorGridData(plain.Bytes(), *charts_.SynapColorGrid);
}

void ResultBrowser::LoadArrowSeries(const ResultStream* stream) {
  if (!stream || !charts_.ContourSeries) return;
  const StreamSnapshot plain(*stream);
  ReadArrowSeriesData(plain.Bytes(), *charts_.ContourSeries);
}

void ResultBrowser::LoadSeriesInt(chart::XYSeries& series, const ResultStream* stream) {
  if (!stream) return;
  const StreamSnapshot plain(*stream);
  ReadSeriesInt(plain.Bytes(), series);
}

void ResultBrowser::LoadSeriesSingle(chart::XYSeries& series, const ResultStream* stream) {
  if (!stream) return;
  const StreamSnapshot plain(*stream);
  ReadSeriesSingle(plain.Bytes(), series);
}

// A stream shorter than one sample draws nothing; trailing bytes short of a whole sample are
// ignored. Each point is the resultant of Fx and Fy (3 and 4 plot as 5) against its time, and the
// limits are horizontal lines from 0 to the largest time.
void ResultBrowser::LoadForceChart(const TOperationData* op) {
  if (!op || !op->ForceSampleStream ||
      op->ForceSampleStream->Size() < static_cast<std::int64_t>(TForceSample::Size)) {
    return;
  }
  const StreamSnapshot plain(*op->ForceSampleStream);
  const std::span<const std::uint8_t> bytes = plain.Bytes();
  double lastTime = 0, largest = 0;
  charts_.ForceSeries->BeginUpdate();
  charts_.ForceSeries->Reserve(bytes.size() / TForceSample::Size);
  for (std::size_t at = 0; at + TForceSample::Size <= bytes.size(); at += TForceSample::Size) {
    const TForceSample s = DecodeForceSample(bytes, at);
    const double force = std::hypot(static_cast<double>(s.Fx), static_cast<double>(s.Fy));
    charts_.ForceSeries->Add(s.Time, force);
    lastTime = std::max(lastTime, static_cast<double>(s.Time));
    largest = std::max(largest, force);
  }
  charts_.ForceSeries->EndUpdate();
  UpdateForceChartTitle(*op);
  charts_.ForceChart.LeftAxis().SetAutomatic(true);
  charts_.ForceChart.BottomAxis().SetAutomatic(true);
  charts_.ForceSeries->SetActive(true);

  const MachineLimits limits = b_.Parameters.ReadMachineLimits();
  const double toolLimit = ForceLimit(op->Pocket, limits, ForceLimitKind::Tool).Limit;
  const ForceLimitResult spindle = ForceLimit(op->Pocket, limits, ForceLimitKind::Spindel);
  charts_.ForceToolLimitSeries->Add(0, toolLimit);
  charts_.ForceToolLimitSeries->Add(lastTime, toolLimit);
  charts_.ForceSpindelLimitSeries->Add(0, spindle.Limit);
  charts_.ForceSpindelLimitSeries->Add(lastTime, spindle.Limit);
  // The binding limit is always drawn, the other one only where the force reaches it.
  const bool toolBinds = spindle.Governing == ForceLimitKind::Tool;
  const bool spindleBinds = spindle.Governing == ForceLimitKind::Spindel;
  // Example: spindle governing at 800 with a tool limit of 1000 hides the tool line for a peak of
  // 950 and shows both for 1200. If neither kind governs, both stay hidden.
  charts_.ForceToolLimitSeries->SetActive(toolBinds || (spindleBinds && largest >= toolLimit));
  charts_.ForceSpindelLimitSeries->SetActive(spindleBinds ||
                                             (toolBinds && largest >= spindle.Limit));
}

// The palette and smoothing are set before the points arrive. Band base and points per decade pass
// in and out, so they keep their old values when the header cannot be read.
void ResultBrowser::LoadSpectrumGrid(const ResultStream* stream) {
  if (!stream || !charts_.FreqSeries) return;
  const StreamSnapshot plain(*stream);
  charts_.FreqSeries->SetPaletteStyleIndex(b_.SetupControls.SpectrGammaCombo.ItemIndex());
  charts_.FreqSeries->SetSmoothing(b_.SetupControls.SpectrSmoothCheck.Checked());
  std::int32_t base = charts_.SpectrumBandBase, perDecade = charts_.SpectrumPointsPerDecade;
  const bool points = ReadSpectrumGrid(plain.Bytes(), *charts_.FreqSeries, base, perDecade);
  charts_.SpectrumBandBase = base;
  charts_.SpectrumPointsPerDecade = perDecade;
  if (points) charts_.FreqSeries->SetActive(true);
}

// A missing, empty or undecodable picture returns before the image is shown, so it stays hidden as
// ClearResultDisplays left it.
void ResultBrowser::ShowEmulationPicture(const TOperationData& op) {
  if (!op.EmulationImageStream || op.EmulationImageStream->Size() <= 0) return;
  const StreamSnapshot plain(*op.EmulationImageStream);
  const int w = charts_.EmulationPanel.ClientWidth(), h = charts_.EmulationPanel.ClientHeight();
  vcl::Bitmap picture = FittedEmulationPicture(plain.Bytes(), w, h);
  if (picture.width <= 0) return;
  charts_.EmulationImage.SetBounds(0, 0, w, h);
  charts_.EmulationImage.SetPicture(std::move(picture));
  charts_.EmulationImage.SetVisible(true);
}

// The chart passes the series name in text; names other than the three force series are left
// unchanged.
void ResultBrowser::ForceChartGetLegendText(std::string& text) {
  if (text == "ForceSeries") {
    text = texts::kForceLegend;
  } else if (text == "ForceToolLimitSeries") {
    text = texts::kToolLimitLegend;
  } else if (text == "ForceSpindelLimitSeries") {
    text = texts::kSpindelLimitLegend;
  }
}

void ResultBrowser::UpdateForceChartTitle(const TOperationData& op) {
  wb::UpdateForceChartTitle(charts_, op);
}

void ResultBrowser::UpdateFreqChartTitle(const TOperationData& op) {
  wb::UpdateFreqChartTitle(charts_, op);
}

// ---- Detail list and popup menu --------------------------------------------------------------

void ResultBrowser::CalcDetailChange(vcl::Component& sender) {
  PocketTreeViewClick(sender);
  if (&sender == &analysis_.CalcDetailCombo && !b_.Calculating && startCalculation_) {
    startCalculation_(sender);
  }
}

// Item 5 exports the strategy on show; items 1 to 4 pick detail i and start its calculation,
// relying on RewriteDetailEntries giving item i the caption of detail i. Any other sender does
// nothing.
void ResultBrowser::ExportCNCTrajectory(vcl::Component& sender) {
  // A load pumps while it reads: the tree it replaces is no place for a run or an export.
  if (b_.FileBusy && b_.FileBusy()) return;
  if (&sender == &analysis_.PocketPopupMenuItem5) {
    b_.Cnc.ExportTrajectory(nullptr);
    return;
  }
  const vcl::MenuItem* items[] = {&analysis_.PocketPopupMenuItem1, &analysis_.PocketPopupMenuItem2,
                                  &analysis_.PocketPopupMenuItem3, &analysis_.PocketPopupMenuItem4};
  for (int i = 0; i < 4; ++i) {
    if (&sender != items[i]) continue;
    analysis_.CalcDetailCombo.SetItemIndex(i);
    if (!b_.Calculating && startCalculation_) startCalculation_(sender);
    return;
  }
}

}  // namespace wb
