/*
 * Runs the cutting emulation of one operation and shows it in the window. Run clears the old
 * emulation results, builds the engine's input and a pass plan whose callbacks set up the force
 * chart, log each pass and refresh the picture, then hands both with an Observer to
 * RunEmulationPasses. The Observer turns the engine's callbacks into window work: pumping, force
 * points, drawing through the run's painter or with plain lines when there is none, the tool
 * marker and the clip. Time spent on display is kept apart from the emulation seconds. On success
 * the picture is stored as a bitmap in the operation's image stream.
 */
#include "app/pipeline/emulation_stage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/controls/setup_controls.h"
#include "app/pages/result_streams.h"
#include "app/pipeline/operation_settings.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pipeline/run_context.h"
#include "app/pipeline/tool_marker_look.h"
#include "app/pipeline/window_reporting.h"
#include "app/pockets/pocket_tree.h"
#include "model/result_stream.h"
#include "model/stages/operation_stages.h"
#include "model/stages/result_invalidation.h"
#include "platform/avi/dib.h"
#include "platform/text/format.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"
#include "simulation/emulation_runner.h"

namespace wb {

using text::Format;
namespace {
// Given to the engine as the input's LineHeight when the run has no canvas to measure text.
constexpr int kPictureLineHeight = 16;  // the warning band without a painter
}  // namespace

// The emulation reporting to the window: pump, Stop, progress, boxes, and with visualisation
// the force chart's points and limit lines, the picture's drawing, the tool marker and the
// clip of the picture with the force chart below it.
class EmulationStage::Observer : public WindowReporting<EmulationObserver> {
 public:
  // The references are held, not copied: the run, the engine's picture and the settings must
  // outlive the Observer, which Run keeps on its stack. visual is true for a live display or a
  // clip.
  Observer(RunContext& run, const avi::Dib& shown, const OperationSettings& s, bool visual)
      : WindowReporting(run.Reporter()), run_(run), shown_(shown), s_(s), visual_(visual) {}
  // Closing here also ends a clip that is still open when Run returns early.
  ~Observer() override { CloseAviClip(clip_); }

