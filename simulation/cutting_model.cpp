/*
 * Estimates milling force in kgf from chip thickness and material constants, and bounds it by tool
 * strength and spindle power. CuttingForceMemo keeps CuttingForce's NaN, clamping and zero rules
 * but caches the chip term in a slot the caller picks. AutoRadialStep uses both to find the widest
 * radial step, in percent of D, whose force stays within 90% of the smaller limit.
 */
#include "simulation/cutting_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "model/records.h"
#include "model/tables.h"

namespace wb {
namespace {

constexpr double kNewtonsPerKgf = 9.81;
// ChipFactor's value at r = 0.5, about 3·0.7071/3.1416 ≈ 0.675, and also its value for any
// full-width cut.
const double kFullSlotFactor = 3.0 * std::sin(std::numbers::pi / 4) / std::numbers::pi;

// Mean chip-thickness factor of a cut of relative width r = ae/D; continuous in r.
double ChipFactor(double r) {
  // Needs r > 0, since r = 0 gives 0/0. At r = 0.5 this is 0.5·sin(π/4)/(π/6) ≈ 0.675.
  if (r <= 0.5) return r * std::sin(std::acos(1 - 2 * r) / 2) / std::asin(r);
  if (r < 1) {
    const double s = 1 - r;
    // Mirrors the narrow cut through s = 1 − r. At r = 0.5 it gives (0.675 − 0.338)/0.5 ≈ 0.675,
    // which matches the first branch.
    return (kFullSlotFactor - s * s * std::sin(std::acos(1 - 2 * s) / 2) / std::asin(s)) / r;
  }
  return kFullSlotFactor;
}

bool Positive(double v) { return v > 0; }  // false for NaN too

bool AnyNaN(double ap, double ae, double D, double fz, double Kc1, double e) {
  return std::isnan(ap) || std::isnan(ae) || std::isnan(D) || std::isnan(fz) || std::isnan(Kc1) ||
         std::isnan(e);
}

// (fz·k(ae/D))^e for 0 < ae ≤ D.
double ChipTerm(double ae, double D, double fz, double e) {
  const double k = ChipFactor(ae / D);
  return std::pow(fz * k, e);
}

}  // namespace

double CuttingForce(double ap, double ae, double D, double fz, double Kc1, double e) {
  if (AnyNaN(ap, ae, D, fz, Kc1, e)) return 0;
  // A radial engagement wider than the tool counts as a full slot.
  if (ae > D) ae = D;
  if (ae <= 0 || D <= 0) return 0;
  // Dividing by 9.81 turns newtons into kgf, the unit ForceLimit's budget uses.
  return ChipTerm(ae, D, fz, e) * ae * ap * Kc1 / kNewtonsPerKgf;
}

double CuttingForceMemo::Force(double ap, double ae, double D, double fz, double Kc1, double e,
                               std::size_t slot) {
  if (AnyNaN(ap, ae, D, fz, Kc1, e)) return 0;
  if (ae > D) ae = D;
  if (ae <= 0 || D <= 0) return 0;
  // Slots at or past kSlots are computed directly and never stored.
  if (slot >= kSlots) return ChipTerm(ae, D, fz, e) * ae * ap * Kc1 / kNewtonsPerKgf;
  if (slot >= entries_.size()) entries_.resize(slot + 1);
  Entry& entry = entries_[slot];
  // Compared bit for bit: a zero's sign carries into the force.
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  // Only the chip term is cached, so ap and Kc1 can change on every call without making the slot
  // stale.
  if (!(same(entry.ae, ae) && same(entry.D, D) && same(entry.fz, fz) && same(entry.e, e))) {
    entry = {ae, D, fz, e, ChipTerm(ae, D, fz, e)};
  }
  return entry.term * ae * ap * Kc1 / kNewtonsPerKgf;
}

double ToolCompliance(double D, double L, double FL, double E) {
  // Lever arm to the middle of the fluted length.
  const double a = L - FL / 2;
  const double d4 = D * D * D * D;
  const double inertia = ((L - FL) * std::numbers::pi * d4 / 32 + 0.025 * d4 * FL / 2) / a;
  return a * a * (a + FL) / (2 * E * inertia);
}

ForceLimitResult ForceLimit(const ForceLimitInput& tool, const MachineLimits& limits,
                            ForceLimitKind asked) {
  if (!Positive(limits.LimitStress) || !Positive(limits.SpindelPower)) return {};
  // η·P/0.981: P kW × η/100 × 1000 / 9.81, kgf·m/s.
  const double powerBudget = limits.SpindelEfficiency * limits.SpindelPower / 0.981;
  const double v = tool.CutSpeed / 60;  // m/s
  if (!Positive(tool.D) || !Positive(v)) return {};
  const double bending = (tool.L - tool.FL / 2) / (0.05 * tool.D * tool.D * tool.D);
  const double torsion = 1 / (0.1 * tool.D * tool.D);
  if (!Positive(bending) || !Positive(torsion)) return {};
  const double strength =
      0.9 * std::min(limits.LimitStress / bending, limits.LimitStress / torsion);
  const double power = powerBudget / v;
  ForceLimitResult result;
  // On a tie the tool is reported as governing.
  result.Governing = strength > power ? ForceLimitKind::Spindel : ForceLimitKind::Tool;
  switch (asked) {
    case ForceLimitKind::Tool:
      result.Limit = strength;
      break;
    case ForceLimitKind::Spindel:
      result.Limit = power;
      break;
    default:
      result.Limit = strength <= power ? strength : power;
  }
  return result;
}

ForceLimitResult ForceLimit(const TPocketData* pocket, const MachineLimits& limits,
                            ForceLimitKind asked) {
  if (!pocket) return {};
  return ForceLimit({pocket->ToolD, pocket->ToolL, pocket->ToolFL, pocket->CutSpeed}, limits,
                    asked);
}

std::int32_t AutoRadialStep(const TPocketData* pocket, const MachineLimits& limits) {
  const TMaterialConst* material = pocket ? FindMaterial(pocket->MaterialIndex) : nullptr;
  if (!material) return 1;
  const double D = pocket->ToolD;
  // CutDepth is a percentage of D, like the step returned below.
  const double ap = pocket->CutDepth * D / 100;
  const double fz = pocket->ToothFeed;
  // Without a positive D, fz and depth every force is 0 and any step would "fit".
  if (!Positive(D) || !Positive(fz) || !Positive(ap)) return 1;
  const double allowed = 0.9 * ForceLimit(pocket, limits, ForceLimitKind::Smaller).Limit;
  const double e = 1 - material->Mc;
  // Tries 65% down to 2% of D (D = 10 tries ae = 6.5 first) and returns the first step that fits;
  // 1 means none did.
  for (std::int32_t k = 65; k >= 2; --k) {
    if (CuttingForce(ap, k * D / 100, D, fz, material->Kc1, e) <= allowed) return k;
  }
  return 1;
}

}  // namespace wb
