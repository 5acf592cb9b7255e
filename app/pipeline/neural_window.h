#pragma once
// The neural planner in the workbench window: its input read from the pocket and the
// window's switches, its charts mirrored into the network pages while it runs, and the
// extremum-line analysis kept between the neural strategies of one pocket.

#include <functional>
#include <memory>

#include "model/stages/stage_result.h"
#include "neural/neural_analysis.h"

namespace vcl {
class TabSheet;
}

namespace wb {

class EventLog;
class TForm1;
class PipelineCanvas;
class SharedServices;
struct TOperationData;

class NeuralWindow {
 public:
  // `canvas` gives the window's painter for the network chart's clips (none or null: no clips).
  NeuralWindow(TForm1& form, SharedServices& services, EventLog& log,
               std::function<PipelineCanvas*()> canvas = {});
  ~NeuralWindow();
  NeuralWindow(const NeuralWindow&) = delete;
  NeuralWindow& operator=(const NeuralWindow&) = delete;

  // The tool path of a neural strategy: Done when written, Stopped also for a strategy that
  // is not neural, Failed after the message.
  StageResult GenerateNeuralToolPath(TOperationData& operation);
  // Forgets the shared analysis.
  void ClearNeuralAnalysisArrays() { analysis_.Clear(); }
  const NeuralAnalysis& Analysis() const { return analysis_; }

 private:
  class Mirror;
  TForm1& form_;
  SharedServices& services_;
  EventLog& log_;
  std::function<PipelineCanvas*()> canvas_;
  NeuralAnalysis analysis_;
};

}  // namespace wb
