#pragma once
// What every stage of a calculation run works with: the window's controls and fields, the
// areas beside them, the events the run raises, the window's painter and the seconds spent;
// and the run's one way to log, beep, pump, read the clock and keep the tree's icons and the
// pocket flags in step with the status words. The stages call it; it calls none of them.

#include <functional>
#include <memory>
#include <string_view>

#include "app/pockets/stage_logs.h"
#include "model/records.h"
#include "model/settings/setup_snapshot.h"
#include "platform/vcl/vcl.h"

namespace chart {
class Chart;
class Commander;
}  // namespace chart

namespace wb {

class EventLog;
class PipelineCanvas;
class PocketTree;
class ResultStream;
class SharedServices;
class WindowEngineObserver;
struct AnalysisPageControls;
struct ChartPagesControls;
struct ClipHost;
struct FrameControls;
struct LogPageControls;
struct ParametersPageControls;
struct SetupPageControls;

// The window as the run sees it: the groups it reads and shows on, the window's fields it
// keeps, and what it asks of the frame.
struct RunWindow {
  AnalysisPageControls& Analysis;  // the tree, the keys, the detail list, the switches
  ChartPagesControls& Charts;      // the path, the force and spectrum displays
  const SetupPageControls& Setup;  // the strategies to run, the clip and spectrum options
  ParametersPageControls& ParametersControls;  // the Apply key
  const LogPageControls& LogPage;              // whether the host said why its path failed
  FrameControls& Frame;                        // the chart toolbar and its black-and-white key
  vcl::UiPorts& Ports;

  bool& Calculating;
  TPocketData*& CalculatingPocket;
  bool& ResultsSaved;
  vcl::TreeNode*& ShownNode;
  const double& Epsilon;

  // The running flag and the keys that wait for a run's end.
  std::function<void(bool running)> SetCalculating;
  // A tab of the chart pages was changed in code: the toolbar follows.
  std::function<void(vcl::Component* sender)> PageControl2Change;
  std::function<void(vcl::Component& sender)> ButtonBWClick;
  std::function<void(chart::Chart* chart, chart::Commander* toolbar)> ResetChartView;
  // The Setup values as the engines take them.
  std::function<SetupSnapshot()> ReadSetup;
};

// The areas of the window the run works with beside its controls.
struct RunAreas {
  SharedServices& Services;
  EventLog& Log;
  PocketTree& Pockets;
  // Whether parameter changes wait for Apply (the key comes back after a run only then).
  std::function<bool()> HasParameterConflicts;
  // Whether a results file is being read or written: no run starts meanwhile.
  std::function<bool()> FileBusy;
};

// What the pipeline needs beyond the window's controls, fields, tree, log and services, and
// the events it raises for the areas that follow a run (each may be empty).
struct PipelineBinding {
  // Forgets the extremum-line analysis the neural strategies of one pocket share.
  std::function<void()> ClearNeuralAnalysisArrays;
  // A stage has begun or ended, or a status word has changed: the tree's icons follow.
  std::function<void()> StageChanged;
  // An emulation pass has stored the operation's force samples.
  std::function<void(const TOperationData&)> ForcesChanged;
  // The live spectrogram of the operation has been redrawn.
  std::function<void(const TOperationData&)> SpectrumChanged;
  // The run is over and the keys are back: the selected node is shown again.
  std::function<void()> RunFinished;
};

// Seconds of the monotonic clock spent in each part of the runs so far.
struct PipelineSeconds {
  double ToolPath = 0;    // the host's tool paths
  double Neural = 0;      // the neural path planner
  double Emulation = 0;   // the emulation runs (measure and passes)
  double Deflection = 0;  // the deflection analyses
  double Display = 0;     // drawing the path, its rotation, the force and spectrum charts
};

class RunContext {
 public:
  RunContext(RunWindow window, RunAreas areas);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  RunWindow Window;
  RunAreas Areas;
  PipelineBinding Events;
  std::unique_ptr<PipelineCanvas> Canvas;  // the window's painter; null without one
  PipelineSeconds Seconds;

  void Log(std::string_view line);
  void Beep();
  ClipHost Clips() const;
  // The engines' pump, progress, log and boxes on the window.
  WindowEngineObserver Reporter() const;
  void UpdateIcons();
  void Pump();
  double Now() const;
  // The pocket's result flags from the status words of its operations.
  void RefreshPocketFlags(TPocketData* pocket);
  // The log blocks of a stage, with the icons and the events served after each.
  StageLogs Logs();
};

// Packed while the next stage runs.
void CompressAbove(ResultStream& stream);

}  // namespace wb