  // run_.Now() is in seconds as a double; it is cast to the engine clock's own duration.
  Clock::time_point Now() override {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(run_.Now())));
  }
  void Beep() override { run_.Beep(); }
  // The picture on the window follows the drawing at the engine's pace of pumping.
  bool Pump() override {
    // The window takes the picture only when something was drawn since the last pump, and the time
    // SetPicture takes goes to the display seconds that Run later subtracts from the emulation
    // time.
    if (pictureDrawn_) {
      pictureDrawn_ = false;
      const double t0 = run_.Now();
      run_.Window.Charts.EmulationImage.SetPicture(BitmapOf(shown_));
      run_.Seconds.Display += run_.Now() - t0;
    }
    return WindowReporting::Pump();
  }

  // Without visualisation the points are dropped; the time spent adding them counts as display
  // time.
  void ForcePoint(double time, double force) override {
    if (!visual_) return;
    const double t0 = run_.Now();
    run_.Window.Charts.ForceSeries->Add(time, force);
    run_.Seconds.Display += run_.Now() - t0;
  }
  // Only the Tool and Spindel kinds switch a line on; any other kind changes nothing.
  void ShowLimitLine(ForceLimitKind which) override {
    if (!visual_) return;
    ChartPagesControls& charts = run_.Window.Charts;
    if (which == ForceLimitKind::Tool) charts.ForceToolLimitSeries->SetActive(true);
    if (which == ForceLimitKind::Spindel) charts.ForceSpindelLimitSeries->SetActive(true);
  }

  // pictureDrawn_ follows visual, so Pump refreshes the window only when the picture is shown.
  // Without a painter each segment is drawn as a white line between its two ends, mapped to pixels
  // by the layout.
  void DrawContour(avi::Dib& picture, const PictureLayout& layout,
                   std::span<const ContourSegment> contour, int penWidth) override {
    pictureDrawn_ = visual_;
    if (PipelineCanvas* canvas = run_.Canvas.get()) {
      canvas->DrawContour(picture, layout, contour, penWidth);
      return;
    }
    for (const ContourSegment& g : contour) {
      DrawPlainLine(picture, layout.ToPixel(g.X1, g.Y1), layout.ToPixel(g.X2, g.Y2), bgr::kWhite,
                    penWidth);
    }
  }
  // Without a painter no warning text is drawn.
  void DrawWarning(avi::Dib& picture, std::string_view text, int y) override {
    if (run_.Canvas) run_.Canvas->DrawWarning(picture, text, y);
  }
  // Without a painter each mark is a red filled ellipse of size by size pixels from its point;
  // size 5 at (10, 20) fills 10..14 by 20..24.
  void PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks,
                          int size) override {
    if (run_.Canvas) {
      run_.Canvas->PaintOverloadMarks(picture, marks, size);
      return;
    }
    for (const PicturePoint& m : marks) {
      FillPlainEllipse(picture, m.X, m.Y, m.X + size - 1, m.Y + size - 1, bgr::kRed);
    }
  }
  // The marker is kept even without visualisation, so that clip frames can draw it; the window's
  // shape is only updated when visual.
  void ShowToolMarker(const ToolMarker& marker) override {
    marker_ = marker;
    if (!visual_) return;
    pictureDrawn_ = true;  // the footprint of the step
    ShapeControl& shape = run_.Window.Charts.ToolShape;
    const ToolMarkerLook look = ToolMarkerLookOf(marker.State);
    shape.SetLook(look.Pen, look.Brush);
    shape.SetBounds(marker.Left, marker.Top, marker.Size, marker.Size);
    shape.SetVisible(true);
  }
  // The shape is hidden even without visualisation, and the clip stops drawing the marker on later
  // frames.
  void HideToolMarker() override {
    marker_.Visible = false;
    run_.Window.Charts.ToolShape.SetVisible(false);
  }

  // The engine's picture is always the first clip picture; with a painter and an area other than
  // Small the force chart is added as the second. dx and dy move the marker from picture
  // coordinates to the picture's place in the frame; a box at left 8, top 8 placed at 0, 0 gives
  // dx = dy = -8.
  bool OpenClip(const avi::Dib& picture, const PictureLayout& layout) override {
    PipelineCanvas* const canvas = run_.Canvas.get();
    ChartPagesControls& charts = run_.Window.Charts;
    const PictureLayout::Box box = layout.PictureBox();
    const ClipRect pictureBox{box.Left, box.Top, box.Right, box.Bottom};
    FrameArea area = GetAnimationAreaType(s_.Animation);
    // Without a painter the force chart cannot be taken: the picture alone.
    if (!canvas) area = FrameArea::Small;
    chart::ChartLayout forceLayout;
    picture_ = std::make_unique<DibClipPicture>(picture);
    ClipSubject subject;
    subject.Pictures = {picture_.get()};
    if (area != FrameArea::Small) {
      forceLayout = canvas->LayoutOf(charts.ForceChart);
      chart_ = canvas->PictureOf(charts.ForceChart);
      subject.Pictures.push_back(chart_.get());
    }
    subject.Layout =
        EmulationFrameLayoutOf(pictureBox, area == FrameArea::Small ? nullptr : &charts.ForceChart,
                               area == FrameArea::Small ? nullptr : &forceLayout, area);
    const FramePart& part = subject.Layout.Parts.at(0);
    const int dx = part.DestLeft - box.Left, dy = part.DestTop - box.Top;
    subject.Decorate = [this, dx, dy](avi::Dib& frame) {
      if (run_.Canvas && marker_.Visible) run_.Canvas->DrawToolMarker(frame, marker_, dx, dy);
    };
    clip_ = OpenAviClip(ClipKind::Emulation, GetAnimationPixelFormat(s_.Animation),
                        std::move(subject), run_.Clips());
    return clip_.Enabled;
  }
  // The stored marker is what the clip's Decorate step draws on this frame; only a Failed append
  // returns false.
  bool WriteClipFrame(const avi::Dib& /*picture*/, const PictureLayout& /*layout*/,
                      const ToolMarker& marker) override {
    marker_ = marker;
    // The engine beeps, logs and stops recording after a failed frame.
    return AppendClipFrame(clip_, run_.Clips()) != ClipFrameResult::Failed;
  }
  void CloseClip() override { CloseAviClip(clip_); }

 private:
  RunContext& run_;
  const avi::Dib& shown_;  // the picture the engine draws on
  const OperationSettings& s_;
  bool visual_;
  bool pictureDrawn_ = false;  // since the window last took the picture
  ToolMarker marker_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> picture_, chart_;
};

