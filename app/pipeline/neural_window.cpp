/*
 * Generates a neural tool path for one operation in the window, either by running a NeuralPlanner
 * or by taking a plan made ahead in the background. InputOf builds the planner's input from the
 * setup, the pocket's 3D contour and free memory. Mirror is the observer that forwards the
 * planner's reports to the window's charts, pages, progress bar and clips. GenerateNeuralToolPath
 * tries TakePlanned first and runs its own planner only when no completed plan can be used;
 * analysisFrom_ records whose analysis the window holds and is passed to each Take. PlanAhead
 * starts the background plans.
 */
#include "app/pipeline/neural_window.h"

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/plots/chart_fit.h"
#include "app/services/window_engine_observer.h"
#include "app/window/window_clips.h"
#include "model/result_stream.h"
#include "neural/neural_path_texts.h"
#include "neural/neural_planner.h"
#include "neural/neural_result_streams.h"

namespace wb {
namespace {

// The contour is copied only when the pocket's geometry is a 3D vector series; otherwise it stays
// empty. The wave switch is cleared when its check is disabled, and available memory is physical
// plus page file when the system reports it.
NeuralInput InputOf(const NeuralWindowBinding& b, std::int32_t code, const TPocketData& pocket) {
  NeuralInput in = NeuralInputOf(b.ReadSetup());
  in.Code = code;
  in.Pocket = pocket;
  if (const auto* series = dynamic_cast<const chart::Vector3DSeries*>(pocket.GeometrySeries)) {
    for (const chart::Segment3D& g : series->Segments()) {
      in.Contour.push_back({g.x0, g.y0, g.z0, g.x1, g.y1, g.z1});
    }
  }
  // The page offers the wave only with a spiral strategy and its spirals shown or a clip.
  in.Switches.ShowWaveExpansion =
      in.Switches.ShowWaveExpansion && b.Analysis.SynapWaveExpansionVisualizationCheck.Enabled();
  if (const auto memory = b.Ports.memory.SystemMemory()) {
    in.MemoryAvailable = static_cast<double>(memory->availablePhysical + memory->availablePageFile);
  }
  return in;
}

void CopyPoints(chart::XYSeries& s, const NeuralSeriesData& d) {
  s.Clear();
  s.Reserve(d.Points.size());
  for (const ChartPoint& p : d.Points) s.Add(p.X, p.Y);
}

void CopyArrows(chart::ArrowSeries& s, const NeuralSeriesData& d) {
  s.Clear();
  for (const ChartArrow& a : d.Arrows) s.AddArrow(a.X0, a.Y0, a.X1, a.Y1);
}

// Values are read in x-major order, so with NumZ = 3 the value at index 4 goes to x = 1, z = 1. A
// short Values array leaves the rest empty, and a failed resize leaves the grid cleared.
void CopyGrid(chart::ColorGridSeries& s, const NeuralGridData& g) {
  // One change for the chart, not one per cell.
  s.BeginUpdate();
  s.Clear();
  if (s.SetNumXValues(g.NumX) && s.SetNumZValues(g.NumZ)) {
    std::size_t i = 0;
    for (int x = 0; x < g.NumX; ++x) {
      for (int z = 0; z < g.NumZ && i < g.Values.size(); ++z, ++i) {
        s.AddXYZ(x, static_cast<double>(g.Values[i]), z);
      }
    }
  }
  s.EndUpdate();
}

}  // namespace

// The planner's reports shown in the window: pump, Stop, progress, log and boxes are the
// window's; the network series, the title and the pages follow the planner's charts.
class NeuralWindow::Mirror : public NeuralObserver {
 public:
  // host_ and window_ are built from the binding's ports; canvas may be null, which turns clips
  // off.
  Mirror(const NeuralWindowBinding& b, PipelineCanvas* canvas)
      : b_(b),
        host_{b.Ports.files, b.Ports.boxes, b.Ports.pump, b.Services, b.Log},
        canvas_(canvas),
        window_(b.Services, b.Log, b.Ports.boxes, b.Ports.pump, b.Calculating) {}
  ~Mirror() override { CloseClip(); }

  bool Pump() override { return window_.Pump(); }
  void Progress(long long position, long long max) override { window_.Progress(position, max); }
  void Log(std::string_view line) override { window_.Log(line); }
  void ErrorBox(std::string_view text) override { window_.ErrorBox(text); }
  void InfoBox(std::string_view text) override { window_.InfoBox(text); }

