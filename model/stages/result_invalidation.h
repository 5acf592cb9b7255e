#pragma once
// Throwing results away from a stage on, per operation, by result group (PocketFlags).

#include <cstdint>

#include "model/records.h"

namespace wb {

// Resets one operation (nothing for null): a full reset when the mask names its kind of tool
// path, else the emulation reset for PocketFlags::kEmulation, else the deflection reset for
// PocketFlags::kDeflection. A failure mark of a stage that is reset goes with it, so the stage
// field names only stages whose results remain.
void InvalidateOperationResults(TOperationData* operation, std::int32_t mask);

}  // namespace wb
