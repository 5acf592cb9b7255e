#pragma once
// The neural planner in the workbench window: its input read from the pocket and the
// window's switches, its charts mirrored into the network pages while it runs, and the
// extremum-line analysis kept between the neural strategies of one pocket.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/pipeline/neural_path_due.h"
#include "model/settings/setup_snapshot.h"
#include "model/stages/stage_result.h"
#include "neural/neural_analysis.h"
#include "neural/neural_plan_ahead.h"

namespace vcl {
struct UiPorts;
class Component;
}  // namespace vcl

namespace wb {

class EventLog;
class PipelineCanvas;
class SharedServices;
struct AnalysisPageControls;
struct ChartPagesControls;
struct SetupPageControls;
struct TOperationData;

// What the adapter works on: the groups it shows the planner on, the window's ports,
// services, log and running flag, and what it asks of the frame.
struct NeuralWindowBinding {
  AnalysisPageControls& Analysis;  // the progress bar, the wave switch, the chart pages' tabs
  ChartPagesControls& Charts;      // the network page: its tabs, charts and series
  const SetupPageControls& Setup;  // the clip options
  vcl::UiPorts& Ports;
  SharedServices& Services;
  EventLog& Log;
  const bool& Calculating;
  // The Setup values as the engines take them, read when a strategy starts.
  std::function<SetupSnapshot()> ReadSetup;
  // A tab of the chart pages or of the network page was changed in code: the frame follows.
  std::function<void(vcl::Component*)> PageControl2Change;
  std::function<void(vcl::Component*)> PageControl3Change;
};

class NeuralWindow {
 public:
  // While a planned path waits for its planner the window is served about every
  // `replayIdle`.
  explicit NeuralWindow(NeuralWindowBinding binding,
                        std::chrono::milliseconds replayIdle = std::chrono::milliseconds(20));
  ~NeuralWindow();
  NeuralWindow(const NeuralWindow&) = delete;
  NeuralWindow& operator=(const NeuralWindow&) = delete;

  // The tool path of a neural strategy: Done when written, Stopped also for a strategy that
  // is not neural, Failed after the message. The network chart's clips are drawn with the
  // run's painter (null: no clips).
  StageResult GenerateNeuralToolPath(TOperationData& operation, PipelineCanvas* canvas = nullptr);
  // Plans these strategies ahead on a thread of their own, in order, while the run works
  // on the strategies before them; each is shown and taken when the run comes to it with
  // the same input. None while clips are recorded (they ask the user where to save). An
  // empty list ends the planning.
  void PlanAhead(const std::vector<NeuralPathDue>& due);
  // Returns once the plans that may be made now are made (tests: a replay that never waits).
  void WaitForPlans() { ahead_.WaitMade(); }
  // Forgets the shared analysis.
  void ClearNeuralAnalysisArrays() {
    analysis_.Clear();
    analysisFrom_ = 0;
  }
  const NeuralAnalysis& Analysis() const { return analysis_; }
  // Strategies whose path was taken from a plan made ahead, since the window opened.
  int PlansTaken() const { return plansTaken_; }

 private:
  class Mirror;
  // The planned path of the operation, shown and taken; false when there is none to take.
  bool TakePlanned(TOperationData& operation, const NeuralInput& input, Mirror& mirror,
                   StageResult& result);
  void ShowFinalCharts(Mirror& mirror, const NeuralCharts& charts, StageResult result);
  // A plan stopped while it was shown: the window and the operation as a run here stopped
  // at the same pump leaves them.
  void EndStoppedPlan(NeuralPlanAhead::Plan& plan, TOperationData& operation, Mirror& mirror);

  NeuralWindowBinding b_;
  NeuralAnalysis analysis_;
  // Where analysis_ comes from: 0 cleared, else the plan taken last; a run here sets it to
  // kAnalysisOfOwnRun.
  static constexpr std::uint64_t kAnalysisOfOwnRun = ~std::uint64_t{0};
  std::uint64_t analysisFrom_ = 0;
  int plansTaken_ = 0;
  int pauseHandler_ = 0;
  std::chrono::milliseconds replayIdle_;
  NeuralPlanAhead ahead_;
};

}  // namespace wb