  // Every series is switched off and all but ExtremumSeries2c are cleared. The page shown before
  // is remembered so ShowFinalCharts can return to it, and reset_ lets ShowFinalCharts republish
  // the series.
  void ChartsReset(const NeuralCharts& charts) override {
    b_.Charts.SynapChart.Title().lines.clear();
    for (chart::Chart* c : {&b_.Charts.PerimeterChart, &b_.Charts.NonLinearChart}) {
      c->Title().visible = false;
      for (chart::Axis* a : {&c->LeftAxis(), &c->BottomAxis()}) a->Title().visible = false;
    }
    for (int s = 0; s < kNeuralSeriesCount; ++s) {
      chart::Series* series = SeriesOf(static_cast<NeuralSeries>(s));
      series->SetActive(false);
      if (static_cast<NeuralSeries>(s) != NeuralSeries::ExtremumSeries2c) series->Clear();
    }
    b_.Charts.SynapColorGrid->Clear();
    (void)charts;
    reset_ = true;
    shownPage_ = b_.Analysis.PageControl2.ActivePage();
    b_.Analysis.PageControl2.SetActivePage(&b_.Charts.SynapPage);
    b_.Charts.PageControl3.SetActivePage(&b_.Charts.SynapChartPage);
    b_.PageControl3Change(&b_.Charts.PageControl3);
  }

  void TitleChanged(const NeuralCharts& charts) override {
    b_.Charts.SynapChart.Title().lines = {charts.Title};
  }

  // The grid is matched by its enum value; the others by their series type in this order, the
  // first match winning.
  void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
    const NeuralSeriesData& d = charts[which];
    chart::Series* s = SeriesOf(which);
    if (which == NeuralSeries::SynapColorGrid) {
      CopyGrid(*b_.Charts.SynapColorGrid, charts.Grid);
    } else if (auto* arrows = dynamic_cast<chart::ArrowSeries*>(s)) {
      CopyArrows(*arrows, d);
    } else if (auto* shape = dynamic_cast<chart::ShapeSeries*>(s)) {
      shape->SetCorners(d.Shape.X0, d.Shape.Y0, d.Shape.X1, d.Shape.Y1);
    } else if (auto* points = dynamic_cast<chart::XYSeries*>(s)) {
      CopyPoints(*points, d);
    }
    s->SetActive(d.Active);
  }

  void FitNetworkAxes() override { FitChartAxesEqualScale(b_.Charts.SynapChart, true); }
  // The solver enables the bar; it is shown too, since a path stage before may have hidden it.
  void ProgressEnabled(bool enabled) override {
    b_.Analysis.ProgressBar.SetPosition(0);
    b_.Analysis.ProgressBar.SetEnabled(enabled);
    if (enabled) b_.Analysis.ProgressBar.SetVisible(true);
  }
  void ProgressShown(bool shown) override {
    b_.Analysis.ProgressBar.SetPosition(0);
    b_.Analysis.ProgressBar.SetVisible(shown);
  }
  void NonLinearChartShown() override { ShowTitles(b_.Charts.NonLinearChart); }
  void PerimeterChartShown(double bottomMin, double bottomMax) override {
    chart::Chart& c = b_.Charts.PerimeterChart;
    c.LeftAxis().SetAutomatic(true);
    c.BottomAxis().SetMinMax(bottomMin, bottomMax);
    ShowTitles(c);
  }
  // The change handler runs only when the page actually switches.
  void PageShown(Page page) override {
    vcl::TabSheet* sheet =
        page == Page::Network ? &b_.Charts.SynapChartPage : &b_.Charts.PerimeterPage;
    if (b_.Charts.PageControl3.ActivePage() == sheet) return;
    b_.Charts.PageControl3.SetActivePage(sheet);
    b_.PageControl3Change(&b_.Charts.PageControl3);
  }

