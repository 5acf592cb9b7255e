#pragma once
// A planner's reports kept while it runs on another thread, to be shown in the same order
// on the window's thread later or as they come. The charts travel as changes: a series that
// grew since its last report carries only its new points and a colour grid only its changed
// cells, so a run's reports take about as much memory as its charts. The reports not yet
// shown may be held to a budget: the planner waits at its next report while they exceed it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "neural/neural_observer.h"

namespace wb {

// Holds planners at their pumps and progress reports while the window is paused.
class PauseGate {
 public:
  void Set(bool paused);
  // Returns once not paused, or once `cancelled` holds (Wake is called when it is set).
  void Hold(const std::atomic<bool>& cancelled) const;
  void Wake() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool paused_ = false;
};

class NeuralRecording {
 public:
  NeuralRecording();
  ~NeuralRecording();
  NeuralRecording(const NeuralRecording&) = delete;
  NeuralRecording& operator=(const NeuralRecording&) = delete;

  // The observer the planner reports to, from one thread. Its Pump is true until the
  // planner is stopped; it opens no clip.
  NeuralObserver& Recorder();
  // The planner has returned: no report follows.
  void Finish();
  // No report of the planner's will be shown: it leaves as soon as it can.
  void Abandon();
  // Before the planner starts: it waits at its pumps while `gate` is paused (the gate
  // outlives the planner), and at any report while the reports not yet shown hold more than
  // `budget` bytes.
  void HoldTo(const PauseGate* gate, std::size_t budget);
  // Bytes of the reports not yet shown.
  std::size_t HeldBytes() const;

  // Shows every report in order on `target`, waiting for those still to come until Finish,
  // and pumping `target` about every `idle` while it waits. A pump of `target`
  // that says stop ends the replay where the planner would have stopped in place:
  // - at a pump the planner stops at: the reports after it are not shown, the path stages'
  //   progress bar is hidden where the planner hides it, and false is returned;
  //   StoppedCharts are then the planner's charts at that pump;
  // - at a field solve's pump: the solve's later sweeps are not shown, the field it reached
  //   is rebuilt and shown where the planner shows its field, and the replay goes on to the
  //   next pump the planner stops at (the planner itself is stopped);
  // - at another passing pump the replay goes on to the next pump the planner stops at;
  // - while it waits for the planner, the planner is stopped at its next pump and every
  //   report up to its end is shown: true, and the plan is a stopped one.
  bool Replay(NeuralObserver& target,
              std::chrono::milliseconds idle = std::chrono::milliseconds(20));
  const NeuralCharts& StoppedCharts() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wb
