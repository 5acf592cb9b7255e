#pragma once
// A neural strategy a calculation run will come to, as the run sees it before it starts.

#include <cstdint>

#include "model/records.h"

namespace wb {

struct NeuralPathDue {
  const TPocketData* Pocket = nullptr;
  TPocketData Record;  // the pocket as the strategy's tool path will read it
  std::int32_t Code = 0;
};

}  // namespace wb
