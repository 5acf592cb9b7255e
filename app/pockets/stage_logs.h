#pragma once
// The log blocks of the emulation and deflection stages of one operation. They only write
// text: the stage's outcome is recorded in the status word before its result block.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/stages/stage_result.h"

namespace wb {

// What the running calculation of one operation hands the stage logs.
struct StageLogState {
  const TOperationData* Operation = nullptr;
  const TPocketData* Pocket = nullptr;
  StageResult Result = StageResult::Stopped;  // the worker's
  double StartSeconds = 0;                    // monotonic clock at the start of the pass or stage
  double PathLength = 0;                      // mm (emulation)
  std::int64_t EmulationSteps = 0;
  double WindowWidth = 0;               // s (deflection)
  double WindowShift = 0;               // s (deflection)
  std::int32_t EmulationArraySize = 0;  // EmulationArraySizeSpin, MB
  bool OverloadProtection = false;      // OverloadProtectionCheck
};

class StageLogs {
 public:
  using LogLine = std::function<void(std::string_view)>;
  using Seconds = std::function<double()>;
  // updateIcons refreshes the tree's icons and serves the waiting events once.
  StageLogs(LogLine log, Seconds now, std::function<void()> updateIcons);

  void LogEmulationHeader(const StageLogState& state, int pass);
  void LogEmulationResult(const StageLogState& state, int pass);
  void LogDeflectionHeader(const StageLogState& state);
  void LogDeflectionResult(const StageLogState& state);

 private:
  LogLine log_;
  Seconds now_;
  std::function<void()> updateIcons_;
};

// "ОК", "Ошибка" or "Прервана пользователем" for a result.
std::string_view StageStatusText(StageResult result);
// The emulation flags of a status word as suffixes: overload, left the raster, inside the body.
std::string EmulationFlagSuffixes(std::uint32_t status);

}  // namespace wb
