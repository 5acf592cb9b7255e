#include "app/pipeline/neural_window.h"

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/plots/chart_fit.h"
#include "app/services/window_engine_observer.h"
#include "app/window/form1.h"
#include "app/window/settings_binding.h"
#include "app/window/window_clips.h"
#include "neural/neural_planner.h"

namespace wb {
namespace {

NeuralInput InputOf(const TForm1& f, const TOperationData& op) {
  NeuralInput in = NeuralInputOf(ReadSetupSnapshot(f, f.Epsilon));
  in.Code = op.Code;
  in.Pocket = *op.Pocket;
  if (const auto* series = dynamic_cast<const chart::Vector3DSeries*>(op.Pocket->GeometrySeries)) {
    for (const chart::Segment3D& g : series->Segments()) {
      in.Contour.push_back({g.x0, g.y0, g.z0, g.x1, g.y1, g.z1});
    }
  }
  // The page offers the wave only with a spiral strategy and its spirals shown or a clip.
  in.Switches.ShowWaveExpansion =
      in.Switches.ShowWaveExpansion && f.SynapWaveExpansionVisualizationCheck.Enabled();
  if (const auto memory = f.Ports().memory.SystemMemory()) {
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
  Mirror(TForm1& f, const ClipHost& host, PipelineCanvas* canvas)
      : f_(f),
        host_(host),
        canvas_(canvas),
        window_(host.Services, host.Log, host.Boxes, host.Pump, f.Calculating) {}
  ~Mirror() override { CloseClip(); }

  bool Pump() override { return window_.Pump(); }
  void Progress(long long position, long long max) override { window_.Progress(position, max); }
  void Log(std::string_view line) override { window_.Log(line); }
  void ErrorBox(std::string_view text) override { window_.ErrorBox(text); }
  void InfoBox(std::string_view text) override { window_.InfoBox(text); }

  void ChartsReset(const NeuralCharts& charts) override {
    f_.SynapChart.Title().lines.clear();
    for (chart::Chart* c : {&f_.PerimeterChart, &f_.NonLinearChart}) {
      c->Title().visible = false;
      for (chart::Axis* a : {&c->LeftAxis(), &c->BottomAxis()}) a->Title().visible = false;
    }
    for (int s = 0; s < kNeuralSeriesCount; ++s) {
      chart::Series* series = SeriesOf(static_cast<NeuralSeries>(s));
      series->SetActive(false);
      if (static_cast<NeuralSeries>(s) != NeuralSeries::ExtremumSeries2c) series->Clear();
    }
    f_.SynapColorGrid->Clear();
    (void)charts;
    reset_ = true;
    shownPage_ = f_.PageControl2.ActivePage();
    f_.PageControl2.SetActivePage(&f_.SynapPage);
    f_.PageControl3.SetActivePage(&f_.SynapChartPage);
    f_.PageControl3Change(&f_.PageControl3);
  }

  void TitleChanged(const NeuralCharts& charts) override {
    f_.SynapChart.Title().lines = {charts.Title};
  }

  void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
    const NeuralSeriesData& d = charts[which];
    chart::Series* s = SeriesOf(which);
    if (which == NeuralSeries::SynapColorGrid) {
      CopyGrid(*f_.SynapColorGrid, charts.Grid);
    } else if (auto* arrows = dynamic_cast<chart::ArrowSeries*>(s)) {
      CopyArrows(*arrows, d);
    } else if (auto* shape = dynamic_cast<chart::ShapeSeries*>(s)) {
      shape->SetCorners(d.Shape.X0, d.Shape.Y0, d.Shape.X1, d.Shape.Y1);
    } else if (auto* points = dynamic_cast<chart::XYSeries*>(s)) {
      CopyPoints(*points, d);
    }
    s->SetActive(d.Active);
  }

  void FitNetworkAxes() override { FitChartAxesEqualScale(f_.SynapChart, true); }
  // The solver enables the bar; it is shown too, since a path stage before may have hidden it.
  void ProgressEnabled(bool enabled) override {
    f_.ProgressBar.SetPosition(0);
    f_.ProgressBar.SetEnabled(enabled);
    if (enabled) f_.ProgressBar.SetVisible(true);
  }
  void ProgressShown(bool shown) override {
    f_.ProgressBar.SetPosition(0);
    f_.ProgressBar.SetVisible(shown);
  }
  void NonLinearChartShown() override { ShowTitles(f_.NonLinearChart); }
  void PerimeterChartShown(double bottomMin, double bottomMax) override {
    chart::Chart& c = f_.PerimeterChart;
    c.LeftAxis().SetAutomatic(true);
    c.BottomAxis().SetMinMax(bottomMin, bottomMax);
    ShowTitles(c);
  }
  void PageShown(Page page) override {
    vcl::TabSheet* sheet = page == Page::Network ? &f_.SynapChartPage : &f_.PerimeterPage;
    if (f_.PageControl3.ActivePage() == sheet) return;
    f_.PageControl3.SetActivePage(sheet);
    f_.PageControl3Change(&f_.PageControl3);
  }

  // Clips of the network chart, through the window's painter (none without one). The Setup
  // page's options are read as each clip opens; the planner reads AnimationCheck at its start.
  bool OpenClip(std::string_view dialogTitle) override {
    CloseClip();
    const std::optional<ClipKind> kind = ClipKindOfTitle(dialogTitle);
    PipelineCanvas* const canvas = canvas_;
    if (!kind || canvas == nullptr) return false;
    const AnimationSetup setup = AnimationSetupOf(f_);
    picture_ = canvas->PictureOf(f_.SynapChart);
    ClipSubject subject;
    subject.Layout = NetworkFrameLayoutOf(f_.SynapChart, canvas->LayoutOf(f_.SynapChart),
                                          *f_.SynapColorGrid, GetAnimationAreaType(setup));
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

  chart::Series* SeriesOf(NeuralSeries s) const {
    switch (s) {
      case NeuralSeries::SynapColorGrid:
        return f_.SynapColorGrid;
      case NeuralSeries::ContourSeries:
        return f_.ContourSeries;
      case NeuralSeries::ExtremumSeries0a:
        return f_.ExtremumSeries0a;
      case NeuralSeries::ExtremumSeries0b:
        return f_.ExtremumSeries0b;
      case NeuralSeries::ExtremumSeries1:
        return f_.ExtremumSeries1;
      case NeuralSeries::ExtremumSeries2a:
        return f_.ExtremumSeries2a;
      case NeuralSeries::ExtremumSeries2b:
        return f_.ExtremumSeries2b;
      case NeuralSeries::ExtremumSeries2c:
        return f_.ExtremumSeries2c;
      case NeuralSeries::EngageLineSeries:
        return f_.EngageLineSeries;
      case NeuralSeries::SpiralSeries1:
        return f_.SpiralSeries1;
      case NeuralSeries::SpiralSeries2:
        return f_.SpiralSeries2;
      case NeuralSeries::SpiralSeries3:
        return f_.SpiralSeries3;
      case NeuralSeries::NonLinearSeries:
        return f_.NonLinearSeries;
      case NeuralSeries::PerimeterSeries:
        return f_.PerimeterSeries;
    }
    return f_.SynapColorGrid;
  }

  const ClipHost& Host() const { return host_; }

  TForm1& f_;
  ClipHost host_;
  PipelineCanvas* canvas_;  // the window's painter; null without one
  WindowEngineObserver window_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> picture_;
  vcl::TabSheet* shownPage_ = nullptr;
  bool reset_ = false;
};

NeuralWindow::NeuralWindow(TForm1& form, SharedServices& services, EventLog& log,
                           std::function<PipelineCanvas*()> canvas)
    : form_(form), services_(services), log_(log), canvas_(std::move(canvas)) {}
NeuralWindow::~NeuralWindow() = default;

StageResult NeuralWindow::GenerateNeuralToolPath(TOperationData& operation) {
  if (operation.Pocket == nullptr) return StageResult::Stopped;
  vcl::UiPorts& ports = form_.Ports();
  const ClipHost host{ports.files, ports.boxes, ports.pump, services_, log_};
  Mirror mirror(form_, host, canvas_ ? canvas_() : nullptr);
  NeuralPlanner planner(InputOf(form_, operation), analysis_, mirror);
  const StageResult result = planner.Generate(operation);
  // The pages keep what the run left, including series filled after their last report.
  for (int s = 0; mirror.WasReset() && s < kNeuralSeriesCount; ++s) {
    mirror.SeriesChanged(static_cast<NeuralSeries>(s), planner.Charts());
  }
  if (result == StageResult::Done && mirror.ShownPage() != nullptr) {
    form_.PageControl2.SetActivePage(mirror.ShownPage());
    form_.PageControl2Change(&form_.StartCalcPocketKey);
  }
  return result;
}

}  // namespace wb
