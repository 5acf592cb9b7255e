#pragma once
// The cutting model: cutting force, tool compliance, admissible force and the automatic
// radial step. Pure functions; whoever reads the controls passes their values in.
// Units: mm, m/min, kW, %, kgf/mm², N/mm², forces in kgf.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/machine_limits.h"

namespace wb {

struct TPocketData;

// F = (fz·k(ae/D))^e · ae · ap · Kc1 / 9.81 with e = 1 − mc; ae above D counts as D.
// 0 when ae or D is not positive or any input is NaN.
double CuttingForce(double ap, double ae, double D, double fz, double Kc1, double e);

// CuttingForce for the many steps of an emulation, which meet few engaged widths at one
// tooth feed: each slot (the caller's name for a width) keeps the term (fz·k(ae/D))^e of
// the width and feed it saw last. The same result as CuttingForce, bit for bit.
class CuttingForceMemo {
 public:
  double Force(double ap, double ae, double D, double fz, double Kc1, double e, std::size_t slot);

 private:
  static constexpr std::size_t kSlots = std::size_t{1} << 16;
  struct Entry {
    double ae = -1, D = 0, fz = 0, e = 0, term = 0;
  };
  std::vector<Entry> entries_;
};

// Bending compliance of the tool at the middle of its flutes, mm/kgf.
double ToolCompliance(double D, double L, double FL, double E);

struct ForceLimitResult {
  double Limit = 0;  // kgf; 0 when none could be worked out
  // Tool when tool strength governs (or ties), Spindel when spindle power does, None without
  // a limit.
  ForceLimitKind Governing = ForceLimitKind::None;
};

struct ForceLimitInput {
  double D = 0, L = 0, FL = 0;  // tool, mm
  double CutSpeed = 0;          // V, m/min
};

// The limit asked for; any kind but Tool and Spindel asks for the smaller of the two.
ForceLimitResult ForceLimit(const ForceLimitInput& tool, const MachineLimits& limits,
                            ForceLimitKind asked);
// The same for a pocket record (its tool and cutting speed); a null pocket gives 0 and None.
ForceLimitResult ForceLimit(const TPocketData* pocket, const MachineLimits& limits,
                            ForceLimitKind asked);

// Largest radial step k (2..65 % of D) whose force stays within 0.9 of the smaller limit;
// 1 when none fits, without a pocket, a material, or a positive D, fz and depth.
std::int32_t AutoRadialStep(const TPocketData* pocket, const MachineLimits& limits);

}  // namespace wb
