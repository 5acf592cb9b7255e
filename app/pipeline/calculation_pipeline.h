#pragma once
// The calculation run of the pocket tree: which operations are calculated and where each one
// resumes, and its stages in order (tool path, emulation, deflection), each in a file of its
// own. Everything runs on the window's thread inside the Start handler; the message pump lets
// Stop and Pause in.

#include <functional>
#include <memory>
#include <vector>

#include "app/pipeline/deflection_stage.h"
#include "app/pipeline/emulation_stage.h"
#include "app/pipeline/neural_path_due.h"
#include "app/pipeline/run_context.h"
#include "app/pipeline/tool_path_stage.h"
#include "model/records.h"
#include "model/stages/stage_result.h"
#include "platform/vcl/vcl.h"

namespace wb {

class PipelineCanvas;

class CalculationPipeline {
 public:
  CalculationPipeline(RunWindow window, RunAreas areas);
  ~CalculationPipeline();
  CalculationPipeline(const CalculationPipeline&) = delete;
  CalculationPipeline& operator=(const CalculationPipeline&) = delete;

  // Attaches the window's services and hooks Start, Stop and the calculation detail.
  void Bind(PipelineBinding binding);
  // The window's painter: texts on the emulation picture and charts in clip frames; the
  // neural planner is lent it with every path.
  void SetCanvas(std::unique_ptr<PipelineCanvas> canvas);
  PipelineCanvas* Canvas() const { return context_.Canvas.get(); }

  // Handler of StartCalcPocketKey (and of the calculation detail): calculates the selected node.
  void BeginCalculation(vcl::Component& sender);
  // Handler of StopCalcPocketKey.
  void StopCalculation(vcl::Component& sender);
  // One pocket node: its missing operation records, then every checked strategy.
  void CalculatePocketStrategies(vcl::TreeNode& node);
  // Every stage due of one operation node.
  void CalculateOperation(vcl::TreeNode& node);
  // The neural path planner (empty: not wired in, its paths stop with a log line).
  NeuralPathMaker GenerateNeuralToolPath;
  // Told at a run's start which neural paths it will make, in order, and at its end that
  // there are none left (may be empty).
  std::function<void(const std::vector<NeuralPathDue>& due)> PlanNeuralToolPaths;
  // The host's callback 1 (empty: not registered): the operation and the host mode; Done
  // when the motions are in place.
  HostPathMaker CalcPocketCallBack;

  const PipelineSeconds& Seconds() const { return context_.Seconds; }

 private:
  void ClearNeuralAnalysisArrays();

  RunContext context_;
  ToolPathStage toolPath_;
  EmulationStage emulation_;
  DeflectionStage deflection_;
  bool bound_ = false;
  bool clearNeuralAfterRun_ = false;
};

}  // namespace wb
