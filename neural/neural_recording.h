#pragma once
// A planner's reports kept while it runs on another thread, to be shown in the same order
// on the window's thread later or as they come. The charts travel as changes: a series that
// grew since its last report carries only its new points, so a run's reports take about as
// much memory as its charts.

#include <chrono>
#include <memory>

#include "neural/neural_observer.h"

namespace wb {

class NeuralRecording {
 public:
  NeuralRecording();
  ~NeuralRecording();
  NeuralRecording(const NeuralRecording&) = delete;
  NeuralRecording& operator=(const NeuralRecording&) = delete;

  // The observer the planner reports to, from one thread. Its Pump is true until Cancel;
  // it opens no clip.
  NeuralObserver& Recorder();
  // The planner has returned: no report follows.
  void Finish();
  // The planner leaves at its next pump.
  void Cancel();

  // Shows every report in order on `target`, waiting for those still to come until Finish,
  // and pumping `target` about every `idle` while it waits. False as soon as a pump of
  // `target` returns false (the user stopped): the reports after it are not shown.
  bool Replay(NeuralObserver& target,
              std::chrono::milliseconds idle = std::chrono::milliseconds(20));

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wb
