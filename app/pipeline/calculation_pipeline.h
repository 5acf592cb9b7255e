#pragma once
// The calculation run of the pocket tree: which operations are calculated, where each one
// resumes, and the three stages in order (tool path, emulation, deflection) with their status
// words, pocket flags, logs and live display. Everything runs on the window's thread inside
// the Start handler; the message pump lets Stop and Pause in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/pipeline/neural_path_due.h"
#include "model/records.h"
#include "model/settings/setup_snapshot.h"
#include "model/stages/stage_result.h"
#include "platform/vcl/vcl.h"

namespace avi {
class Dib;
}

namespace chart {
class Chart;
class Commander;
}  // namespace chart

namespace wb {

class EventLog;
class PipelineCanvas;
class PocketTree;
class SharedServices;
class Spectrogram;
struct AnalysisPageControls;
struct ChartPagesControls;
struct ClipHost;
struct FrameControls;
struct LogPageControls;
struct ParametersPageControls;
struct SetupPageControls;
class WindowEngineObserver;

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

class CalculationPipeline {
 public:
  CalculationPipeline(RunWindow window, RunAreas areas);
  ~CalculationPipeline();
  CalculationPipeline(const CalculationPipeline&) = delete;
  CalculationPipeline& operator=(const CalculationPipeline&) = delete;

  // Attaches the window's services and hooks Start, Stop and the calculation detail.
  void Bind(PipelineBinding binding);
  // The window's painter: texts on the emulation picture and charts in clip frames.
  void SetCanvas(std::unique_ptr<PipelineCanvas> canvas);
  PipelineCanvas* Canvas() const { return canvas_.get(); }

  // Handler of StartCalcPocketKey (and of the calculation detail): calculates the selected node.
  void BeginCalculation(vcl::Component& sender);
  // Handler of StopCalcPocketKey.
  void StopCalculation(vcl::Component& sender);
  // One pocket node: its missing operation records, then every checked strategy.
  void CalculatePocketStrategies(vcl::TreeNode& node);
  // Every stage due of one operation node.
  void CalculateOperation(vcl::TreeNode& node);
  // The neural path planner's entry; the planner replaces it when it is wired in.
  std::function<StageResult(TOperationData& operation)> GenerateNeuralToolPath;
  // Told at a run's start which neural paths it will make, in order, and at its end that
  // there are none left (may be empty).
  std::function<void(const std::vector<NeuralPathDue>& due)> PlanNeuralToolPaths;
  // The host's callback 1 (empty: not registered): the operation and the host mode; Done
  // when the motions are in place.
  std::function<StageResult(TOperationData* operation, int hostMode)> CalcPocketCallBack;

  const PipelineSeconds& Seconds() const { return seconds_; }

 private:
  struct OperationSettings;
  struct KeptResults;
  class KeptResultsScope;
  class EmulationWindow;
  class DeflectionWindow;

  OperationSettings ReadSettings();
  // The tool-path worker: Done with a new path, Stopped (also without a path maker), Failed.
  StageResult BuildToolPath(TOperationData& op, const OperationSettings& s);
  bool ToolPathStage(TOperationData& op, const OperationSettings& s, std::uint32_t statusBefore);
  void HostPathFailed(const TOperationData& op);
  void RotatePath(TOperationData& op, const OperationSettings& s);
  bool EmulationStage(TOperationData& op, const OperationSettings& s);
  void DeflectionStage(TOperationData& op, const OperationSettings& s);
  void PrepareToolPathStage(TOperationData& op);
  void PrepareEmulationStage(TOperationData& op);
  void PrepareDeflectionStage(TOperationData& op);
  void ShowForceLimits(TOperationData& op, const OperationSettings& s, double time);
  void StoreEmulationPicture(TOperationData& op);
  void RefreshPocketFlags(TPocketData* pocket);
  void EmulationFailed(TOperationData& op, const char* box, const char* line);
  void SetRunKeys(bool running);
  // Settings the run cannot use, fit or finish: box and log line, and true.
  bool RefusedBeforeRun(const vcl::TreeNode& node);
  StageResult DefaultNeuralToolPath(TOperationData& op);
  // The neural paths a run of the node will make anew, as far as can be told before it.
  std::vector<NeuralPathDue> NeuralPathsDue(vcl::TreeNode& node);

  void Log(std::string_view line);
  void Beep();
  ClipHost Clips() const;
  WindowEngineObserver Reporter() const;
  void UpdateIcons();
  void Pump();
  double Now() const;

  RunWindow w_;
  RunAreas areas_;
  std::unique_ptr<PipelineBinding> b_;
  std::unique_ptr<Spectrogram> spectrogram_;
  std::unique_ptr<avi::Dib> picture_;
  std::unique_ptr<PipelineCanvas> canvas_;
  PipelineSeconds seconds_;
  KeptResults* kept_ = nullptr;    // while a path is being made anew (KeptResultsScope)
  bool keptPutBack_ = false;       // an exception left the path unmade: the results went back
  bool hostFailureShown_ = false;  // the box on a host without a path, once a run
  bool clearNeuralAfterRun_ = false;
};

}  // namespace wb