  // Clips of the network chart, through the window's painter (none without one). The Setup
  // page's options are read as each clip opens; the planner reads AnimationCheck at its start.
  bool OpenClip(std::string_view dialogTitle) override {
    // An earlier clip is closed first; an unknown dialog title or a missing painter opens nothing
    // and returns false.
    CloseClip();
    const std::optional<ClipKind> kind = ClipKindOfTitle(dialogTitle);
    PipelineCanvas* const canvas = canvas_;
    if (!kind || canvas == nullptr) return false;
    const AnimationSetup setup = AnimationSetupOf(b_.Setup);
    picture_ = canvas->PictureOf(b_.Charts.SynapChart);
    ClipSubject subject;
    subject.Layout =
        NetworkFrameLayoutOf(b_.Charts.SynapChart, canvas->LayoutOf(b_.Charts.SynapChart),
                             *b_.Charts.SynapColorGrid, GetAnimationAreaType(setup));
    subject.Pictures = {picture_.get()};
    clip_ = OpenAviClip(*kind, GetAnimationPixelFormat(setup), std::move(subject), Host());
    return clip_.Enabled;
  }
  void ClipFrame() override {
    if (clip_.Enabled) WriteClipFrame(clip_, Host());
  }
  void CloseClip() override {
    CloseAviClip(clip_);
    picture_.reset();
  }

  // The page PageControl2 showed when the planner started.
  vcl::TabSheet* ShownPage() const { return shownPage_; }
  // The run got as far as clearing the charts.
  bool WasReset() const { return reset_; }

 private:
  static void ShowTitles(chart::Chart& c) {
    c.Title().visible = true;
    for (chart::Axis* a : {&c.LeftAxis(), &c.BottomAxis()}) a->Title().visible = true;
  }

  // A value outside the switch falls back to the colour grid.
  chart::Series* SeriesOf(NeuralSeries s) const {
    switch (s) {
      case NeuralSeries::SynapColorGrid:
        return b_.Charts.SynapColorGrid;
      case NeuralSeries::ContourSeries:
        return b_.Charts.ContourSeries;
      case NeuralSeries::ExtremumSeries0a:
        return b_.Charts.ExtremumSeries0a;
      case NeuralSeries::ExtremumSeries0b:
        return b_.Charts.ExtremumSeries0b;
      case NeuralSeries::ExtremumSeries1:
        return b_.Charts.ExtremumSeries1;
      case NeuralSeries::ExtremumSeries2a:
        return b_.Charts.ExtremumSeries2a;
      case NeuralSeries::ExtremumSeries2b:
        return b_.Charts.ExtremumSeries2b;
      case NeuralSeries::ExtremumSeries2c:
        return b_.Charts.ExtremumSeries2c;
      case NeuralSeries::EngageLineSeries:
        return b_.Charts.EngageLineSeries;
      case NeuralSeries::SpiralSeries1:
        return b_.Charts.SpiralSeries1;
      case NeuralSeries::SpiralSeries2:
        return b_.Charts.SpiralSeries2;
      case NeuralSeries::SpiralSeries3:
        return b_.Charts.SpiralSeries3;
      case NeuralSeries::NonLinearSeries:
        return b_.Charts.NonLinearSeries;
      case NeuralSeries::PerimeterSeries:
        return b_.Charts.PerimeterSeries;
    }
    return b_.Charts.SynapColorGrid;
  }

  const ClipHost& Host() const { return host_; }

  const NeuralWindowBinding& b_;
  ClipHost host_;
  PipelineCanvas* canvas_;  // the window's painter; null without one
  WindowEngineObserver window_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> picture_;
  vcl::TabSheet* shownPage_ = nullptr;
  bool reset_ = false;
};

NeuralWindow::NeuralWindow(NeuralWindowBinding binding, std::chrono::milliseconds replayIdle)
    : b_(std::move(binding)), replayIdle_(replayIdle) {
  // The plans made ahead pause with the window.
  pauseHandler_ = b_.Analysis.PauseKey.OnClick.Add(
      [this](vcl::Component&) { ahead_.SetPaused(b_.Analysis.PauseKey.Down()); });
}

// The pause handler is removed before the background plans stop, so a late click cannot reach
// them.
NeuralWindow::~NeuralWindow() {
  b_.Analysis.PauseKey.OnClick.Remove(pauseHandler_);
  ahead_.Stop();
}

