#include "neural/neural_plan_ahead.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "model/result_stream.h"
#include "model/settings/run_limits.h"
#include "neural/neural_planner.h"
#include "neural/neural_setup.h"

namespace wb {
namespace {

// A fresh operation of the strategy for the planner to write into: its motion stream empty
// and every other stream null, so that only what the planner stored is taken over.
std::unique_ptr<TOperationData> PlannerOperation(std::int32_t code) {
  auto op = std::make_unique<TOperationData>();
  op->Code = code;
  op->MotionStream = NewResultStream();
  return op;
}

// The bytes of this input's grids; 0 when unknown (no memory reading, or input the planner
// refuses, which fails at once).
double GridBytesOf(const NeuralInput& input) {
  NeuralDerived d;
  std::string error;
  if (input.MemoryAvailable <= 0 || !DeriveNeuralValues(input, d, error)) return 0;
  return NeuralGridBytes(d.Nx1, d.Ny1, d.Nx2, d.Ny2);
}

// Whether a plan of this input may be made beside the caller's work: its grids, once for
// every plan that may be held and once for the planner, within half the memory available
// when it is known. A held plan's reports count as half its grids at most, its final charts
// as the rest.
bool FitsBeside(const NeuralInput& input, int plansHeld) {
  const double grids = GridBytesOf(input);
  return !(grids > 0) || grids * (plansHeld + 1) <= input.MemoryAvailable / 2;
}

// What a plan's reports not yet shown may hold.
std::size_t ReportBudget(const NeuralInput& input) {
  const double grids = GridBytesOf(input);
  if (!(grids > 0)) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(std::max(grids / 2, double(1 << 20)));
}

}  // namespace

NeuralPlanAhead::NeuralPlanAhead(int ahead) : ahead_(ahead < 1 ? 1 : ahead) {}

NeuralPlanAhead::~NeuralPlanAhead() { Stop(); }

void NeuralPlanAhead::Start(std::vector<Request> requests) {
  Stop();
  if (requests.empty()) return;
  const TPocketData* pocket = nullptr;
  std::uint64_t previous = 0;
  for (Request& r : requests) {
    auto plan = std::make_shared<Plan>();
    plan->Id = nextId_++;
    // The run clears the analysis between pockets.
    plan->from_ = r.Pocket == pocket ? previous : 0;
    pocket = r.Pocket;
    previous = plan->Id;
    plan->request_ = std::move(r);
    plans_.push_back(std::move(plan));
  }
  taken_ = 0;
  stopping_ = false;
  idle_ = false;
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::exception&) {
    // No thread to be had: every strategy is planned when its turn comes.
    plans_.clear();
    idle_ = true;
  }
}

void NeuralPlanAhead::Leave() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (std::size_t i = 0; i < plans_.size(); ++i) {
      if (!plans_[i]) continue;
      plans_[i]->Reports.Abandon();
      // Plans nobody took go with what they hold; the planner keeps the one it works on.
      if (i >= taken_) plans_[i].reset();
    }
  }
  turn_.notify_all();
}

void NeuralPlanAhead::Stop() {
  Leave();
  if (worker_.joinable()) worker_.join();
  plans_.clear();
  taken_ = 0;
  worked_ = 0;
}

void NeuralPlanAhead::Work() {
  NeuralAnalysis analysis;
  std::size_t next = 0;
  for (;; ++next) {
    std::shared_ptr<Plan> plan;
    {
      std::unique_lock lock(mutex_);
      turn_.wait(lock, [&] {
        return stopping_ || next >= plans_.size() ||
               next < taken_ + static_cast<std::size_t>(ahead_);
      });
      if (stopping_ || next >= plans_.size()) break;
      plan = plans_[next];
      if (!plan) {  // dropped before its turn
        worked_ = next + 1;
        continue;
      }
    }
    // Large grids are planned where the run comes to them, one at a time.
    if (!FitsBeside(plan->request_.Input, ahead_)) break;
    if (plan->from_ == 0) analysis.Clear();
    plan->Reports.HoldTo(&gate_, ReportBudget(plan->request_.Input));
    try {
      plan->Operation = PlannerOperation(plan->request_.Input.Code);
      NeuralPlanner planner(plan->request_.Input, analysis, plan->Reports.Recorder());
      plan->Result = planner.Generate(*plan->Operation);
      plan->Charts = planner.TakeCharts();
      plan->Analysis = analysis;
      plan->Completed = true;
    } catch (const std::exception&) {
      // Left to the caller's own run, which meets the same fault where it always did.
      analysis.Clear();
    }
    plan->Reports.Finish();
    std::lock_guard lock(mutex_);
    worked_ = next + 1;
    // A plan already taken is the caller's alone now.
    if (next < taken_) plans_[next].reset();
    turn_.notify_all();
  }
  // Plans never begun end at once for whoever waits on them.
  std::lock_guard lock(mutex_);
  for (; next < plans_.size(); ++next) {
    if (plans_[next]) plans_[next]->Reports.Finish();
  }
  idle_ = true;
  turn_.notify_all();
}

void NeuralPlanAhead::WaitMade() {
  std::unique_lock lock(mutex_);
  turn_.wait(lock, [&] {
    return idle_ || worked_ >= std::min(plans_.size(), taken_ + static_cast<std::size_t>(ahead_));
  });
}

std::shared_ptr<NeuralPlanAhead::Plan> NeuralPlanAhead::Take(const TPocketData* pocket,
                                                             const NeuralInput& input,
                                                             std::uint64_t from) {
  std::shared_ptr<Plan> plan;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return nullptr;  // the plans not taken are gone
    std::size_t i = taken_;
    while (i < plans_.size() &&
           (plans_[i]->request_.Pocket != pocket || plans_[i]->request_.Input.Code != input.Code)) {
      ++i;
    }
    if (i == plans_.size()) return nullptr;
    // The caller has gone past the plans before it.
    for (std::size_t j = taken_; j < i; ++j) {
      plans_[j]->Reports.Abandon();
      plans_[j].reset();
    }
    taken_ = i + 1;
    plan = plans_[i];
    // Made already: the caller's is the last copy, and goes when it is done with it.
    if (i < worked_) plans_[i].reset();
  }
  turn_.notify_all();
  if (plan->from_ != from || !SamePlannerInput(plan->request_.Input, input)) {
    plan->Reports.Abandon();
    return nullptr;
  }
  return plan;
}

}  // namespace wb
