#include "app/pipeline/calculation_pipeline.h"

#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/controls/parameters_controls.h"
#include "app/controls/setup_controls.h"
#include "app/pages/result_streams.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pipeline/tool_marker_look.h"
#include "app/plots/chart_fit.h"
#include "app/plots/motion_drawing.h"
#include "app/pockets/pocket_tree.h"
#include "app/pockets/stage_logs.h"
#include "app/services/event_log.h"
#include "app/services/log_page.h"
#include "app/services/shared_services.h"
#include "app/services/window_engine_observer.h"
#include "app/window/frame_controls.h"
#include "app/window/window_clips.h"
#include "model/force_sample.h"
#include "model/result_stream.h"
#include "model/settings/run_limits.h"
#include "model/stages/operation_stages.h"
#include "model/stages/result_invalidation.h"
#include "model/tables.h"
#include "platform/avi/dib.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"
#include "simulation/cutting_model.h"
#include "simulation/deflection.h"
#include "simulation/emulation.h"
#include "simulation/emulation_runner.h"
#include "simulation/spectrum_grid.h"
#include "simulation/spectrum_model.h"

namespace wb {

using text::Format;
namespace {

constexpr std::int64_t kPlainLimit = 256;  // bytes a stream may hold before it is compressed
constexpr double kSecondsPerDegree = 10.0 / 360.0;
constexpr int kPictureLineHeight = 16;  // the warning band without a painter

// The strategy switches by operation table row.
std::array<const vcl::CheckBox*, kOperationCount> StrategyChecks(const SetupPageControls& setup) {
  return {&setup.ZigCheck,          &setup.ZigZagCheck,       &setup.OffsetOutCheck,
          &setup.OffsetInCheck,     &setup.LoopCheck,         &setup.TrochoidalCheck,
          &setup.SynapSpiral1Check, &setup.SynapSpiral2Check, &setup.SynapOffsetCheck};
}

// Packed while the next stage runs.
void CompressAbove(ResultStream& stream) {
  if (stream.Size() > kPlainLimit) stream.CompressInBackground();
}

// Why a host strategy has no new path when the host answered without one and said nothing
// (the standalone workbench's host always does).
constexpr std::string_view kHostPathFailedBox =
    "Ошибка!\nСАМ-система не сформировала траекторию инструмента для операции «%s» (без "
    "САМ-системы траектории ее стратегий не формируются).";
constexpr std::string_view kResultsKeptBox =
    "\nСохраненные результаты операции оставлены без изменений.";
constexpr std::string_view kHostPathFailedLine =
    "*** Ошибка: САМ-система не сформировала траекторию инструмента.";
constexpr std::string_view kHostPathFailedKeptLine =
    "*** Ошибка: САМ-система не сформировала траекторию инструмента; сохраненные результаты "
    "операции оставлены без изменений.";

}  // namespace

// The Setup values an operation runs with, read once when it starts.
struct CalculationPipeline::OperationSettings {
  CalcDetail Detail = CalcDetail::Full;
  bool Keep = true;
  bool PathVisual = false;
  bool EmulationVisual = false;
  bool FrequencyVisual = false;
  bool Clip = false;
  AnimationSetup Animation;
  MachineLimits Limits;
  // What the engines' input builders read.
  SetupSnapshot Setup;
  int Gamma = 0;
  bool Smooth = false;
};

// The results an operation held before its path is made anew. A run that brings no new path
// puts them back instead of leaving the operation empty.
struct CalculationPipeline::KeptResults {
  std::uint32_t Status = 0;
  std::array<std::unique_ptr<ResultStream>, kOperationStreams.size()> Streams;
  double Duration = -1.0, WindowShift = 1.0, MaxDeflection = -1.0;

  // Moves the results out of the operation, which gets empty streams in their place.
  KeptResults(TOperationData& op, std::uint32_t status)
      : Status(status),
        Duration(op.Duration),
        WindowShift(op.WindowShift),
        MaxDeflection(op.MaxDeflection) {
    if (!Any()) return;
    for (std::size_t i = 0; i < Streams.size(); ++i) {
      Streams[i] = std::exchange(op.*kOperationStreams[i], NewResultStream());
    }
  }
  // Whether there is anything to keep: a stage reached.
  bool Any() const { return StageOf(Status) != Stage::None; }
  void PutBack(TOperationData& op) {
    op.Status = Status;
    for (std::size_t i = 0; i < Streams.size(); ++i) {
      op.*kOperationStreams[i] = std::move(Streams[i]);
    }
    op.Duration = Duration;
    op.WindowShift = WindowShift;
    op.MaxDeflection = MaxDeflection;
  }
};

// Names the kept results while a path is made anew. However the making ends kept_ is
// cleared; an exception brings no new path, so the results go back as after a failure.
class CalculationPipeline::KeptResultsScope {
 public:
  KeptResultsScope(CalculationPipeline& p, TOperationData& op, KeptResults& kept)
      : p_(p), op_(op), kept_(kept), exceptions_(std::uncaught_exceptions()) {
    p_.kept_ = &kept_;
  }
  ~KeptResultsScope() {
    p_.kept_ = nullptr;
    if (std::uncaught_exceptions() > exceptions_ && kept_.Any()) {
      kept_.PutBack(op_);
      p_.keptPutBack_ = true;
    }
  }
  KeptResultsScope(const KeptResultsScope&) = delete;
  KeptResultsScope& operator=(const KeptResultsScope&) = delete;

 private:
  CalculationPipeline& p_;
  TOperationData& op_;
  KeptResults& kept_;
  int exceptions_;
};

// An engine observer whose pump, progress, log and boxes are the window's.
template <class Observer>
class WindowReporting : public Observer {
 public:
  bool Pump() override { return window_.Pump(); }
  void Progress(long long position, long long max) override { window_.Progress(position, max); }
  void Log(std::string_view line) override { window_.Log(line); }
  void ErrorBox(std::string_view text) override { window_.ErrorBox(text); }
  void InfoBox(std::string_view text) override { window_.InfoBox(text); }