// A pocketless operation stops at once. A taken plan's result is returned as it is; otherwise the
// window's own planner runs, and the analysis is marked as the window's own before it starts.
StageResult NeuralWindow::GenerateNeuralToolPath(TOperationData& operation,
                                                 PipelineCanvas* canvas) {
  if (operation.Pocket == nullptr) return StageResult::Stopped;
  Mirror mirror(b_, canvas);
  const NeuralInput input = InputOf(b_, operation.Code, *operation.Pocket);
  StageResult result = StageResult::Stopped;
  if (TakePlanned(operation, input, mirror, result)) return result;
  NeuralPlanner planner(input, analysis_, mirror);
  analysisFrom_ = kAnalysisOfOwnRun;
  result = planner.Generate(operation);
  ShowFinalCharts(mirror, planner.Charts(), result);
  return result;
}

// Returns true when the plan decided the result. A replay cut short by a stop ends the plan as
// stopped; a replay of an unfinished plan returns false, so the caller runs its own planner after
// the replayed reports.
bool NeuralWindow::TakePlanned(TOperationData& operation, const NeuralInput& input, Mirror& mirror,
                               StageResult& result) {
  const std::shared_ptr<NeuralPlanAhead::Plan> plan =
      ahead_.Take(operation.Pocket, input, analysisFrom_);
  if (!plan) return false;
  ++plansTaken_;
  if (!plan->Reports.Replay(mirror, replayIdle_)) {
    EndStoppedPlan(*plan, operation, mirror);
    result = StageResult::Stopped;
    return true;
  }
  if (!plan->Completed) return false;
  CopyPlannerResults(*plan->Operation, operation);
  analysis_ = std::move(plan->Analysis);
  analysisFrom_ = plan->Id;
  result = plan->Result;
  ShowFinalCharts(mirror, plan->Charts, result);
  return true;
}

// What the stopped plan left is judged by the chart title at the stop: "storing" means the motions
// were written, "done" means the network streams were too. Results are copied only from a
// completed plan, all of them after "done" and otherwise just a non-empty motion stream.
void NeuralWindow::EndStoppedPlan(NeuralPlanAhead::Plan& plan, TOperationData& operation,
                                  Mirror& mirror) {
  const NeuralCharts& charts = plan.Reports.StoppedCharts();
  // The planner writes the motions before it titles the chart "storing" and the network
  // streams before "done"; a stop at those pumps leaves them in the operation.
  const bool motions =
      charts.Title == path_text::kTitleStoring || charts.Title == path_text::kTitleDone;
  const bool streams = charts.Title == path_text::kTitleDone;
  // The planner has gone past this pump; it is stopped, and its operation is read once it
  // has returned. Without one to read, the window does not wait for it to leave.
  if (motions) {
    ahead_.Stop();
  } else {
    ahead_.Leave();
  }
  if (motions && plan.Completed) {
    if (streams) {
      CopyPlannerResults(*plan.Operation, operation);
    } else if (const ResultStream* written = plan.Operation->MotionStream.get();
               written && written->Size() > 0) {
      operation.MotionStream->Write(written->PlainCopy());
    }
  }
  // The analysis the window holds is no plan's now; the run clears it on a stop anyway.
  analysisFrom_ = kAnalysisOfOwnRun;
  ShowFinalCharts(mirror, charts, StageResult::Stopped);
}

// Series are republished only when the charts were reset in this run; on Done the page shown
// before the planner returns.
void NeuralWindow::ShowFinalCharts(Mirror& mirror, const NeuralCharts& charts, StageResult result) {
  // The pages keep what the run left, including series filled after their last report.
  for (int s = 0; mirror.WasReset() && s < kNeuralSeriesCount; ++s) {
    mirror.SeriesChanged(static_cast<NeuralSeries>(s), charts);
  }
  if (result == StageResult::Done && mirror.ShownPage() != nullptr) {
    b_.Analysis.PageControl2.SetActivePage(mirror.ShownPage());
    b_.PageControl2Change(&b_.Analysis.StartCalcPocketKey);
  }
}

// If any request would record a clip, the list is emptied and the background is started with no
// requests. The pause state is copied before Start so plans begin paused with the window.
void NeuralWindow::PlanAhead(const std::vector<NeuralPathDue>& due) {
  std::vector<NeuralPlanAhead::Request> requests;
  for (const NeuralPathDue& d : due) {
    NeuralInput input = InputOf(b_, d.Code, d.Record);
    if (input.Switches.RecordClip) {
      requests.clear();
      break;
    }
    requests.push_back({d.Pocket, std::move(input)});
  }
  ahead_.SetPaused(b_.Analysis.PauseKey.Down());
  ahead_.Start(std::move(requests));
}

}  // namespace wb
