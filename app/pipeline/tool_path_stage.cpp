#include "app/pipeline/tool_path_stage.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/pipeline/operation_settings.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pipeline/run_context.h"
#include "app/plots/chart_fit.h"
#include "app/plots/motion_drawing.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/log_page.h"
#include "app/window/frame_controls.h"
#include "model/result_stream.h"
#include "model/stages/operation_stages.h"
#include "model/stages/result_invalidation.h"
#include "model/tables.h"
#include "platform/text/format.h"

namespace wb {

using text::Format;
namespace {

constexpr double kSecondsPerDegree = 10.0 / 360.0;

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

// The results an operation held before its path is made anew. A run that brings no new path
// puts them back instead of leaving the operation empty.
struct ToolPathStage::KeptResults {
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
class ToolPathStage::KeptResultsScope {
 public:
  KeptResultsScope(ToolPathStage& p, TOperationData& op, KeptResults& kept)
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
  ToolPathStage& p_;
  TOperationData& op_;
  KeptResults& kept_;
  int exceptions_;
};

ToolPathStage::ToolPathStage(RunContext& run, const HostPathMaker& host,
                             const NeuralPathMaker& neural)
    : run_(run), w_(run.Window), host_(host), neural_(neural) {}

ToolPathStage::~ToolPathStage() = default;

StageResult ToolPathStage::BuildToolPath(TOperationData& op, const OperationSettings& s) {
  TPocketData* pocket = op.Pocket;
  if (pocket) pocket->Rapid = RapidFeedOrDefault(pocket->Rapid);
  const std::string name = GetOperationName(&op);
  run_.Log(Format("==== Формирование траектории инструмента для операции «%s» ====", name));
  const double start = run_.Now();

  StageResult r = StageResult::Stopped;
  if (op.Code >= 1 && op.Code <= 9) {
    // A host that fails says why in the log (and in its own box); one that does not, like the
    // standalone workbench's, leaves it to the workbench.
    const std::size_t linesBefore = w_.LogPage.LogMemo.Lines().size();
    const std::string lastBefore =
        linesBefore > 0 ? w_.LogPage.LogMemo.Lines().back() : std::string();
    r = host_ ? host_(&op, GetOperationHostMode(&op)) : StageResult::Failed;
    const auto& lines = w_.LogPage.LogMemo.Lines();
    const bool hostSaidWhy =
        lines.size() != linesBefore || (!lines.empty() && lines.back() != lastBefore);
    if (r == StageResult::Failed && !hostSaidWhy) HostPathFailed(op);
  } else if (op.Code >= -3 && op.Code <= -1) {
    const int a = 1 << (s.Setup.NeuralNetLayer1Size + 6);
    const int b = 1 << (s.Setup.NeuralNetLayer2Size + 8);
    run_.Log("Заданы параметры нейронной сети для анализа кармана:");
    run_.Log(Format("  - размер 1-го слоя клеточной нейросети: %d X %d ячеек.", a, a));
    run_.Log(Format("  - размер 2-го слоя клеточной нейросети: %d X %d ячеек.", b, b));
    if (neural_) {
      r = neural_(op, run_.Canvas.get());
    } else {
      run_.Log("*** Нейросетевой планировщик траектории не подключен.");
    }
    if (r == StageResult::Failed)
      run_.Log("*** Ошибка: Не удалось сформировать траекторию инструмента.");
    if (r == StageResult::Done) run_.Log("Траектория инструмента успешно сгенерирована.");
  }
  (op.Code < 0 ? run_.Seconds.Neural : run_.Seconds.ToolPath) += run_.Now() - start;

  MarkResult(op, Stage::ToolPath, r);
  if (r == StageResult::Stopped) {
    run_.Log("*** Операция формирования траектории инструмента прервана пользователем.");
  }
  run_.RefreshPocketFlags(pocket);
  run_.Log(
      Format("==== Завершено формирование траектории инструмента для операции «%s»: ====", name));
  run_.Log(Format("    -  статус завершения: «%s», время расчета: %.1f c.", StageStatusText(r),
                  run_.Now() - start));
  run_.Pump();
  return r;
}

void ToolPathStage::HostPathFailed(const TOperationData& op) {
  const bool kept = kept_ && kept_->Any();
  run_.Log(kept ? kHostPathFailedKeptLine : kHostPathFailedLine);
  // One box a run: a part without its host would ask once for every strategy.
  if (hostFailureShown_) return;
  hostFailureShown_ = true;
  std::string box = Format(kHostPathFailedBox, GetOperationName(&op));
  if (kept) box += kResultsKeptBox;
  run_.Beep();
  w_.Ports.boxes.ShowMessage({box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

void ToolPathStage::Prepare(TOperationData& op) {
  InvalidateOperationResults(&op, PocketFlags::kHostPath | PocketFlags::kNeuralPath);
  run_.UpdateIcons();
  run_.Pump();
}

bool ToolPathStage::Run(TOperationData& op, const OperationSettings& s,
                        std::uint32_t statusBefore) {
  keptPutBack_ = false;
  const bool visual = s.PathVisual || s.Clip;
  if (visual) {
    const double t0 = run_.Now();
    w_.Analysis.PageControl2.SetActivePage(&w_.Charts.GeometryPage);
    w_.PageControl2Change(&w_.Analysis.PageControl2);
    const chart::Series* own = op.Pocket ? op.Pocket->GeometrySeries : nullptr;
    for (chart::Series* series : w_.Charts.GeometryChart.SeriesList()) {
      series->SetActive(series == own);
    }
    FitChartAxesEqualScale(w_.Charts.GeometryChart, false);
    w_.ResetChartView(&w_.Charts.GeometryChart, &w_.Frame.TeeCommander);
    run_.Seconds.Display += run_.Now() - t0;
    run_.Pump();
  }

  StageResult r = StageResult::Done;  // a kept path
  if (StageOf(op.Status) == Stage::None) {
    KeptResults kept(op, statusBefore);
    {
      const KeptResultsScope scope(*this, op, kept);
      Prepare(op);
      op.MotionStream->SetLevel(ResultStream::kPlain);
      r = BuildToolPath(op, s);
    }
    CompressAbove(*op.MotionStream);
    if (r == StageResult::Failed && kept.Any()) {
      // No new path: the results the operation had stay as they were.
      kept.PutBack(op);
      run_.RefreshPocketFlags(op.Pocket);
    } else {
      w_.ResultsSaved = false;
    }
  }
  run_.UpdateIcons();
  if (r != StageResult::Done) return false;

  if (!visual) {
    run_.Pump();
    return w_.Calculating;
  }
  const double t0 = run_.Now();
  DrawMotionStream(op.MotionStream.get(), w_.Charts.PathSeries, nullptr, w_.Epsilon, 0);
  if (w_.Charts.PathSeries) w_.Charts.PathSeries->SetActive(true);
  run_.Seconds.Display += run_.Now() - t0;
  RotatePath(op, s);
  return w_.Calculating;
}

void ToolPathStage::RotatePath(TOperationData& op, const OperationSettings& s) {
  PipelineCanvas* const canvas = run_.Canvas.get();
  ClipState clip;
  std::unique_ptr<ClipPicture> picture;
  if (s.Clip && canvas && op.Pocket) {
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
    picture = canvas->PictureOf(w_.Charts.GeometryChart);
    ClipSubject subject;
    subject.Layout = ToolPathFrameLayoutOf(w_.Charts.GeometryChart,
                                           canvas->LayoutOf(w_.Charts.GeometryChart), minY, maxY);
    subject.Pictures = {picture.get()};
    clip = OpenAviClip(ClipKind::ToolPath, GetAnimationPixelFormat(s.Animation), std::move(subject),
                       run_.Clips());
  }
  // One full turn, paced by the clock so that it lasts at least 10 s on any machine; a clip
  // takes every second degree (181 frames).
  for (int step = 0; step <= 360 && w_.Calculating; ++step) {
    w_.Charts.GeometryChart.View().rotation = step;
    const double set = run_.Now();
    if (clip.Enabled && step % 2 == 0) {
      const double t0 = run_.Now();
      WriteClipFrame(clip, run_.Clips());
      run_.Seconds.Display += run_.Now() - t0;
    }
    // Sleeps out the rest of the degree; an event (Stop, Pause, a repaint) is served at once.
    while (w_.Calculating) {
      const double left = kSecondsPerDegree - (run_.Now() - set);
      if (!(left > 0)) break;
      w_.Ports.pump.WaitForEventsFor(left);
    }
  }
  CloseAviClip(clip);
}

}  // namespace wb