 protected:
  explicit WindowReporting(const WindowEngineObserver& window) : window_(window) {}

 private:
  WindowEngineObserver window_;
};

// The emulation reporting to the window: pump, Stop, progress, boxes, and with visualisation
// the force chart's points and limit lines, the picture's drawing, the tool marker and the
// clip of the picture with the force chart below it.
class CalculationPipeline::EmulationWindow : public WindowReporting<EmulationObserver> {
 public:
  EmulationWindow(CalculationPipeline& p, const OperationSettings& s, bool visual)
      : WindowReporting(p.Reporter()), p_(p), s_(s), visual_(visual) {}
  ~EmulationWindow() override { CloseAviClip(clip_); }

  Clock::time_point Now() override {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(p_.Now())));
  }
  void Beep() override { p_.Beep(); }
  // The picture on the window follows the drawing at the engine's pace of pumping.
  bool Pump() override {
    if (pictureDrawn_) {
      pictureDrawn_ = false;
      const double t0 = p_.Now();
      p_.w_.Charts.EmulationImage.SetPicture(BitmapOf(*p_.picture_));
      p_.seconds_.Display += p_.Now() - t0;
    }
    return WindowReporting::Pump();
  }

  void ForcePoint(double time, double force) override {
    if (!visual_) return;
    const double t0 = p_.Now();
    p_.w_.Charts.ForceSeries->Add(time, force);
    p_.seconds_.Display += p_.Now() - t0;
  }
  void ShowLimitLine(ForceLimitKind which) override {
    if (!visual_) return;
    if (which == ForceLimitKind::Tool) p_.w_.Charts.ForceToolLimitSeries->SetActive(true);
    if (which == ForceLimitKind::Spindel) p_.w_.Charts.ForceSpindelLimitSeries->SetActive(true);
  }

  void DrawContour(avi::Dib& picture, const PictureLayout& layout,
                   std::span<const ContourSegment> contour, int penWidth) override {
    pictureDrawn_ = visual_;
    if (PipelineCanvas* canvas = p_.canvas_.get()) {
      canvas->DrawContour(picture, layout, contour, penWidth);
      return;
    }
    for (const ContourSegment& g : contour) {
      DrawPlainLine(picture, layout.ToPixel(g.X1, g.Y1), layout.ToPixel(g.X2, g.Y2), bgr::kWhite,
                    penWidth);
    }
  }
  void DrawWarning(avi::Dib& picture, std::string_view text, int y) override {
    if (p_.canvas_) p_.canvas_->DrawWarning(picture, text, y);
  }
  void PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks,
                          int size) override {
    if (p_.canvas_) {
      p_.canvas_->PaintOverloadMarks(picture, marks, size);
      return;
    }
    for (const PicturePoint& m : marks) {
      FillPlainEllipse(picture, m.X, m.Y, m.X + size - 1, m.Y + size - 1, bgr::kRed);
    }
  }
  void ShowToolMarker(const ToolMarker& marker) override {
    marker_ = marker;
    if (!visual_) return;
    pictureDrawn_ = true;  // the footprint of the step
    ShapeControl& shape = p_.w_.Charts.ToolShape;
    const ToolMarkerLook look = ToolMarkerLookOf(marker.State);
    shape.SetLook(look.Pen, look.Brush);
    shape.SetBounds(marker.Left, marker.Top, marker.Size, marker.Size);
    shape.SetVisible(true);
  }
  void HideToolMarker() override {
    marker_.Visible = false;
    p_.w_.Charts.ToolShape.SetVisible(false);
  }

  bool OpenClip(const avi::Dib& picture, const PictureLayout& layout) override {
    const PictureLayout::Box box = layout.PictureBox();
    const ClipRect pictureBox{box.Left, box.Top, box.Right, box.Bottom};
    FrameArea area = GetAnimationAreaType(s_.Animation);
    // Without a painter the force chart cannot be taken: the picture alone.
    if (!p_.canvas_) area = FrameArea::Small;
    chart::ChartLayout forceLayout;
    picture_ = std::make_unique<DibClipPicture>(picture);
    ClipSubject subject;
    subject.Pictures = {picture_.get()};
    if (area != FrameArea::Small) {
      forceLayout = p_.canvas_->LayoutOf(p_.w_.Charts.ForceChart);
      chart_ = p_.canvas_->PictureOf(p_.w_.Charts.ForceChart);
      subject.Pictures.push_back(chart_.get());
    }
    subject.Layout = EmulationFrameLayoutOf(
        pictureBox, area == FrameArea::Small ? nullptr : &p_.w_.Charts.ForceChart,
        area == FrameArea::Small ? nullptr : &forceLayout, area);
    const FramePart& part = subject.Layout.Parts.at(0);
    const int dx = part.DestLeft - box.Left, dy = part.DestTop - box.Top;
    subject.Decorate = [this, dx, dy](avi::Dib& canvas) {
      if (p_.canvas_ && marker_.Visible) p_.canvas_->DrawToolMarker(canvas, marker_, dx, dy);
    };
    clip_ = OpenAviClip(ClipKind::Emulation, GetAnimationPixelFormat(s_.Animation),
                        std::move(subject), p_.Clips());
    return clip_.Enabled;
  }
  bool WriteClipFrame(const avi::Dib& /*picture*/, const PictureLayout& /*layout*/,
                      const ToolMarker& marker) override {
    marker_ = marker;
    // The engine beeps, logs and stops recording after a failed frame.
    return AppendClipFrame(clip_, p_.Clips()) != ClipFrameResult::Failed;
  }
  void CloseClip() override { CloseAviClip(clip_); }

 private:
  CalculationPipeline& p_;
  const OperationSettings& s_;
  bool visual_;
  bool pictureDrawn_ = false;  // since the window last took the picture
  ToolMarker marker_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> picture_, chart_;
};

