#pragma once
// The state behind the exported functions: the one window, the host's module path, the two
// callback slots, and the rules the exports follow with and without a window. The toolkit
// side (the Qt widgets, the event pump) comes through WindowShell, so all of it runs on
// scripted ports in tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/host_pocket.h"
#include "api/workbench_api.h"
#include "app/window/form1.h"
#include "model/records.h"
#include "model/stages/stage_result.h"

namespace wb {

class CalculationPipeline;
class PipelineCanvas;
class ResultBrowser;
class WindowAreas;

// The run and the result browser meet here only: the browser follows the run's stage,
// force, spectrum and end events and starts runs through the pipeline; `clearNeural`
// forgets the neural analysis the run shares between strategies.
void ConnectRunAndBrowser(TForm1& form, CalculationPipeline& run, ResultBrowser& browser,
                          std::function<void()> clearNeural);

// What the window needs from the toolkit that shows it.
class WindowShell {
 public:
  virtual ~WindowShell() = default;
  // The ports of the window to be made.
  virtual vcl::UiPorts& Ports() = 0;
  // The window has been made (its settings read): build what shows it, owned by `parent`.
  virtual void Attach(TForm1& form, void* parent) = 0;
  // The painter of the run's texts on pictures and of chart clips for the attached window
  // (none: no texts on the emulation picture and no chart clips).
  virtual std::unique_ptr<PipelineCanvas> CanvasFor(TForm1& form);
  // The export dialog of one of the attached window's charts (none: nothing).
  virtual void ShowExportDialog(chart::Chart& chart);
  // Visible and in front.
  virtual void Show(TForm1& form) = 0;
  virtual void ProcessMessages() = 0;
  // The window is about to go.
  virtual void Detach(TForm1& form) = 0;
};

// What the exports need of the pocket tree and the results file: the window's own, unless
// a test puts something else in between.
class PocketPort {
 public:
  virtual ~PocketPort() = default;
  // A pocket of a known kind gets a record, a node and a series handle in pocket.GeometrySeries.
  virtual void AddPocket(WindowAreas& window, THostPocketData& pocket);
  // Handles the tree does not know (never handed out, or freed by DestroyPockets) are ignored.
  virtual void AddFloorCurve(WindowAreas& window, const double* points, std::int32_t count,
                             std::uint32_t series);
  virtual void DestroyPockets(WindowAreas& window);
  virtual void LoadResultsFile(WindowAreas& window, const std::string& fileName);
};

// The error box of an unknown unit code (no beep).
inline constexpr std::string_view kUnknownUnits =
    "Ошибка!\nНеизвестные единицы измерения, будут использоваться дюймы";

class Workbench {
 public:
  Workbench(WindowShell& shell, PocketPort& pockets);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  TForm1* Form1() const;
  // The areas of the window (null without a window).
  WindowAreas* Areas() const;
  // The calculation run of the window (null without a window).
  CalculationPipeline* Run() const;
  const std::string& HostModulePath() const { return hostModulePath_; }

  void SetUnits(std::int32_t unitCode);
  double GetEpsilon() const;
  void AddCircleMotion(TOperationData* operation, float feedPerMinute, float x, float y, float z,
                       float cx, float cy, float cz, float i, float j, float k, float radius,
                       std::int32_t turns);
  void AddLineMotion(TOperationData* operation, float feedPerMinute, float x, float y, float z);
  void GoToForm(std::int32_t code);
  void AddFloorCurve(const double* points, std::int32_t count, std::uint32_t series);
  void DestroyPockets();
  void SetActivePage(std::int32_t pageCode);
  void SetFormCaption(std::string_view cp1251Text);
  void AddPocket(THostPocketData* pocket);
  bool AddCallBack(void* procedure, std::int32_t index);
  void AddLogString(std::string_view cp1251Text);
  void ResizeForm(std::int32_t stateCode);
  void ShowForm(void* parent, std::string_view modulePath, std::string_view fileName);
  // FormDestroy and away; with askFirst the unsaved-results question may keep the window.
  // While a results file is read or written (FileBusy) the window stays: a load is told to
  // stop, a save goes on, and the caller asks again once it has ended.
  bool Unload(bool askFirst);
  // ShowForm, a save or a load is on the stack: they pump messages and go on with the window
  // afterwards.
  bool FileBusy() const;

  // The operation of the callback 1 that is running (null when none).
  TOperationData* RunningOperation() const { return running_; }

 private:
  struct OpenWindow;

  // Callback 1 as the window calls it: the operation is the one motions may go to meanwhile.
  // The host's answer read as its convention has it: above 0 done, 0 stopped, below 0 failed.
  StageResult CalcPocket(TOperationData* operation, int hostMode);
  // Callback 2 as the Reload key calls it.
  void ReloadGeometry();

  WindowShell& shell_;
  PocketPort& pockets_;
  // The window with every area that works on it (none before ShowForm and after Unload).
  std::unique_ptr<OpenWindow> window_;
  std::string hostModulePath_;
  CalcPocketProc calcPocket_ = nullptr;
  ReloadGeometryProc reloadGeometry_ = nullptr;
  TOperationData* running_ = nullptr;
  int showing_ = 0;            // ShowForm calls on the stack
  bool stopShowLoad_ = false;  // an unload came while ShowForm was under way
};

}  // namespace wb
