#pragma once
// What the admissible cutting force depends on beyond the pocket, and which of its two limits
// is meant: the cutting model works them out, the Parameters page, the force chart and the
// emulation name them.

#include <cstdint>

namespace wb {

// The tool material's limit stress and the spindle, as the machine and tool-material groups
// of the Parameters page give them.
struct MachineLimits {
  double LimitStress = 0;        // σlim, kgf/mm² (0 or NaN when not given)
  double SpindelPower = 0;       // kW
  double SpindelEfficiency = 0;  // %
};

// The tool-strength limit and the spindle-power limit. Asked for, Smaller takes the smaller
// of the two; as the one that governs, None means that no limit could be worked out. The
// values of None, Tool and Spindel are the system's own (wbtool prints them).
enum class ForceLimitKind : std::int32_t { None = 0, Tool = 1, Spindel = 2, Smaller = 3 };

}  // namespace wb