// The picture lives as long as the stage, so the Observer's reference and the input's pointer stay
// valid through a whole Run.
EmulationStage::EmulationStage(RunContext& run)
    : run_(run), w_(run.Window), picture_(std::make_unique<avi::Dib>()) {}

EmulationStage::~EmulationStage() = default;

// Results are invalidated before the icons update, so the tree shows them gone; the pump lets the
// window redraw before the long run.
void EmulationStage::Prepare(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kEmulation);
  run_.UpdateIcons();
  w_.Charts.ForceChart.Title().lines.clear();
  run_.Pump();
}

// Reports a failure with a beep, the message box and the log line, marks the emulation stage
// failed and compresses both streams the same way a successful run does.
void EmulationStage::Failed(TOperationData& op, const char* box, const char* line) {
  run_.Beep();
  w_.Ports.boxes.ShowMessage({box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  MarkFailed(op, Stage::Emulation);
  run_.Log(line);
  run_.UpdateIcons();
  run_.Pump();
  CompressAbove(*op.MotionStream);
  CompressAbove(*op.ForceSampleStream);
}

// Draws each limit as a flat two-point line from 0 to time; with a tool limit of 800 and time 12,
// the tool line runs from (0, 800) to (12, 800). Only the line of the governing limit from
// ForceLimitKind::Smaller is switched on, and the force series is cleared and switched back on to
// take the new pass's points.
void EmulationStage::ShowForceLimits(TOperationData& op, const OperationSettings& s, double time) {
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

// The stream is reset to the picture's ImageSize before the BMP bytes are written.
void EmulationStage::StorePicture(TOperationData& op) {
  const std::vector<std::uint8_t> bmp = picture_->ToBmp();
  ResetResultStream(*op.EmulationImageStream, static_cast<std::int64_t>(picture_->ImageSize()));
  op.EmulationImageStream->Write(bmp);
}

// Returns false when there is no pocket, when the window stops calculating, or when the emulation
// fails.
bool EmulationStage::Run(TOperationData& op, const OperationSettings& s) {
  Prepare(op);
  op.MotionStream->SetLevel(ResultStream::kPlain);
  // Prepare has already cleared the old results, so an operation without a pocket is left with
  // none.
  if (!op.Pocket) return false;

  // A clip also needs the drawn picture, so it turns visualisation on even when the live display
  // is off.
  const bool visual = s.EmulationVisual || s.Clip;
  Observer observer(run_, *picture_, s, visual);
  EmulationInput input = EmulationInputOf(*op.Pocket, PocketTree::ContourOf(*op.Pocket), s.Setup);
  // The picture fills the panel; measure runs draw nothing.
  input.Picture = picture_.get();
  // max keeps the picture at least 1 by 1 pixel when the panel has no client area.
  input.PictureWidth = std::max(1, w_.Charts.EmulationPanel.ClientWidth());
  input.PictureHeight = std::max(1, w_.Charts.EmulationPanel.ClientHeight());
  input.LineHeight = run_.Canvas ? run_.Canvas->LineHeight() : kPictureLineHeight;
  input.PictureVisible = visual;
  input.RecordClip = s.Clip;
  input.ForceSeriesShown = visual;
  input.WideContour = w_.Setup.ChartFitCheck.Checked();

  // state is shared by the pass callbacks: BeforePass sets the start time, AfterPass fills in the
  // pass's result before each log block.
  StageLogs logs = run_.Logs();
  StageLogState state;
  state.Operation = &op;
  state.Pocket = op.Pocket;
  state.EmulationArraySize = s.Setup.EmulationArraySize;
  state.OverloadProtection = s.Setup.EnableOverloadProtection;

  EmulationPassPlan plan;
  // The same count is given to RecordEmulationPass for each pass's status.
  plan.FullPasses = 3;
  plan.OverloadProtection = s.Setup.EnableOverloadProtection;
  // Only the live force chart needs the next pass's time axis.
  plan.MeasureBetweenPasses = visual;
  // Returns false once the window is no longer calculating. With visualisation it switches to the
  // force page; otherwise it hides the picture and clears and switches off all three force series.
  plan.Measured = [&](const EmulationReport&) {
    if (!w_.Calculating) return false;
    op.ForceSampleStream->SetLevel(ResultStream::kPlain);
    w_.Charts.EmulationImage.SetBounds(0, 0, w_.Charts.EmulationPanel.ClientWidth(),
                                       w_.Charts.EmulationPanel.ClientHeight());
    w_.ResultsSaved = false;
    if (visual) {
      w_.Analysis.PageControl2.SetActivePage(&w_.Charts.ForcePage);
      w_.PageControl2Change(&w_.Analysis.PageControl2);
      run_.Pump();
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
  // The time spent redrawing the limits counts as display time, not emulation time.
  plan.BeforePass = [&](int pass, double time) {
    if (visual) {
      const double t0 = run_.Now();
      ShowForceLimits(op, s, time);
      run_.Seconds.Display += run_.Now() - t0;
      run_.Pump();
    }
    logs.LogEmulationHeader(state, pass);
    state.StartSeconds = run_.Now();
  };
  // Each pass updates the status, the log, the listeners and the pocket flags, then puts the
  // finished picture on the window when it is shown.
  plan.AfterPass = [&](int pass, const EmulationReport& report) {
    state.Result = report.Code;
    state.PathLength = report.PathLength;
    state.EmulationSteps = report.Steps;
    RecordEmulationPass(op, report.Code, pass, plan.FullPasses);
    logs.LogEmulationResult(state, pass);
    if (run_.Events.ForcesChanged) run_.Events.ForcesChanged(op);
    run_.RefreshPocketFlags(op.Pocket);
    if (visual) w_.Charts.EmulationImage.SetPicture(BitmapOf(*picture_));
  };

  // Emulation seconds are the elapsed time minus the display time added during the passes; 10 s
  // elapsed with 2.5 s of display adds 7.5 s.
  const double t0 = run_.Now();
  const double shown = run_.Seconds.Display;
  EmulationPasses passes = RunEmulationPasses(op, input, plan, observer);
  run_.Seconds.Emulation += run_.Now() - t0 - (run_.Seconds.Display - shown);

  // With no passes, a stop by the user ends quietly; any other cause shows a failure, with its own
  // message when memory ran out.
  if (passes.Passes.empty()) {
    if (!w_.Calculating) return false;
    if (passes.OutOfMemory) {
      Failed(op, "Ошибка!\nПроцедура эмуляции процесса резания невозможна. Недостачно памяти.",
             "*** Ошибка: Не удалось произвести эмуляцию процесса резания. Недостачно памяти.");
    } else {
      Failed(op, "Ошибка!\nПроцедура эмуляции процесса резания невозможна.",
             "*** Ошибка: Не удалось произвести эмуляцию процесса резания.");
    }
    return false;
  }

  passes.Rows = {};
  StorePicture(op);
  run_.Log(Format("==== Завершена эмуляция процесса резания для операции «%s» ====",
                  GetOperationName(&op)));
  CompressAbove(*op.MotionStream);
  CompressAbove(*op.ForceSampleStream);
  // A stop during the final steps still ends the run.
  return w_.Calculating;
}

}  // namespace wb
