#pragma once
// The cores this process may run on (its affinity, so that a run pinned to one core uses one
// thread), at least 1. Engines that spread one stage over threads ask here.

namespace wb {

int UsableCores();

}  // namespace wb
