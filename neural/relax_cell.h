#pragma once
// The update of one cell in 64-bit arithmetic: the reference that every sweep path of the
// field relaxer must reproduce bit for bit.

#include <algorithm>
#include <cstdint>

#include "neural/field_relaxer.h"

namespace wb {

// w, s, e, n are the neighbours (x - 1, y), (x, y - 1), (x + 1, y), (x, y + 1).
template <RelaxMode Mode>
inline std::uint32_t RelaxCell(std::uint32_t w, std::uint32_t s, std::uint32_t e, std::uint32_t n,
                               std::uint32_t c, std::uint8_t kind, std::uint32_t q) {
  if (kind == kSweepZero) return 0;
  if (kind == kSweepNeighbourMax) return std::max(std::max(w, s), std::max(e, n));
  const std::uint64_t total = std::uint64_t(q) + w + s + e + n;
  std::int64_t d = static_cast<std::int64_t>(total >> 2) - static_cast<std::int64_t>(c);
  std::int64_t t = d / 2;
  if constexpr (Mode == RelaxMode::Analysis) {
    for (int i = 0; i < 4 && t != 0; ++i) {
      d += t;
      t /= 2;
    }
  } else {
    d += t;
  }
  const std::int64_t value = std::int64_t(c) + d;
  if (value <= 0) return 0;
  return value > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace wb
