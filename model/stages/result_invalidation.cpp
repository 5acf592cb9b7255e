#include "model/stages/result_invalidation.h"

#include "model/result_stream.h"

namespace wb {
namespace {

using namespace OperationStatus;

void Empty(std::unique_ptr<ResultStream>& stream) {
  if (stream) ResetResultStream(*stream, 0);
}

}  // namespace

void InvalidateOperationResults(TOperationData* op, std::int32_t mask) {
  if (op == nullptr) return;
  const std::uint32_t stage = Stage(op->Status);
  const std::uint32_t failed = FailedStage(op->Status);
  if (((mask & StageMask::kHostPaths) && op->Code > 0) ||
      ((mask & StageMask::kNeuralPaths) && op->Code < 0)) {
    op->Status = 0;
    for (OperationStreamField field : kOperationStreams) Empty((*op).*field);
    op->Duration = -1.0;
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  } else if (mask & StageMask::kEmulation) {
    if (stage >= kStageEmulation || failed >= kStageEmulation) op->Status = kStageToolPath;
    Empty(op->EmulationImageStream);
    Empty(op->ForceSampleStream);
    Empty(op->SpectrumGridStream);
    op->Duration = -1.0;
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  } else if (mask & StageMask::kDeflection) {
    if (stage == kStageDeflection || failed == kStageDeflection) {
      op->Status = (op->Status & 0xFFC0u) | kStageEmulation;
    }
    Empty(op->SpectrumGridStream);
    op->WindowShift = 1.0;
    op->MaxDeflection = -1.0;
  }
}

std::int32_t PocketFlagsFromStages(std::span<const TOperationData* const> operations) {
  std::int32_t flags = 0;
  for (const TOperationData* op : operations) {
    if (op == nullptr) continue;
    const std::uint32_t stage = Stage(op->Status);
    if (stage >= kStageToolPath) {
      flags |= op->Code < 0 ? PocketFlags::kNeuralPath : PocketFlags::kHostPath;
    }
    if (stage >= kStageEmulation) flags |= PocketFlags::kEmulation;
    if (stage >= kStageDeflection) flags |= PocketFlags::kDeflection;
  }
  return flags;
}

}  // namespace wb
