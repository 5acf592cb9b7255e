/*
 * Serves an outside host: the host's entry points come through Workbench. The first ShowForm
 * creates the window and its areas, which then receive the host's pockets, floor curves, log lines
 * and motions; Unload tears them down. The window, areas, result browser, neural planner and
 * calculation run live together in OpenWindow and are wired to each other there. Two host
 * callbacks, kept as raw function pointers, compute a pocket's path and reload the geometry.
 * Motions the host reports are accepted only for the operation whose CalcPocket call is under way.
 */
#include "app/workbench.h"

#include "app/pages/result_browser.h"
#include "app/pipeline/calculation_pipeline.h"
#include "app/pipeline/neural_window.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/window_areas.h"
#include "model/motion_stream.h"
#include "platform/text/cp1251.h"

namespace wb {

// Forwards the run's stage, force, spectrum and finish events to the browser, and gives the
// browser a start action that begins the run. Both the browser and the run are captured by
// reference.
void ConnectRunAndBrowser(TForm1& form, CalculationPipeline& run, ResultBrowser& browser,
                          std::function<void()> clearNeural) {
  PipelineBinding binding;
  binding.ClearNeuralAnalysisArrays = std::move(clearNeural);
  binding.StageChanged = [&browser] { browser.UpdatePocketTreeIcons(); };
  binding.ForcesChanged = [&browser](const TOperationData& op) {
    browser.UpdateForceChartTitle(op);
  };
  binding.SpectrumChanged = [&browser](const TOperationData& op) {
    browser.UpdateFreqChartTitle(op);
  };
  binding.RunFinished = [&browser, &form] { browser.PocketTreeViewClick(form.PocketTreeView); };
  run.Bind(std::move(binding));
  browser.SetStartCalculation([&run](vcl::Component& sender) { run.BeginCalculation(sender); });
}

// The base shell returns no canvas, so ShowForm leaves the run's canvas unchanged; the base export
// dialog does nothing.
std::unique_ptr<PipelineCanvas> WindowShell::CanvasFor(TForm1& /*form*/) { return nullptr; }

void WindowShell::ShowExportDialog(chart::Chart& /*chart*/) {}

void PocketPort::AddPocket(WindowAreas& window, THostPocketData& pocket) {
  window.Pockets.AddPocketToTree(pocket);
}

void PocketPort::AddFloorCurve(WindowAreas& window, const double* points, std::int32_t count,
                               std::uint32_t series) {
  // A handle with no series behind it drops the points.
  if (chart::Vector3DSeries* contour = window.Pockets.SeriesOfHandle(series)) {
    window.Pockets.AddFloorCurvePoints(points, count, contour);
  }
}

void PocketPort::DestroyPockets(WindowAreas& window) { window.Pockets.DestroyPocketsFromHost(); }

void PocketPort::LoadResultsFile(WindowAreas& window, const std::string& fileName) {
  window.ResultsFile.LoadResultsFile(fileName);
}

// The window and its areas, each made after the ones it uses and handed what it calls of
// them; members go in the reverse order, the window last.
struct Workbench::OpenWindow {
  // Members are made in declaration order, each from the ones before it, and destroyed in reverse
  // with the form last. The lambdas capture this and the workbench, which owns the window through
  // window_ and so outlives them.
  explicit OpenWindow(Workbench& bench)
      : form(bench.shell_.Ports()),
        areas(form, {[&bench] { bench.ReloadGeometry(); },
                     [&bench](chart::Chart& chart) { bench.shell_.ShowExportDialog(chart); }}),
        browser(BrowserBindingOf(form, areas)),
        neural(NeuralBindingOf(form, areas)),
        run(RunWindowOf(form), RunAreasOf(areas)) {
    // The run lends the planner its painter with each path; the planner asks the run nothing.
    run.GenerateNeuralToolPath = [this](TOperationData& op, PipelineCanvas* canvas) {
      return neural.GenerateNeuralToolPath(op, canvas);
    };
    run.PlanNeuralToolPaths = [this](const std::vector<NeuralPathDue>& due) {
      neural.PlanAhead(due);
    };
    // The host path is called through CalcPocket, so running_ names the operation while the host
    // reports that operation's motions.
    run.CalcPocketCallBack = [&bench](TOperationData* op, int mode) {
      return bench.CalcPocket(op, mode);
    };
    ConnectRunAndBrowser(form, run, browser, [this] { neural.ClearNeuralAnalysisArrays(); });
    // Fills the icon hook that TreeBinding left empty, now that the browser exists.
    areas.Pockets.SetUpdatePocketTreeIcons([this] { browser.UpdatePocketTreeIcons(); });
    browser.HookEvents();
  }

