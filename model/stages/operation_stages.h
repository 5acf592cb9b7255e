#pragma once
// The stages of one operation and how its status word records them: the stage reached in the
// low bits, a failed stage above it, and the emulation's own flags (inside the body, left the
// raster, feed lowered) that survive every mark from the emulation on. Every write of the
// stage part of a status word goes through here.

#include <cstdint>
#include <span>

#include "model/records.h"
#include "model/stages/stage_result.h"

namespace wb {

namespace PocketFlags {
// The result groups among the flags.
inline constexpr std::int32_t kResultKinds = kHostPath | kNeuralPath | kEmulation | kDeflection;
}  // namespace PocketFlags

// The stages in the order they run; the value is the stage field of the status word.
enum class Stage : std::uint32_t {
  None = OperationStatus::kStageNone,
  ToolPath = OperationStatus::kStageToolPath,
  Emulation = OperationStatus::kStageEmulation,
  Deflection = OperationStatus::kStageDeflection,
};

// The calculation detail chosen in the window (the item index of its combo).
enum class CalcDetail : int {
  Full = 0,          // "Полный расчет"
  ToolPath = 1,      // "Расчет траектории"
  CuttingForce = 2,  // "Сила резания"
  Deflection = 3,    // "Прогиб инструмента"
};

// The stage reached and the stage that failed (None when none did).
Stage StageOf(std::uint32_t status);
Stage FailedStageOf(std::uint32_t status);

// The word with `reached` as its stage: up to the tool path the whole word goes (failure
// mark and flags), from the emulation on the emulation's flags stay.
std::uint32_t StatusReached(std::uint32_t status, Stage reached);

// The outcome of one stage of the operation.
void MarkDone(TOperationData& op, Stage stage);
void MarkStopped(TOperationData& op, Stage stage);
void MarkFailed(TOperationData& op, Stage stage);
void MarkResult(TOperationData& op, Stage stage, StageResult result);

// One emulation pass's outcome in the status word and the pocket's flags: a pass that lowered
// feeds counts as done only with the last pass.
void RecordEmulationPass(TOperationData& op, StageResult result, int pass, int lastPass);
// The deflection analysis's outcome in the status word and the pocket's flags.
void RecordDeflection(TOperationData& op, StageResult result);

// Where a calculation resumes: the status word it starts from, and the stages it runs when
// every one succeeds. A stage that fails or is stopped ends the operation.
struct StagePlan {
  std::uint32_t Status = 0;
  bool ToolPath = false;
  bool Emulation = false;
  bool Deflection = false;
};
StagePlan StagesToRun(CalcDetail detail, std::uint32_t status, bool keepPaths);

// The result kinds present, from the operations' stages: a host or neural tool path, an
// emulation, a deflection analysis (the PocketFlags bits).
std::int32_t PocketFlagsFromStages(std::span<const TOperationData* const> operations);
// The pocket's flags with the result kinds replaced by those of its operations; the other
// bits are the pocket's own.
std::int32_t WithResultFlags(std::int32_t flags, std::span<const TOperationData* const> operations);

}  // namespace wb
