#pragma once
// The tool-path stage of one operation: the path made anew by the host or the neural
// planner, the results it replaces kept until a new path is in place, its log block and
// status word; then the path drawn and turned once on the geometry chart, with its clip.

#include <cstdint>
#include <functional>

#include "model/records.h"
#include "model/stages/stage_result.h"

namespace wb {

class PipelineCanvas;
class RunContext;
struct OperationSettings;
struct RunWindow;

// The host's callback 1: the operation and the host mode; Done when the motions are in place.
using HostPathMaker = std::function<StageResult(TOperationData* operation, int hostMode)>;
// The neural path planner. The run lends it the window's painter (null: none) for its clips,
// so that the planner never asks the run for anything.
using NeuralPathMaker =
    std::function<StageResult(TOperationData& operation, PipelineCanvas* canvas)>;

class ToolPathStage {
 public:
  // The path makers are the run's own, read at every path; either may be empty.
  ToolPathStage(RunContext& run, const HostPathMaker& host, const NeuralPathMaker& neural);
  ~ToolPathStage();
  ToolPathStage(const ToolPathStage&) = delete;
  ToolPathStage& operator=(const ToolPathStage&) = delete;

  // A run begins: the box on a host without a path may come once again.
  void NewRun() { hostFailureShown_ = false; }
  // The stage of an operation whose status word was statusBefore when it started; true when
  // the run goes on to the next stage.
  bool Run(TOperationData& op, const OperationSettings& s, std::uint32_t statusBefore);
  // An exception left the last Run's path unmade, and the results went back in place.
  bool ResultsPutBack() const { return keptPutBack_; }

 private:
  struct KeptResults;
  class KeptResultsScope;

  // The tool-path worker: Done with a new path, Stopped (also without a path maker), Failed.
  StageResult BuildToolPath(TOperationData& op, const OperationSettings& s);
  void HostPathFailed(const TOperationData& op);
  void Prepare(TOperationData& op);
  void RotatePath(TOperationData& op, const OperationSettings& s);

  RunContext& run_;
  RunWindow& w_;
  const HostPathMaker& host_;
  const NeuralPathMaker& neural_;
  KeptResults* kept_ = nullptr;    // while a path is being made anew (KeptResultsScope)
  bool keptPutBack_ = false;       // an exception left the path unmade: the results went back
  bool hostFailureShown_ = false;  // the box on a host without a path, once a run
};

}  // namespace wb
