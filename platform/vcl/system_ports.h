#pragma once
// The real clock and memory figures (no window needed).

#include "platform/vcl/ports.h"

namespace vcl {

class SystemClockPort : public ClockPort {
 public:
  double MonotonicSeconds() override;
  std::tm LocalNow() override;
};

// Reads /proc: MemAvailable and MemTotal for the physical memory, SwapFree and SwapTotal
// for the page file; VmRSS and VmSwap of this process for its use.
class SystemMemoryPort : public MemoryPort {
 public:
  std::optional<MemoryStatus> SystemMemory() override;
  std::uint64_t ProcessMemoryInUse() override;
};

}  // namespace vcl
