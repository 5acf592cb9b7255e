/*
 * Clears an operation's stored results by result group: it rewinds the status word through
 * StatusReached, empties the matching result streams and resets Duration, WindowShift and
 * MaxDeflection. Empty leaves a missing stream alone.
 */
#include "model/stages/result_invalidation.h"

#include "model/result_stream.h"
#include "model/stages/operation_stages.h"

namespace wb {
namespace {

void Empty(std::unique_ptr<ResultStream>& stream) {
  if (stream) ResetResultStream(*stream, 0);
}

}  // namespace

void InvalidateOperationResults(TOperationData* op, std::int32_t mask) {
  if (op == nullptr) return;
  const Stage stage = StageOf(op->Status);
  const Stage failed = FailedStageOf(op->Status);
  // A positive Code is a host path and a negative one a neural path; Code 0 matches neither and
  // falls through to the emulation or deflection test.
  if (((mask & PocketFlags::kHostPath) && op->Code > 0) ||
      ((mask & PocketFlags::kNeuralPath) && op->Code < 0)) {
    op->Status = StatusReached(op->Status, Stage::None);
    for (OperationStreamField field : kOperationStreams) Empty((*op).*field);
    op->Duration = -1.0;
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  } else if (mask & PocketFlags::kEmulation) {
    if (stage >= Stage::Emulation || failed >= Stage::Emulation) {
      op->Status = StatusReached(op->Status, Stage::ToolPath);
    }
    Empty(op->EmulationImageStream);
    Empty(op->ForceSampleStream);
    Empty(op->SpectrumGridStream);
    op->Duration = -1.0;
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  } else if (mask & PocketFlags::kDeflection) {
    // Unlike the emulation reset, Duration and the emulation's streams stay, and rewinding to the
    // emulation keeps its flags.
    if (stage == Stage::Deflection || failed == Stage::Deflection) {
      op->Status = StatusReached(op->Status, Stage::Emulation);
    }
    Empty(op->SpectrumGridStream);
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  }
}

}  // namespace wb
