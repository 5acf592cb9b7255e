#pragma once
// Throwing results away from a stage on, per operation, by stage mask; and the pocket flags
// that the operations' stages give.

#include <cstdint>
#include <span>

#include "model/records.h"

namespace wb {

namespace StageMask {
inline constexpr std::int32_t kHostPaths = 1;
inline constexpr std::int32_t kNeuralPaths = 2;
inline constexpr std::int32_t kEmulation = 4;
inline constexpr std::int32_t kDeflection = 8;
}  // namespace StageMask

// Resets one operation (nothing for null): a full reset when the mask names its kind of tool
// path, else the emulation reset for bit 4, else the deflection reset for bit 8. A failure
// mark of a stage that is reset goes with it, so the stage field names only stages whose
// results remain.
void InvalidateOperationResults(TOperationData* operation, std::int32_t mask);

// The result kinds present, from the operations' stages: 1 or 2 for a tool path of a host or
// neural strategy, 4 for an emulation, 8 for a deflection analysis.
std::int32_t PocketFlagsFromStages(std::span<const TOperationData* const> operations);

}  // namespace wb
