#pragma once
// Neural strategies planned ahead on a thread of their own while the caller works on the
// strategies before them. Each plan starts from the analysis the plan before it left, the
// first of a pocket from none, as a run that clears the analysis between pockets has it.
// Its reports are kept (NeuralRecording) and shown when the caller takes the plan, so the
// window sees the same run as if the planner had worked there and then.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/records.h"
#include "model/stages/stage_result.h"
#include "neural/neural_analysis.h"
#include "neural/neural_input.h"
#include "neural/neural_recording.h"

namespace wb {

class NeuralPlanAhead {
 public:
  struct Request {
    const TPocketData* Pocket = nullptr;  // whose strategy: compared, never read
    NeuralInput Input;                    // Input.Code names the strategy
  };

  struct Plan {
    NeuralRecording Reports;
    std::unique_ptr<TOperationData> Operation;  // what the planner wrote (CopyPlannerResults)
    StageResult Result = StageResult::Stopped;
    bool Completed = false;   // the planner returned (it did not throw)
    NeuralAnalysis Analysis;  // as the planner left it
    NeuralCharts Charts;      // as the planner left them
    std::uint64_t Id = 0;     // the caller's analysis is this plan's once taken

   private:
    friend class NeuralPlanAhead;
    Request request_;
    std::uint64_t from_ = 0;  // the plan whose analysis it starts from; 0: none
  };

  // At most `ahead` plans are made before the caller takes the ones before them. Grids too
  // large to be held so many times in half the memory available stop the planning there.
  // A plan's reports not yet shown are held to half its grids (the planner waits meanwhile),
  // so the plans in flight with their reports stay within that rule.
  explicit NeuralPlanAhead(int ahead = 3);
  ~NeuralPlanAhead();
  NeuralPlanAhead(const NeuralPlanAhead&) = delete;
  NeuralPlanAhead& operator=(const NeuralPlanAhead&) = delete;

  // Plans these in order, after stopping any earlier requests.
  void Start(std::vector<Request> requests);
  // The plan of this pocket's strategy, when there is one for exactly `input` made from the
  // analysis the caller holds: `from` is 0 when it holds none (just cleared) and otherwise
  // the Id of the plan it took last. Plans requested before it are dropped. The plan may
  // still be running: its Reports.Replay waits for it.
  std::shared_ptr<Plan> Take(const TPocketData* pocket, const NeuralInput& input,
                             std::uint64_t from);
  // Stops the planning: a running planner leaves at its next pump.
  void Stop();
  // Stops the planning as Stop does without waiting for a running planner to leave: the
  // next Start or Stop waits for it, and its plan is not to be read meanwhile.
  void Leave();
  // Returns once the plans that may be made now are made, or the planning has ended.
  void WaitMade();
  // While the caller is paused the planner waits at its next pump or progress report.
  void SetPaused(bool paused) { gate_.Set(paused); }

 private:
  void Work();

  const int ahead_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::vector<std::shared_ptr<Plan>> plans_;
  // Plans before taken_ are the caller's or dropped, those before worked_ made or dropped;
  // one that is both is no longer held here.
  std::size_t taken_ = 0;
  std::size_t worked_ = 0;
  bool stopping_ = false;
  bool idle_ = true;  // no worker at work
  std::uint64_t nextId_ = 1;
  PauseGate gate_;
  std::thread worker_;
};

}  // namespace wb
