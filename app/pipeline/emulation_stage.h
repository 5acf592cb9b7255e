#pragma once
// The emulation stage of one operation: the measure run and the passes of the cutting
// emulation with their log blocks and status words, the live force chart, the emulation
// picture with the tool marker and its clip, and the picture stored with the results.

#include <memory>

#include "model/records.h"

namespace avi {
class Dib;
}

namespace wb {

class RunContext;
struct OperationSettings;
struct RunWindow;

class EmulationStage {
 public:
  explicit EmulationStage(RunContext& run);
  ~EmulationStage();
  EmulationStage(const EmulationStage&) = delete;
  EmulationStage& operator=(const EmulationStage&) = delete;

  // True when the run goes on to the next stage.
  bool Run(TOperationData& op, const OperationSettings& s);

 private:
  class Observer;

  void Prepare(TOperationData& op);
  void Failed(TOperationData& op, const char* box, const char* line);
  void ShowForceLimits(TOperationData& op, const OperationSettings& s, double time);
  void StorePicture(TOperationData& op);

  RunContext& run_;
  RunWindow& w_;
  std::unique_ptr<avi::Dib> picture_;
};

}  // namespace wb