  TForm1 form;
  WindowAreas areas;
  ResultBrowser browser;
  NeuralWindow neural;
  CalculationPipeline run;
};

Workbench::Workbench(WindowShell& shell, PocketPort& pockets) : shell_(shell), pockets_(pockets) {}

Workbench::~Workbench() = default;

TForm1* Workbench::Form1() const { return window_ ? &window_->form : nullptr; }
WindowAreas* Workbench::Areas() const { return window_ ? &window_->areas : nullptr; }
CalculationPipeline* Workbench::Run() const { return window_ ? &window_->run : nullptr; }

void Workbench::SetUnits(std::int32_t unitCode) {
  if (!window_) return;
  TForm1& form = window_->form;
  // Code 1 gives a factor of 1.0 and any other code 25.4; a code other than 1 or 2 shows the error
  // box first, but it still gets 25.4.
  if (unitCode != 1 && unitCode != 2) {
    form.Ports().boxes.ShowMessage(
        {std::string(kUnknownUnits), {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  }
  form.UnitsFactor = unitCode == 1 ? 1.0 : 25.4;
}

double Workbench::GetEpsilon() const {
  if (!window_) return 0.1;
  const TForm1& form = window_->form;
  // Before the host's first SetUnits the factor is 0: the tolerance as it stands, not inf.
  if (form.UnitsFactor == 0.0) return form.Epsilon;
  // Example: an Epsilon of 2.54 with a factor of 25.4 gives 0.1.
  return form.Epsilon / form.UnitsFactor;
}

void Workbench::AddCircleMotion(TOperationData* operation, float feedPerMinute, float x, float y,
                                float z, float cx, float cy, float cz, float i, float j, float k,
                                float radius, std::int32_t turns) {
  // Motions count only for the operation inside the current CalcPocket call; calls for any other
  // operation, or after the host has returned, are dropped.
  if (!window_ || operation == nullptr || operation != running_) return;
  WriteCircleMotion(*operation, feedPerMinute, x, y, z, cx, cy, cz, i, j, k, radius, turns);
}

void Workbench::AddLineMotion(TOperationData* operation, float feedPerMinute, float x, float y,
                              float z) {
  if (!window_ || operation == nullptr || operation != running_) return;
  WriteLineMotion(*operation, feedPerMinute, x, y, z);
}

void Workbench::GoToForm(std::int32_t code) {
  // Only code 1 has an effect: the first pocket is shown, the start key is enabled and the stop
  // key disabled.
  if (!window_ || code != 1) return;
  window_->areas.GoToAnalysisPage();
  window_->form.StartCalcPocketKey.SetEnabled(true);
  window_->form.StopCalcPocketKey.SetEnabled(false);
}

void Workbench::AddFloorCurve(const double* points, std::int32_t count, std::uint32_t series) {
  // A curve needs a non-null point array, at least two points and a nonzero series handle.
  if (!window_ || points == nullptr || count < 2 || series == 0) return;
  pockets_.AddFloorCurve(window_->areas, points, count, series);
}

void Workbench::DestroyPockets() {
  if (window_) pockets_.DestroyPockets(window_->areas);
}

void Workbench::SetActivePage(std::int32_t pageCode) {
  if (!window_) return;
  TForm1& form = window_->form;
  // 0 shows the log page and 1 the analysis page; any other code is ignored.
  if (pageCode == 0) form.PageControl1.SetActivePage(&form.LogPage);
  if (pageCode == 1) form.PageControl1.SetActivePage(&form.AnalysisPage);
}

void Workbench::SetFormCaption(std::string_view cp1251Text) {
  // Host texts arrive in CP1251 and are converted to UTF-8 for the window.
  if (window_) window_->form.SetCaption(text::Cp1251ToUtf8(cp1251Text));
}

void Workbench::AddPocket(THostPocketData* pocket) {
  if (window_ && pocket != nullptr) pockets_.AddPocket(window_->areas, *pocket);
}

bool Workbench::AddCallBack(void* procedure, std::int32_t index) {
  // Index 1 fills the pocket-path slot and index 2 the reload slot; a null procedure empties its
  // slot. Any other index returns false and changes nothing.
  if (index == 1) {
    calcPocket_ = reinterpret_cast<CalcPocketProc>(procedure);
  } else if (index == 2) {
    reloadGeometry_ = reinterpret_cast<ReloadGeometryProc>(procedure);
  } else {
    return false;
  }
  return true;
}

void Workbench::AddLogString(std::string_view cp1251Text) {
  if (window_) window_->areas.Log.AppendLogLine(text::Cp1251ToUtf8(cp1251Text));
}

void Workbench::ResizeForm(std::int32_t stateCode) {
  if (!window_) return;
  TForm1& form = window_->form;
  // The same codes as the settings file's window state: 0 normal, 1 minimized, 2 maximized; any
  // other code is ignored.
  switch (stateCode) {
    case 0:
      form.SetState(vcl::WindowState::kNormal);
      break;
    case 1:
      form.SetState(vcl::WindowState::kMinimized);
      break;
    case 2:
      form.SetState(vcl::WindowState::kMaximized);
      break;
    default:
      break;
  }
}

void Workbench::ShowForm(void* parent, std::string_view modulePath, std::string_view fileName) {
  // FileBusy stays true while any ShowForm is under way, including one re-entered through the
  // message processing below, so a nested call that brings a file drops it.
  if (!fileName.empty() && FileBusy()) {
    // Not a second file over one being read: its nodes are still being filled.
    if (window_) {
      window_->areas.Log.AppendLogLine("*** Ошибка: файл «" + std::string(fileName) +
                                       "» не загружен: идет чтение или запись другого файла");
    }
    fileName = {};
  }
  // showing_ counts nested shows, and only the outermost one clears a stop request left by an
  // earlier Unload.
  ++showing_;
  if (showing_ == 1) stopShowLoad_ = false;
  if (!window_) {
    hostModulePath_ = std::string(modulePath);
    window_ = std::make_unique<OpenWindow>(*this);
    TForm1& form = window_->form;
    // The path is kept on the workbench and handed to the form before FormCreate runs the window's
    // creation.
    form.HostModulePath = hostModulePath_;
    window_->areas.FormCreate();
    shell_.Attach(form, parent);
    // A null canvas leaves the run without a new one.
    if (std::unique_ptr<PipelineCanvas> canvas = shell_.CanvasFor(form)) {
      window_->run.SetCanvas(std::move(canvas));
    }
  }
  shell_.Show(window_->form);
  shell_.ProcessMessages();
  // While showing_ is positive, an Unload made during the message processing above cannot destroy
  // the window; it sets stopShowLoad_ instead, and the file is then not loaded.
  if (!fileName.empty() && !stopShowLoad_) {
    pockets_.LoadResultsFile(window_->areas, std::string(fileName));
    shell_.ProcessMessages();
  }
  --showing_;
}

bool Workbench::FileBusy() const {
  return showing_ > 0 || (window_ && window_->areas.ResultsFile.Busy());
}

bool Workbench::Unload(bool askFirst) {
  if (!window_) return true;
  // Busy means a show or a results-file load is under way. The load is asked to stop and false is
  // returned, so the caller has to try again later.
  if (FileBusy()) {
    stopShowLoad_ = true;
    window_->areas.ResultsFile.StopLoad();
    return false;
  }
  if (askFirst && !window_->areas.ResultsFile.ConfirmDiscardResults()) return false;
  // Pockets are freed and the form's own destroy runs before the shell lets go of the form.
  window_->areas.FormDestroy();
  shell_.Detach(window_->form);
  window_.reset();
  // With the window gone no operation is running, so any late motion reports are dropped.
  running_ = nullptr;
  return true;
}

StageResult Workbench::CalcPocket(TOperationData* operation, int hostMode) {
  // An empty slot fails like a failed host path.
  if (calcPocket_ == nullptr) return StageResult::Failed;
  // The previous running_ is saved and put back, so a CalcPocket nested inside the host's call
  // restores the outer operation when it returns.
  TOperationData* const outer = running_;
  running_ = operation;
  const int answer = calcPocket_(operation, hostMode);
  running_ = outer;
  return StageResultOf(answer);
}

void Workbench::ReloadGeometry() {
  // An empty slot makes the reload do nothing.
  if (reloadGeometry_ != nullptr) reloadGeometry_();
}

}  // namespace wb