// The deflection analysis reporting to the window; with visualisation the spectrogram is
// drawn on FreqSeries at every redraw, with its palette, its title and the band layout and
// window shift its axes are labelled with, and a clip of FreqChart takes a frame each time.
class CalculationPipeline::DeflectionWindow : public WindowReporting<DeflectionObserver> {
 public:
  DeflectionWindow(CalculationPipeline& p, const TOperationData& op, bool visual)
      : WindowReporting(p.Reporter()), p_(p), op_(op), visual_(visual) {}
  ~DeflectionWindow() override { CloseAviClip(clip_); }

  // Opens the clip of the spectrum chart; a cancelled or failed one records nothing.
  void OpenClip(const OperationSettings& s) {
    if (!p_.canvas_) return;
    chart_ = p_.canvas_->PictureOf(p_.w_.Charts.FreqChart);
    ClipSubject subject;
    subject.Layout =
        FrequencyFrameLayoutOf(p_.w_.Charts.FreqChart, p_.canvas_->LayoutOf(p_.w_.Charts.FreqChart),
                               GetAnimationAreaType(s.Animation));
    subject.Pictures = {chart_.get()};
    clip_ = OpenAviClip(ClipKind::Frequency, GetAnimationPixelFormat(s.Animation),
                        std::move(subject), p_.Clips());
  }

  void Redraw(const Spectrogram& spectrogram) override {
    Draw(spectrogram);
    if (clip_.Enabled) wb::WriteClipFrame(clip_, p_.Clips());
  }
  void LoopEnded(const Spectrogram& /*spectrogram*/) override {
    if (clip_.Enabled) wb::WriteClipFrame(clip_, p_.Clips());
    CloseAviClip(clip_);
  }
  void Finished(const Spectrogram& spectrogram) override { Draw(spectrogram); }

 private:
  void Draw(const Spectrogram& s) {
    RunWindow& f = p_.w_;
    // The frequency axis is labelled from the bands of the analysis that is running.
    if (s.WindowCount() > 0) {
      f.Charts.SpectrumBandBase = s.BandBase();
      f.Charts.SpectrumPointsPerDecade = s.PointsPerDecade();
    }
    if (!visual_) return;
    const double t0 = p_.Now();
    chart::ColorGridSeries& grid = *f.Charts.FreqSeries;
    grid.Clear();
    grid.SetNumXValues(static_cast<int>(s.WindowCount()));
    grid.SetNumZValues(static_cast<int>(s.RowCount()));
    for (std::size_t w = 0; w < s.WindowCount(); ++w) {
      for (std::size_t r = 0; r < s.RowCount(); ++r) {
        grid.AddXYZ(static_cast<double>(w), s.At(w, r), static_cast<double>(r));
      }
    }
    if (grid.PaletteSteps() > 0) SpreadSpectrumPalette(grid, s.Largest());
    if (p_.b_->SpectrumChanged) p_.b_->SpectrumChanged(op_);
    p_.seconds_.Display += p_.Now() - t0;
  }

  CalculationPipeline& p_;
  const TOperationData& op_;
  bool visual_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> chart_;
};

CalculationPipeline::CalculationPipeline(RunWindow window, RunAreas areas)
    : w_(std::move(window)),
      areas_(std::move(areas)),
      spectrogram_(std::make_unique<Spectrogram>()),
      picture_(std::make_unique<avi::Dib>()) {
  GenerateNeuralToolPath = [this](TOperationData& op) { return DefaultNeuralToolPath(op); };
}

CalculationPipeline::~CalculationPipeline() = default;

void CalculationPipeline::Bind(PipelineBinding binding) {
  b_ = std::make_unique<PipelineBinding>(std::move(binding));
  w_.Analysis.StartCalcPocketKey.OnClick.Add([this](vcl::Component& s) { BeginCalculation(s); });
  w_.Analysis.StopCalcPocketKey.OnClick.Add([this](vcl::Component& s) { StopCalculation(s); });
}

void CalculationPipeline::SetCanvas(std::unique_ptr<PipelineCanvas> canvas) {
  canvas_ = std::move(canvas);
}

void CalculationPipeline::Log(std::string_view line) { areas_.Log.AppendLogLine(line); }
void CalculationPipeline::Beep() { areas_.Services.BeepUnlessSilent(); }
ClipHost CalculationPipeline::Clips() const {
  vcl::UiPorts& ports = w_.Ports;
  return {ports.files, ports.boxes, ports.pump, areas_.Services, areas_.Log};
}
WindowEngineObserver CalculationPipeline::Reporter() const {
  return {areas_.Services, areas_.Log, w_.Ports.boxes, w_.Ports.pump, w_.Calculating};
}
void CalculationPipeline::UpdateIcons() {
  if (b_->StageChanged) b_->StageChanged();
}
void CalculationPipeline::Pump() { w_.Ports.pump.ProcessEvents(); }
double CalculationPipeline::Now() const { return w_.Ports.clock.MonotonicSeconds(); }

StageResult CalculationPipeline::DefaultNeuralToolPath(TOperationData& /*op*/) {
  Log("*** Нейросетевой планировщик траектории не подключен.");
  return StageResult::Stopped;
}

// ---- Run ------------------------------------------------------------------------------------

