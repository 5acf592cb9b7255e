#include "app/pipeline/deflection_stage.h"

#include <cmath>
#include <memory>
#include <utility>

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/pages/result_streams.h"
#include "app/pipeline/operation_settings.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pipeline/run_context.h"
#include "app/pipeline/window_reporting.h"
#include "model/result_stream.h"
#include "model/stages/operation_stages.h"
#include "model/stages/result_invalidation.h"
#include "simulation/deflection.h"
#include "simulation/spectrum_grid.h"
#include "simulation/spectrum_model.h"

namespace wb {

// The deflection analysis reporting to the window; with visualisation the spectrogram is
// drawn on FreqSeries at every redraw, with its palette, its title and the band layout and
// window shift its axes are labelled with, and a clip of FreqChart takes a frame each time.
class DeflectionStage::Observer : public WindowReporting<DeflectionObserver> {
 public:
  Observer(RunContext& run, const TOperationData& op, bool visual)
      : WindowReporting(run.Reporter()), run_(run), op_(op), visual_(visual) {}
  ~Observer() override { CloseAviClip(clip_); }

  // Opens the clip of the spectrum chart; a cancelled or failed one records nothing.
  void OpenClip(const OperationSettings& s) {
    PipelineCanvas* const canvas = run_.Canvas.get();
    if (!canvas) return;
    chart::Chart& freqChart = run_.Window.Charts.FreqChart;
    chart_ = canvas->PictureOf(freqChart);
    ClipSubject subject;
    subject.Layout = FrequencyFrameLayoutOf(freqChart, canvas->LayoutOf(freqChart),
                                            GetAnimationAreaType(s.Animation));
    subject.Pictures = {chart_.get()};
    clip_ = OpenAviClip(ClipKind::Frequency, GetAnimationPixelFormat(s.Animation),
                        std::move(subject), run_.Clips());
  }

  void Redraw(const Spectrogram& spectrogram) override {
    Draw(spectrogram);
    if (clip_.Enabled) wb::WriteClipFrame(clip_, run_.Clips());
  }
  void LoopEnded(const Spectrogram& /*spectrogram*/) override {
    if (clip_.Enabled) wb::WriteClipFrame(clip_, run_.Clips());
    CloseAviClip(clip_);
  }
  void Finished(const Spectrogram& spectrogram) override { Draw(spectrogram); }

 private:
  void Draw(const Spectrogram& s) {
    RunWindow& f = run_.Window;
    // The frequency axis is labelled from the bands of the analysis that is running.
    if (s.WindowCount() > 0) {
      f.Charts.SpectrumBandBase = s.BandBase();
      f.Charts.SpectrumPointsPerDecade = s.PointsPerDecade();
    }
    if (!visual_) return;
    const double t0 = run_.Now();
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
    if (run_.Events.SpectrumChanged) run_.Events.SpectrumChanged(op_);
    run_.Seconds.Display += run_.Now() - t0;
  }

  RunContext& run_;
  const TOperationData& op_;
  bool visual_;
  ClipState clip_;
  std::unique_ptr<ClipPicture> chart_;
};

DeflectionStage::DeflectionStage(RunContext& run)
    : run_(run), w_(run.Window), spectrogram_(std::make_unique<Spectrogram>()) {}

DeflectionStage::~DeflectionStage() = default;

void DeflectionStage::Prepare(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kDeflection);
  run_.UpdateIcons();
  run_.Pump();
}

void DeflectionStage::Run(TOperationData& op, const OperationSettings& s) {
  Prepare(op);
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
    run_.Pump();
    settings.RedrawInterval = op.Duration / (s.Clip ? 100 : 20);
  } else {
    grid.SetActive(false);
    grid.Clear();
    w_.Charts.FreqChart.Title().lines.clear();
  }

  StageLogs logs = run_.Logs();
  StageLogState state;
  state.Operation = &op;
  state.Pocket = op.Pocket;
  state.WindowWidth = width;
  state.WindowShift = shift;
  logs.LogDeflectionHeader(state);
  state.StartSeconds = run_.Now();

  // The time axis is labelled with this run's shift from its first redraw on.
  w_.Charts.SpectrumWindowShift = shift;
  Observer observer(run_, op, visual);
  if (s.Clip && settings.RedrawInterval >= 0) observer.OpenClip(s);
  const double t0 = run_.Now();
  const double shown = run_.Seconds.Display;
  const DeflectionResult result = CalcToolDeflection(&op, settings, *spectrogram_, observer);
  run_.Seconds.Deflection += run_.Now() - t0 - (run_.Seconds.Display - shown);
  run_.Pump();

  StoreSpectrumGrid(*spectrogram_, op);
  CompressAbove(*op.ForceSampleStream);
  state.Result = result.Code;
  RecordDeflection(op, result.Code);
  logs.LogDeflectionResult(state);
  run_.RefreshPocketFlags(op.Pocket);
}

}  // namespace wb
