#pragma once
// The deflection stage of one operation: the window width and shift it runs with, the
// spectrum analysis of the force samples with the live spectrogram and its clip, its log
// block and status word, and the spectrum grid stored with the results.

#include <memory>

#include "model/records.h"

namespace wb {

class RunContext;
class Spectrogram;
struct OperationSettings;
struct RunWindow;

class DeflectionStage {
 public:
  explicit DeflectionStage(RunContext& run);
  ~DeflectionStage();
  DeflectionStage(const DeflectionStage&) = delete;
  DeflectionStage& operator=(const DeflectionStage&) = delete;

  void Run(TOperationData& op, const OperationSettings& s);

 private:
  class Observer;

  void Prepare(TOperationData& op);

  RunContext& run_;
  RunWindow& w_;
  std::unique_ptr<Spectrogram> spectrogram_;
};

}  // namespace wb
