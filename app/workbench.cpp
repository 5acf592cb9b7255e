#include "app/workbench.h"

#include "app/pipeline/calculation_pipeline.h"
#include "app/pipeline/neural_window.h"
#include "app/pipeline/pipeline_canvas.h"
#include "model/motion_stream.h"
#include "platform/text/cp1251.h"

namespace wb {

ResultBrowserBinding BrowserBindingOf(TForm1& form) {
  return {form,
          form,
          form,
          form,
          form.Parameters,
          *form.Cnc,
          form.Ports().cursor,
          form.Calculating,
          form.CalculatingPocket,
          form.ShownPocket,
          form.ShownNode,
          form.Epsilon};
}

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

std::unique_ptr<PipelineCanvas> WindowShell::CanvasFor(TForm1& /*form*/) { return nullptr; }

void PocketPort::AddPocket(TForm1& form, THostPocketData& pocket) {
  form.Pockets.AddPocketToTree(pocket);
}

void PocketPort::AddFloorCurve(TForm1& form, const double* points, std::int32_t count,
                               std::uint32_t series) {
  if (chart::Vector3DSeries* contour = form.Pockets.SeriesOfHandle(series)) {
    form.Pockets.AddFloorCurvePoints(points, count, contour);
  }
}

void PocketPort::DestroyPockets(TForm1& form) { form.Pockets.DestroyPocketsFromHost(); }

void PocketPort::LoadResultsFile(TForm1& form, const std::string& fileName) {
  form.ResultsFile.LoadResultsFile(fileName);
}

Workbench::Workbench(WindowShell& shell, PocketPort& pockets) : shell_(shell), pockets_(pockets) {}

Workbench::~Workbench() = default;

void Workbench::SetUnits(std::int32_t unitCode) {
  if (!form_) return;
  if (unitCode != 1 && unitCode != 2) {
    form_->Ports().boxes.ShowMessage(
        {std::string(kUnknownUnits), {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  }
  form_->UnitsFactor = unitCode == 1 ? 1.0 : 25.4;
}

double Workbench::GetEpsilon() const {
  if (!form_) return 0.1;
  // Before the host's first SetUnits the factor is 0: the tolerance as it stands, not inf.
  if (form_->UnitsFactor == 0.0) return form_->Epsilon;
  return form_->Epsilon / form_->UnitsFactor;
}

void Workbench::AddCircleMotion(TOperationData* operation, float feedPerMinute, float x, float y,
                                float z, float cx, float cy, float cz, float i, float j, float k,
                                float radius, std::int32_t turns) {
  if (!form_ || operation == nullptr || operation != running_) return;
  WriteCircleMotion(*operation, feedPerMinute, x, y, z, cx, cy, cz, i, j, k, radius, turns);
}

void Workbench::AddLineMotion(TOperationData* operation, float feedPerMinute, float x, float y,
                              float z) {
  if (!form_ || operation == nullptr || operation != running_) return;
  WriteLineMotion(*operation, feedPerMinute, x, y, z);
}

void Workbench::GoToForm(std::int32_t code) {
  if (!form_ || code != 1) return;
  form_->GoToAnalysisPage();
  form_->StartCalcPocketKey.SetEnabled(true);
  form_->StopCalcPocketKey.SetEnabled(false);
}

void Workbench::AddFloorCurve(const double* points, std::int32_t count, std::uint32_t series) {
  if (!form_ || points == nullptr || count < 2 || series == 0) return;
  pockets_.AddFloorCurve(*form_, points, count, series);
}

void Workbench::DestroyPockets() {
  if (form_) pockets_.DestroyPockets(*form_);
}

void Workbench::SetActivePage(std::int32_t pageCode) {
  if (!form_) return;
  if (pageCode == 0) form_->PageControl1.SetActivePage(&form_->LogPage);
  if (pageCode == 1) form_->PageControl1.SetActivePage(&form_->AnalysisPage);
}

void Workbench::SetFormCaption(std::string_view cp1251Text) {
  if (form_) form_->SetCaption(text::Cp1251ToUtf8(cp1251Text));
}

void Workbench::AddPocket(THostPocketData* pocket) {
  if (form_ && pocket != nullptr) pockets_.AddPocket(*form_, *pocket);
}

bool Workbench::AddCallBack(void* procedure, std::int32_t index) {
  if (index == 1) {
    calcPocket_ = reinterpret_cast<CalcPocketProc>(procedure);
  } else if (index == 2) {
    reloadGeometry_ = reinterpret_cast<ReloadGeometryProc>(procedure);
  } else {
    return false;
  }
  BindCallbacks();
  return true;
}

void Workbench::AddLogString(std::string_view cp1251Text) {
  if (form_) form_->Log.AppendLogLine(text::Cp1251ToUtf8(cp1251Text));
}

void Workbench::ResizeForm(std::int32_t stateCode) {
  if (!form_) return;
  switch (stateCode) {
    case 0:
      form_->SetState(vcl::WindowState::kNormal);
      break;
    case 1:
      form_->SetState(vcl::WindowState::kMinimized);
      break;
    case 2:
      form_->SetState(vcl::WindowState::kMaximized);
      break;
    default:
      break;
  }
}

void Workbench::ShowForm(void* parent, std::string_view modulePath, std::string_view fileName) {
  if (!fileName.empty() && FileBusy()) {
    // Not a second file over one being read: its nodes are still being filled.
    if (form_) {
      form_->Log.AppendLogLine("*** Ошибка: файл «" + std::string(fileName) +
                               "» не загружен: идет чтение или запись другого файла");
    }
    fileName = {};
  }
  ++showing_;
  if (showing_ == 1) stopShowLoad_ = false;
  if (!form_) {
    hostModulePath_ = std::string(modulePath);
    form_ = std::make_unique<TForm1>(shell_.Ports());
    form_->HostModulePath = hostModulePath_;
    AssembleAreas();
    form_->FormCreate(*form_);
    BindCallbacks();
    shell_.Attach(*form_, parent);
    if (std::unique_ptr<PipelineCanvas> canvas = shell_.CanvasFor(*form_)) {
      run_->SetCanvas(std::move(canvas));
    }
  }
  shell_.Show(*form_);
  shell_.ProcessMessages();
  if (!fileName.empty() && !stopShowLoad_) {
    pockets_.LoadResultsFile(*form_, std::string(fileName));
    shell_.ProcessMessages();
  }
  --showing_;
}

// The areas of the window beyond its own: the result browser, the neural adapter and the run,
// each handed what it calls of the others.
void Workbench::AssembleAreas() {
  browser_ = std::make_unique<ResultBrowser>(BrowserBindingOf(*form_));
  CalculationPipeline* const run = (run_ = std::make_unique<CalculationPipeline>(*form_)).get();
  NeuralWindow* const neural =
      (neural_ = std::make_unique<NeuralWindow>(*form_, [run] { return run->Canvas(); })).get();
  run->GenerateNeuralToolPath = [neural](TOperationData& op) {
    return neural->GenerateNeuralToolPath(op);
  };
  ConnectRunAndBrowser(*form_, *run, *browser_, [neural] { neural->ClearNeuralAnalysisArrays(); });
  form_->Pockets.SetUpdatePocketTreeIcons(
      [browser = browser_.get()] { browser->UpdatePocketTreeIcons(); });
  browser_->HookEvents();
}

void Workbench::ReleaseAreas() {
  run_.reset();
  neural_.reset();
  browser_.reset();
  form_.reset();
}

bool Workbench::FileBusy() const { return showing_ > 0 || (form_ && form_->ResultsFile.Busy()); }

bool Workbench::Unload(bool askFirst) {
  if (!form_) return true;
  if (FileBusy()) {
    stopShowLoad_ = true;
    form_->ResultsFile.StopLoad();
    return false;
  }
  if (askFirst && form_->ConfirmDiscardResults && !form_->ConfirmDiscardResults()) return false;
  form_->FormDestroy(*form_);
  shell_.Detach(*form_);
  ReleaseAreas();
  running_ = nullptr;
  return true;
}

int Workbench::CalcPocket(TOperationData* operation, int hostMode) {
  if (calcPocket_ == nullptr) return -1;  // an empty slot fails like a failed host path
  TOperationData* const outer = running_;
  running_ = operation;
  const int result = calcPocket_(operation, hostMode);
  running_ = outer;
  return result;
}

void Workbench::BindCallbacks() {
  if (!form_) return;
  run_->CalcPocketCallBack = [this](TOperationData* op, int mode) { return CalcPocket(op, mode); };
  if (reloadGeometry_ != nullptr) {
    form_->ReloadGeometryCallBack = [proc = reloadGeometry_] { proc(); };
  } else {
    form_->ReloadGeometryCallBack = nullptr;
  }
}

}  // namespace wb