void CalculationPipeline::SetRunKeys(bool running) {
  // Keys that would save, load, reload, export or change pockets wait for the run's end;
  // Apply comes back only when it was on (changes waiting for it).
  for (vcl::Control* key : std::array<vcl::Control*, 3>{&w_.Analysis.SaveKey, &w_.Analysis.LoadKey,
                                                        &w_.Analysis.CNCExportKey}) {
    key->SetEnabled(!running);
  }
  // After the run Apply says again whether changes wait, as it does at every other moment.
  if (!running)
    w_.ParametersControls.ApplyParametersKey.SetEnabled(areas_.HasParameterConflicts &&
                                                        areas_.HasParameterConflicts());
  w_.SetCalculating(running);
  w_.Analysis.StartCalcPocketKey.SetEnabled(!running);
  w_.Analysis.StopCalcPocketKey.SetEnabled(running);
  w_.Analysis.PauseKey.SetDown(false);
  w_.Ports.cursor.SetCursor(running ? vcl::Cursor::kHourGlass : vcl::Cursor::kDefault);
}

bool CalculationPipeline::RefusedBeforeRun(const vcl::TreeNode& node) {
  RunLimitsInput limits;
  limits.ErrorOfApproximation = w_.Epsilon;
  limits.EmulationArraySize = w_.Setup.EmulationArraySizeSpin.Value();
  limits.NeuralNetLayer1Size = w_.Setup.SynapLayer1SizeCombo.ItemIndex();
  limits.NeuralNetLayer2Size = w_.Setup.SynapLayer2SizeCombo.ItemIndex();
  limits.Emulation = w_.Analysis.CalcDetailCombo.ItemIndex() != 1;
  if (const TOperationData* op = node.Level() == 1 ? PocketTree::OperationOf(node) : nullptr) {
    limits.Neural = op->Code < 0;
  } else {
    limits.Neural = w_.Setup.SynapSpiral1Check.Checked() || w_.Setup.SynapSpiral2Check.Checked() ||
                    w_.Setup.SynapOffsetCheck.Checked();
  }
  if (const auto memory = w_.Ports.memory.SystemMemory()) {
    limits.MemoryAvailable =
        static_cast<double>(memory->availablePhysical + memory->availablePageFile);
  }
  const auto refusal = CheckRunLimits(limits);
  if (!refusal) return false;
  Beep();
  w_.Ports.boxes.ShowMessage({refusal->Box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  Log(refusal->LogLine);
  return true;
}

std::vector<NeuralPathDue> CalculationPipeline::NeuralPathsDue(vcl::TreeNode& node) {
  std::vector<NeuralPathDue> due;
  const OperationSettings s = ReadSettings();
  const auto add = [&](const TPocketData* pocket, int row, const TOperationData* op) {
    const StagePlan plan = StagesToRun(s.Detail, op ? op->Status : 0u, s.Keep);
    const std::int32_t code = OperationTable[static_cast<std::size_t>(row)].Code;
    if (code < 0 && plan.ToolPath && StageOf(plan.Status) == Stage::None) {
      NeuralPathDue d{pocket, *pocket, code};
      d.Record.Rapid = RapidFeedOrDefault(d.Record.Rapid);
      due.push_back(std::move(d));
    }
  };
  // As CalculatePocketStrategies goes: the nodes there are, then the rows it adds.
  const auto addPocket = [&](vcl::TreeNode& pocketNode) {
    const TPocketData* pocket = PocketTree::PocketOf(pocketNode);
    const auto checks = StrategyChecks(w_.Setup);
    for (int i = 0; i < kOperationCount; ++i) {
      const TOperationData* op =
          i < pocketNode.Count() ? PocketTree::OperationOf(pocketNode.Item(i)) : nullptr;
      const int row = op ? op->ConstIndex : i;
      if (row >= 0 && row < kOperationCount && checks[static_cast<std::size_t>(row)]->Checked()) {
        add(pocket, row, op);
      }
    }
  };
  if (node.Level() == 1) {
    const TOperationData* op = PocketTree::OperationOf(node);
    if (op && op->Pocket && op->ConstIndex >= 0 && op->ConstIndex < kOperationCount) {
      add(op->Pocket, op->ConstIndex, op);
    }
  } else if (node.Level() == 0 && PocketTree::PocketOf(node)) {
    addPocket(node);
  } else if (node.Level() == 0) {
    for (int i = 0; i < w_.Analysis.PocketTreeView.TopCount(); ++i) {
      vcl::TreeNode& top = w_.Analysis.PocketTreeView.TopItem(i);
      if (PocketTree::PocketOf(top)) addPocket(top);
    }
  }
  return due;
}

void CalculationPipeline::BeginCalculation(vcl::Component& /*sender*/) {
  // A load pumps while it reads; a run started then would work on a tree being replaced.
  if (!b_ || w_.Calculating || (areas_.FileBusy && areas_.FileBusy())) return;
  w_.Analysis.PocketTreeView.SetFocus();
  Pump();
  vcl::TreeNode* node = w_.Analysis.PocketTreeView.Selected();
  if (!node) return;
  if (RefusedBeforeRun(*node)) return;

  hostFailureShown_ = false;
  w_.Frame.ButtonBW.SetDown(false);
  w_.ButtonBWClick(w_.Frame.ButtonBW);
  SetRunKeys(true);
  w_.Analysis.PocketTreeView.SetFocus();
  UpdateIcons();
  Pump();
  if (b_->ClearNeuralAnalysisArrays) b_->ClearNeuralAnalysisArrays();
  if (PlanNeuralToolPaths) PlanNeuralToolPaths(NeuralPathsDue(*node));

  const int level = node->Level();
  if (level == 1) {
    CalculateOperation(*node);
  } else if (level == 0 && PocketTree::PocketOf(*node)) {
    CalculatePocketStrategies(*node);
  } else if (level == 0) {
    for (int i = 0; i < w_.Analysis.PocketTreeView.TopCount(); ++i) {
      vcl::TreeNode& top = w_.Analysis.PocketTreeView.TopItem(i);
      if (PocketTree::PocketOf(top)) CalculatePocketStrategies(top);
      Pump();
      if (!w_.Calculating) break;
    }
  }

  if (PlanNeuralToolPaths) PlanNeuralToolPaths({});
  SetRunKeys(false);
  if (b_->ClearNeuralAnalysisArrays && clearNeuralAfterRun_) b_->ClearNeuralAnalysisArrays();
  clearNeuralAfterRun_ = false;
  UpdateIcons();
  if (b_->RunFinished) b_->RunFinished();
}

void CalculationPipeline::StopCalculation(vcl::Component& /*sender*/) {
  const bool running = w_.Calculating;
  w_.Calculating = false;
  // A stage that is still running may use the neural arrays: they go when it has returned.
  if (running) {
    clearNeuralAfterRun_ = true;
  } else if (b_ && b_->ClearNeuralAnalysisArrays) {
    b_->ClearNeuralAnalysisArrays();
  }
}

void CalculationPipeline::CalculatePocketStrategies(vcl::TreeNode& node) {
  TPocketData* pocket = PocketTree::PocketOf(node);
  if (node.Level() != 0 || !pocket) return;
  w_.CalculatingPocket = pocket;
  UpdateIcons();

  while (node.Count() < kOperationCount) {
    const int row = node.Count();
    areas_.Pockets.AppendOperationNode(node, std::string(OperationTable[row].Name),
                                       NewOperation(pocket, OperationTable[row].Id));
  }
  node.SetExpanded(true);
  Pump();

  const auto checks = StrategyChecks(w_.Setup);
  for (int i = 0; i < node.Count() && i < kOperationCount; ++i) {
    node.SetExpanded(true);
    Pump();
    vcl::TreeNode& child = node.Item(i);
    // The strategy is the operation's table row, wherever its node stands.
    const TOperationData* op = PocketTree::OperationOf(child);
    const int row = op ? op->ConstIndex : i;
    if (row >= 0 && row < kOperationCount && checks[static_cast<std::size_t>(row)]->Checked()) {
      w_.Analysis.PocketTreeView.SetSelected(&child);
      CalculateOperation(child);
    }
    Pump();
    if (!w_.Calculating) break;
  }

  w_.CalculatingPocket = nullptr;
  if (b_->ClearNeuralAnalysisArrays) b_->ClearNeuralAnalysisArrays();
  // The arrays have just gone: a stop during this pocket asks for nothing more.
  clearNeuralAfterRun_ = false;
}

void CalculationPipeline::RefreshPocketFlags(TPocketData* pocket) {
  if (!pocket) return;
  vcl::TreeNode* node = areas_.Pockets.FindPocketNode(pocket);
  if (!node) return;
  std::vector<const TOperationData*> ops;
  for (int i = 0; i < node->Count(); ++i) {
    if (const TOperationData* op = PocketTree::OperationOf(node->Item(i))) ops.push_back(op);
  }
  pocket->Flags = WithResultFlags(pocket->Flags, ops);
}

// ---- Tool path ------------------------------------------------------------------------------

StageResult CalculationPipeline::BuildToolPath(TOperationData& op, const OperationSettings& s) {
  TPocketData* pocket = op.Pocket;
  if (pocket) pocket->Rapid = RapidFeedOrDefault(pocket->Rapid);
  const std::string name = GetOperationName(&op);
  Log(Format("==== Формирование траектории инструмента для операции «%s» ====", name));
  const double start = Now();

  StageResult r = StageResult::Stopped;
  if (op.Code >= 1 && op.Code <= 9) {
    // A host that fails says why in the log (and in its own box); one that does not, like the
    // standalone workbench's, leaves it to the workbench.
    const std::size_t linesBefore = w_.LogPage.LogMemo.Lines().size();
    const std::string lastBefore =
        linesBefore > 0 ? w_.LogPage.LogMemo.Lines().back() : std::string();
    r = CalcPocketCallBack ? CalcPocketCallBack(&op, GetOperationHostMode(&op))
                           : StageResult::Failed;
    const auto& lines = w_.LogPage.LogMemo.Lines();
    const bool hostSaidWhy =
        lines.size() != linesBefore || (!lines.empty() && lines.back() != lastBefore);
    if (r == StageResult::Failed && !hostSaidWhy) HostPathFailed(op);
  } else if (op.Code >= -3 && op.Code <= -1) {
    const int a = 1 << (s.Setup.NeuralNetLayer1Size + 6);
    const int b = 1 << (s.Setup.NeuralNetLayer2Size + 8);
    Log("Заданы параметры нейронной сети для анализа кармана:");
    Log(Format("  - размер 1-го слоя клеточной нейросети: %d X %d ячеек.", a, a));
    Log(Format("  - размер 2-го слоя клеточной нейросети: %d X %d ячеек.", b, b));
    r = GenerateNeuralToolPath ? GenerateNeuralToolPath(op) : StageResult::Stopped;
    if (r == StageResult::Failed)
      Log("*** Ошибка: Не удалось сформировать траекторию инструмента.");
    if (r == StageResult::Done) Log("Траектория инструмента успешно сгенерирована.");
  }
  (op.Code < 0 ? seconds_.Neural : seconds_.ToolPath) += Now() - start;

  MarkResult(op, Stage::ToolPath, r);
  if (r == StageResult::Stopped) {
    Log("*** Операция формирования траектории инструмента прервана пользователем.");
  }
  RefreshPocketFlags(pocket);
  Log(Format("==== Завершено формирование траектории инструмента для операции «%s»: ====", name));
  Log(Format("    -  статус завершения: «%s», время расчета: %.1f c.", StageStatusText(r),
             Now() - start));
  Pump();
  return r;
}

void CalculationPipeline::HostPathFailed(const TOperationData& op) {
  const bool kept = kept_ && kept_->Any();
  Log(kept ? kHostPathFailedKeptLine : kHostPathFailedLine);
  // One box a run: a part without its host would ask once for every strategy.
  if (hostFailureShown_) return;
  hostFailureShown_ = true;
  std::string box = Format(kHostPathFailedBox, GetOperationName(&op));
  if (kept) box += kResultsKeptBox;
  Beep();
  w_.Ports.boxes.ShowMessage({box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

void CalculationPipeline::PrepareToolPathStage(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kHostPath | PocketFlags::kNeuralPath);
  UpdateIcons();
  Pump();
}

void CalculationPipeline::PrepareEmulationStage(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kEmulation);
  UpdateIcons();
  w_.Charts.ForceChart.Title().lines.clear();
  Pump();
}

void CalculationPipeline::PrepareDeflectionStage(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kDeflection);
  UpdateIcons();
  Pump();
}

bool CalculationPipeline::ToolPathStage(TOperationData& op, const OperationSettings& s,
                                        std::uint32_t statusBefore) {
  const bool visual = s.PathVisual || s.Clip;
  if (visual) {
    const double t0 = Now();
    w_.Analysis.PageControl2.SetActivePage(&w_.Charts.GeometryPage);
    w_.PageControl2Change(&w_.Analysis.PageControl2);
    const chart::Series* own = op.Pocket ? op.Pocket->GeometrySeries : nullptr;
    for (chart::Series* series : w_.Charts.GeometryChart.SeriesList()) {
      series->SetActive(series == own);
    }
    FitChartAxesEqualScale(w_.Charts.GeometryChart, false);
    w_.ResetChartView(&w_.Charts.GeometryChart, &w_.Frame.TeeCommander);
    seconds_.Display += Now() - t0;
    Pump();
  }

  StageResult r = StageResult::Done;  // a kept path
  if (StageOf(op.Status) == Stage::None) {
    KeptResults kept(op, statusBefore);
    {
      const KeptResultsScope scope(*this, op, kept);
      PrepareToolPathStage(op);
      op.MotionStream->SetLevel(ResultStream::kPlain);
      r = BuildToolPath(op, s);
    }
    CompressAbove(*op.MotionStream);
    if (r == StageResult::Failed && kept.Any()) {
      // No new path: the results the operation had stay as they were.
      kept.PutBack(op);
      RefreshPocketFlags(op.Pocket);
    } else {
      w_.ResultsSaved = false;
    }
  }
  UpdateIcons();
  if (r != StageResult::Done) return false;

  if (!visual) {
    Pump();
    return w_.Calculating;
  }
  const double t0 = Now();
  DrawMotionStream(op.MotionStream.get(), w_.Charts.PathSeries, nullptr, w_.Epsilon, 0);
  if (w_.Charts.PathSeries) w_.Charts.PathSeries->SetActive(true);
  seconds_.Display += Now() - t0;
  RotatePath(op, s);
  return w_.Calculating;
}

void CalculationPipeline::RotatePath(TOperationData& op, const OperationSettings& s) {
  ClipState clip;
  std::unique_ptr<ClipPicture> picture;
  if (s.Clip && canvas_ && op.Pocket) {
    // The frame is the chart's band from the contour's largest Y to its smallest.
    double minY = 0, maxY = 0;
    bool first = true;
    for (const ContourSegment& g : PocketTree::ContourOf(*op.Pocket)) {
      for (double y : {g.Y1, g.Y2}) {
        minY = first ? y : std::min(minY, y);
        maxY = first ? y : std::max(maxY, y);
        first = false;
      }
    }
    picture = canvas_->PictureOf(w_.Charts.GeometryChart);
    ClipSubject subject;
    subject.Layout = ToolPathFrameLayoutOf(w_.Charts.GeometryChart,
                                           canvas_->LayoutOf(w_.Charts.GeometryChart), minY, maxY);
    subject.Pictures = {picture.get()};
    clip = OpenAviClip(ClipKind::ToolPath, GetAnimationPixelFormat(s.Animation), std::move(subject),
                       Clips());
  }
  // One full turn, paced by the clock so that it lasts at least 10 s on any machine; a clip
  // takes every second degree (181 frames).
  for (int step = 0; step <= 360 && w_.Calculating; ++step) {
    w_.Charts.GeometryChart.View().rotation = step;
    const double set = Now();
    if (clip.Enabled && step % 2 == 0) {
      const double t0 = Now();
      WriteClipFrame(clip, Clips());
      seconds_.Display += Now() - t0;
    }
    // Sleeps out the rest of the degree; an event (Stop, Pause, a repaint) is served at once.
    while (w_.Calculating) {
      const double left = kSecondsPerDegree - (Now() - set);
      if (!(left > 0)) break;
      w_.Ports.pump.WaitForEventsFor(left);
    }
  }
  CloseAviClip(clip);
}

// ---- Emulation ------------------------------------------------------------------------------

void CalculationPipeline::EmulationFailed(TOperationData& op, const char* box, const char* line) {
  Beep();
  w_.Ports.boxes.ShowMessage({box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  MarkFailed(op, Stage::Emulation);
  Log(line);
  UpdateIcons();
  Pump();
  CompressAbove(*op.MotionStream);
  CompressAbove(*op.ForceSampleStream);
}

void CalculationPipeline::ShowForceLimits(TOperationData& op, const OperationSettings& s,
                                          double time) {
  RunWindow& f = w_;
  f.Charts.ForceChart.BottomAxis().SetMinMax(0, time);
  for (chart::LineSeries* line :
       {f.Charts.ForceToolLimitSeries, f.Charts.ForceSpindelLimitSeries}) {
    line->SetActive(false);
    line->Clear();
  }
  f.Charts.ForceSeries->SetActive(false);
  f.Charts.ForceSeries->Clear();
  const TPocketData* pocket = op.Pocket;
  const double f1 = ForceLimit(pocket, s.Limits, ForceLimitKind::Tool).Limit;
  const double f2 = ForceLimit(pocket, s.Limits, ForceLimitKind::Spindel).Limit;
  f.Charts.ForceToolLimitSeries->Add(0, f1);
  f.Charts.ForceToolLimitSeries->Add(time, f1);
  f.Charts.ForceSpindelLimitSeries->Add(0, f2);
  f.Charts.ForceSpindelLimitSeries->Add(time, f2);
  const ForceLimitKind binding = ForceLimit(pocket, s.Limits, ForceLimitKind::Smaller).Governing;
  if (binding == ForceLimitKind::Tool) f.Charts.ForceToolLimitSeries->SetActive(true);
  if (binding == ForceLimitKind::Spindel) f.Charts.ForceSpindelLimitSeries->SetActive(true);
  f.Charts.ForceSeries->SetActive(true);
}

void CalculationPipeline::StoreEmulationPicture(TOperationData& op) {
  const std::vector<std::uint8_t> bmp = picture_->ToBmp();
  ResetResultStream(*op.EmulationImageStream, static_cast<std::int64_t>(picture_->ImageSize()));
  op.EmulationImageStream->Write(bmp);
}

bool CalculationPipeline::EmulationStage(TOperationData& op, const OperationSettings& s) {
  PrepareEmulationStage(op);
  op.MotionStream->SetLevel(ResultStream::kPlain);
  if (!op.Pocket) return false;

  const bool visual = s.EmulationVisual || s.Clip;
  EmulationWindow observer(*this, s, visual);
  EmulationInput input = EmulationInputOf(*op.Pocket, PocketTree::ContourOf(*op.Pocket), s.Setup);
  // The picture fills the panel; measure runs draw nothing.
  input.Picture = picture_.get();
  input.PictureWidth = std::max(1, w_.Charts.EmulationPanel.ClientWidth());
  input.PictureHeight = std::max(1, w_.Charts.EmulationPanel.ClientHeight());
  input.LineHeight = canvas_ ? canvas_->LineHeight() : kPictureLineHeight;
  input.PictureVisible = visual;
  input.RecordClip = s.Clip;
  input.ForceSeriesShown = visual;
  input.WideContour = w_.Setup.ChartFitCheck.Checked();

  StageLogs logs([this](std::string_view line) { Log(line); }, [this] { return Now(); },
                 [this] {
                   UpdateIcons();
                   Pump();
                 });
  StageLogState state;
  state.Operation = &op;
  state.Pocket = op.Pocket;
  state.EmulationArraySize = s.Setup.EmulationArraySize;
  state.OverloadProtection = s.Setup.EnableOverloadProtection;

  EmulationPassPlan plan;
  plan.FullPasses = 3;
  plan.OverloadProtection = s.Setup.EnableOverloadProtection;
  // Only the live force chart needs the next pass's time axis.
  plan.MeasureBetweenPasses = visual;
  plan.Measured = [&](const EmulationReport&) {
    if (!w_.Calculating) return false;
    op.ForceSampleStream->SetLevel(ResultStream::kPlain);
    w_.Charts.EmulationImage.SetBounds(0, 0, w_.Charts.EmulationPanel.ClientWidth(),
                                       w_.Charts.EmulationPanel.ClientHeight());
    w_.ResultsSaved = false;
    if (visual) {
      w_.Analysis.PageControl2.SetActivePage(&w_.Charts.ForcePage);
      w_.PageControl2Change(&w_.Analysis.PageControl2);
      Pump();
      w_.Charts.EmulationImage.SetVisible(true);
      w_.Charts.ForceChart.LeftAxis().SetAutomatic(true);
    } else {
      w_.Charts.EmulationImage.SetVisible(false);
      for (chart::Series* series :
           std::array<chart::Series*, 3>{w_.Charts.ForceSeries, w_.Charts.ForceToolLimitSeries,
                                         w_.Charts.ForceSpindelLimitSeries}) {
        series->SetActive(false);
        series->Clear();
      }
    }
    return true;
  };
  plan.BeforePass = [&](int pass, double time) {
    if (visual) {
      const double t0 = Now();
      ShowForceLimits(op, s, time);
      seconds_.Display += Now() - t0;
      Pump();
    }
    logs.LogEmulationHeader(state, pass);
    state.StartSeconds = Now();
  };
  plan.AfterPass = [&](int pass, const EmulationReport& report) {
    state.Result = report.Code;
    state.PathLength = report.PathLength;
    state.EmulationSteps = report.Steps;
    RecordEmulationPass(op, report.Code, pass, plan.FullPasses);
    logs.LogEmulationResult(state, pass);
    if (b_->ForcesChanged) b_->ForcesChanged(op);
    RefreshPocketFlags(op.Pocket);
    if (visual) w_.Charts.EmulationImage.SetPicture(BitmapOf(*picture_));
  };

  const double t0 = Now();
  const double shown = seconds_.Display;
  EmulationPasses run = RunEmulationPasses(op, input, plan, observer);
  seconds_.Emulation += Now() - t0 - (seconds_.Display - shown);

  if (run.Passes.empty()) {
    if (!w_.Calculating) return false;
    if (run.OutOfMemory) {
      EmulationFailed(
          op, "Ошибка!\nПроцедура эмуляции процесса резания невозможна. Недостачно памяти.",
          "*** Ошибка: Не удалось произвести эмуляцию процесса резания. Недостачно памяти.");
    } else {
      EmulationFailed(op, "Ошибка!\nПроцедура эмуляции процесса резания невозможна.",
                      "*** Ошибка: Не удалось произвести эмуляцию процесса резания.");
    }
    return false;
  }

  run.Rows = {};
  StoreEmulationPicture(op);
  Log(Format("==== Завершена эмуляция процесса резания для операции «%s» ====",
             GetOperationName(&op)));
  CompressAbove(*op.MotionStream);
  CompressAbove(*op.ForceSampleStream);
  return w_.Calculating;
}

// ---- Deflection -----------------------------------------------------------------------------

void CalculationPipeline::DeflectionStage(TOperationData& op, const OperationSettings& s) {
  PrepareDeflectionStage(op);
  chart::ColorGridSeries& grid = *w_.Charts.FreqSeries;
  grid.SetPaletteStyleIndex(s.Gamma);
  grid.SetSmoothing(s.Smooth);

  // The pocket's tool and resonances come with the operation; the setup gives the windows.
  DeflectionSettings settings =
      op.Pocket ? DeflectionInputOf(*op.Pocket, s.Setup).Settings : DeflectionSettings{};
  double width = s.Setup.DynamicWindowWidth;
  double shift = s.Setup.DynamicWindowShiftStep;
  // No run has many more than 1600 window positions; the shift stays a multiple of 0.1 s.
  if (op.Duration / shift > 1600) {
    shift = std::ceil(op.Duration / 160) / 10;
    if (!(shift > 0)) shift = 1.0;
    if (width < shift) width = shift;
  }
  w_.ResultsSaved = false;
  op.ForceSampleStream->SetLevel(ResultStream::kPlain);

  const bool visual = s.FrequencyVisual || s.Clip;
  settings.Dt = width / settings.N;
  settings.Shift = shift;
  settings.RedrawInterval = -1.0;

  if (visual) {
    w_.Charts.FreqChart.LeftAxis().SetAutomatic(true);
    w_.Charts.FreqChart.BottomAxis().SetAutomatic(true);
    w_.Analysis.PageControl2.SetActivePage(&w_.Charts.FreqPage);
    w_.PageControl2Change(&w_.Analysis.PageControl2);
    grid.Clear();
    w_.Charts.FreqChart.Title().lines.clear();
    grid.SetActive(true);
    Pump();
    settings.RedrawInterval = op.Duration / (s.Clip ? 100 : 20);
  } else {
    grid.SetActive(false);
    grid.Clear();
    w_.Charts.FreqChart.Title().lines.clear();
  }

  StageLogs logs([this](std::string_view line) { Log(line); }, [this] { return Now(); },
                 [this] {
                   UpdateIcons();
                   Pump();
                 });
  StageLogState state;
  state.Operation = &op;
  state.Pocket = op.Pocket;
  state.WindowWidth = width;
  state.WindowShift = shift;
  logs.LogDeflectionHeader(state);
  state.StartSeconds = Now();

  // The time axis is labelled with this run's shift from its first redraw on.
  w_.Charts.SpectrumWindowShift = shift;
  DeflectionWindow observer(*this, op, visual);
  if (s.Clip && settings.RedrawInterval >= 0) observer.OpenClip(s);
  const double t0 = Now();
  const double shown = seconds_.Display;
  const DeflectionResult result = CalcToolDeflection(&op, settings, *spectrogram_, observer);
  seconds_.Deflection += Now() - t0 - (seconds_.Display - shown);
  Pump();

  StoreSpectrumGrid(*spectrogram_, op);
  CompressAbove(*op.ForceSampleStream);
  state.Result = result.Code;
  RecordDeflection(op, result.Code);
  logs.LogDeflectionResult(state);
  RefreshPocketFlags(op.Pocket);
}

// ---- One operation --------------------------------------------------------------------------

CalculationPipeline::OperationSettings CalculationPipeline::ReadSettings() {
  const RunWindow& f = w_;
  OperationSettings s;
  s.Detail = static_cast<CalcDetail>(f.Analysis.CalcDetailCombo.ItemIndex());
  s.Keep = f.Setup.NonRecalcCheck.Checked();
  s.PathVisual = f.Analysis.ToolPathVisualizationCheck.Checked();
  s.EmulationVisual = f.Analysis.EmulationVisualizationCheck.Checked();
  s.FrequencyVisual = f.Analysis.FrequencyVisualizationCheck.Checked();
  s.Clip = f.Setup.AnimationCheck.Checked();
  s.Animation = AnimationSetupOf(f.Setup);
  s.Gamma = f.Setup.SpectrGammaCombo.ItemIndex();
  s.Smooth = f.Setup.SpectrSmoothCheck.Checked();
  s.Setup = w_.ReadSetup();
  s.Limits = {s.Setup.ToolMaterialLimitStress, s.Setup.SpindelPower,
              static_cast<double>(s.Setup.SpindelSpindelEfficiency)};
  return s;
}

void CalculationPipeline::CalculateOperation(vcl::TreeNode& node) {
  TOperationData* op = PocketTree::OperationOf(node);
  if (!op || !b_) return;
  w_.ShownNode = nullptr;
  keptPutBack_ = false;
  Stage stage = Stage::None;  // the stage running, for a failure nobody expected
  try {
    const OperationSettings s = ReadSettings();
    const std::uint32_t statusBefore = op->Status;
    const StagePlan plan = StagesToRun(s.Detail, op->Status, s.Keep);
    op->Status = plan.Status;
    // A stage also needs the one before it reached: a failed pass leaves the stage below.
    if (plan.ToolPath) {
      stage = Stage::ToolPath;
      if (!ToolPathStage(*op, s, statusBefore)) return;
    }
    if (plan.Emulation && StageOf(op->Status) == Stage::ToolPath) {
      stage = Stage::Emulation;
      if (!EmulationStage(*op, s)) return;
    }
    if (plan.Deflection && StageOf(op->Status) == Stage::Emulation) {
      stage = Stage::Deflection;
      DeflectionStage(*op, s);
    }
  } catch (const std::exception& e) {
    // Nothing may cross the event loop: the running stage is recorded as failed, unless
    // the results it was about to replace went back in place.
    if (stage != Stage::None && !keptPutBack_) MarkFailed(*op, stage);
    RefreshPocketFlags(op->Pocket);
    Log(Format("*** Ошибка: %s", e.what()));
    Beep();
    w_.Ports.boxes.ShowMessage(
        {std::string("Ошибка!\n") + e.what(), {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
    UpdateIcons();
  }
}

}  // namespace wb
