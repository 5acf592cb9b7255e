/*
 * Checks the cutting-force model against worked numbers: CuttingForce and its chip-thickness
 * factor k(r), CuttingForceMemo against the plain call, ToolCompliance, ForceLimit with tool
 * strength against spindle power, and AutoRadialStep's search for the largest radial step.
 * Missing, zero, negative or NaN inputs are expected to give a force of 0, no limit, or the step
 * 1.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/records.h"
#include "simulation/cutting_model.h"

namespace wb {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Force per unit of the chip-thickness factor's power law, to read k(r) back.
double ChipFactorOf(double r) {
  // With fz 1, e 1, ap 1, Kc1 9.81, D 1: F = k · r.
  return CuttingForce(1, r, 1, 1, 9.81, 1) / r;
}

TEST(CuttingForce, ChipFactorIsContinuousAcrossItsBranches) {
  struct Case {
    double r, k;
  };
  // With D 1, the width r is the ratio ae/D. k rises to r 0.75 and falls back, and k(0.5) equals
  // k(1). For r above 1 the force itself is compared: at 1.7 it equals the r 1 force, k(1) · 1.
  const Case cases[] = {{0.1, 0.315699},  {0.25, 0.494696}, {0.5, 0.675237},
                        {0.75, 0.735418}, {1.0, 0.675237},  {1.7, 0.675237}};
  for (const auto& c : cases) {
    const double k = c.r > 1 ? CuttingForce(1, c.r, 1, 1, 9.81, 1) : ChipFactorOf(c.r);
    EXPECT_NEAR(k, c.k, 1e-6) << "r " << c.r;
  }
  // The branches meet at r 0.5 and r 1 within the tolerance.
  EXPECT_NEAR(ChipFactorOf(0.5 - 1e-9), ChipFactorOf(0.5 + 1e-9), 1e-7);
  EXPECT_NEAR(ChipFactorOf(1 - 1e-9), ChipFactorOf(1.0), 1e-6);
}

TEST(CuttingForce, ExampleAndLimits) {
  // ap 10, ae 5 of D 10, fz 0.05, Kc1 1500 and exponent 0.75 give a force of about 602.16.
  EXPECT_NEAR(CuttingForce(10, 5, 10, 0.05, 1500, 0.75), 602.1602, 1e-3);
  // A width above the diameter counts as the full diameter.
  EXPECT_EQ(CuttingForce(10, 12, 10, 0.05, 1500, 0.75), CuttingForce(10, 10, 10, 0.05, 1500, 0.75));
  EXPECT_EQ(CuttingForce(10, 0, 10, 0.05, 1500, 0.75), 0);
  EXPECT_EQ(CuttingForce(10, 5, 0, 0.05, 1500, 0.75), 0);
  EXPECT_EQ(CuttingForce(10, -1, 10, 0.05, 1500, 0.75), 0);
  // Each of the six inputs in turn is set to NaN, and each time the force is 0.
  for (int i = 0; i < 6; ++i) {
    double in[6] = {10, 5, 10, 0.05, 1500, 0.75};
    in[i] = kNaN;
    EXPECT_EQ(CuttingForce(in[0], in[1], in[2], in[3], in[4], in[5]), 0) << "NaN input " << i;
  }
}

TEST(CuttingForce, MemoGivesTheSameBitsWhateverTheSlotsSaw) {
  // (ap, ae, D, fz, slot) in turn on one memo: a slot met again with the same width, with
  // another width or feed, beyond the table, widths above D and not positive, NaN and a
  // negative zero feed.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double ap, ae, D, fz;
    std::size_t slot;
  };
  const Case cases[] = {
      {2, 3, 10, 0.05, 6},  {1.5, 3, 10, 0.05, 6},   {2, 4, 10, 0.05, 6},   {2, 4, 10, 0.07, 6},
      {2, 3, 10, 0.05, 6},  {2, 12, 10, 0.05, 0},    {2, 10, 10, 0.05, 0},  {2, 0, 10, 0.05, 1},
      {2, -1, 10, 0.05, 1}, {2, 6, 10, 0.05, 70000}, {nan, 6, 10, 0.05, 3}, {2, 6, 10, nan, 3},
      {2, 6, 10, -0.0, 4},  {2, 6, 10, 0.0, 4},      {2, 6, 12, 0.05, 6},
  };
  const double exponents[] = {0.75, 1.0, 3.0};
  // A fresh memo per exponent, with the cases run in order, so each slot meets what earlier cases
  // left there. Bits are compared, so NaN results and the sign of zero must match as well.
  for (const double e : exponents) {
    CuttingForceMemo memo;
    for (const Case& c : cases) {
      const double plain = CuttingForce(c.ap, c.ae, c.D, c.fz, 200, e);
      const double kept = memo.Force(c.ap, c.ae, c.D, c.fz, 200, e, c.slot);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(kept))
          << "ae " << c.ae << " fz " << c.fz << " slot " << c.slot << " e " << e;
    }
  }
}

TEST(ToolCompliance, Example) {
  EXPECT_NEAR(ToolCompliance(10, 60, 30, 31600), 0.0032569556, 1e-10);
}

class ForceLimitTest : public ::testing::Test {
 protected:
  // Tool D 10, length 60, flute length 30 and cutting speed 100. The limits are limit stress 313,
  // spindle power 20 and efficiency 85.
  ForceLimitInput tool{10, 60, 30, 100};
  MachineLimits limits{313, 20, 85};
};

TEST_F(ForceLimitTest, ToolStrengthGovernsTheExample) {
  const auto smaller = ForceLimit(tool, limits, ForceLimitKind::Smaller);
  EXPECT_NEAR(smaller.Limit, 313.0, 1e-9);
  EXPECT_EQ(smaller.Governing, ForceLimitKind::Tool);
  const auto power = ForceLimit(tool, limits, ForceLimitKind::Spindel);
  // The spindle limit falls as the cutting speed rises: about 1039.76 at speed 100 and 103.976 at
  // 1000.
  EXPECT_NEAR(power.Limit, 1039.76, 0.01);
  EXPECT_EQ(power.Governing, ForceLimitKind::Tool);  // the smaller limit governs
  EXPECT_NEAR(ForceLimit(tool, limits, ForceLimitKind::None).Limit, 313.0, 1e-9);
}

TEST_F(ForceLimitTest, SpindelPowerGovernsAtHighSpeed) {
  tool.CutSpeed = 1000;
  const auto result = ForceLimit(tool, limits, ForceLimitKind::Smaller);
  EXPECT_NEAR(result.Limit, 103.976, 0.001);
  EXPECT_EQ(result.Governing, ForceLimitKind::Spindel);
  EXPECT_NEAR(ForceLimit(tool, limits, ForceLimitKind::Tool).Limit, 313.0, 1e-9);
}

TEST_F(ForceLimitTest, MissingInputsGiveNoLimit) {
  struct Case {
    const char* what;
    ForceLimitInput tool;
    MachineLimits limits;
  };
  // Each case removes or spoils one input, and each gives limit 0 with no governing kind.
  const Case cases[] = {
      {"no limit stress", {10, 60, 30, 100}, {0, 20, 85}},
      {"limit stress NaN", {10, 60, 30, 100}, {kNaN, 20, 85}},
      {"no spindle power", {10, 60, 30, 100}, {313, -1, 85}},
      {"no diameter", {0, 60, 30, 100}, {313, 20, 85}},
      {"no cutting speed", {10, 60, 30, 0}, {313, 20, 85}},
      {"flutes longer than twice the tool", {10, 60, 130, 100}, {313, 20, 85}},
  };
  for (const auto& c : cases) {
    const auto result = ForceLimit(c.tool, c.limits, ForceLimitKind::Smaller);
    EXPECT_EQ(result.Limit, 0) << c.what;
    EXPECT_EQ(result.Governing, ForceLimitKind::None) << c.what;
  }
  EXPECT_EQ(ForceLimit(static_cast<const TPocketData*>(nullptr), limits, ForceLimitKind::Smaller)
                .Governing,
            ForceLimitKind::None);
}

class AutoRadialStepTest : public ::testing::Test {
 protected:
  AutoRadialStepTest() {
    pocket.ToolD = 10;
    pocket.ToolL = 60;
    pocket.ToolFL = 30;
    pocket.ToothFeed = 0.05;
    pocket.CutDepth = 100;
    pocket.MaterialIndex = 0;
    pocket.CutSpeed = 100;
  }
  TPocketData pocket{};
  MachineLimits limits{313, 20, 85};
};

TEST_F(AutoRadialStepTest, LargestStepWithinTheLimit) {
  // The step is in percent of D, so 28 means 2.8 mm on the 10 mm tool. The force rows check 2.8
  // against 0.9 · 313 = 281.7 and 2.9 above it.
  EXPECT_EQ(AutoRadialStep(&pocket, limits), 28);
  const double allowed = 0.9 * 313.0;
  EXPECT_LE(CuttingForce(10, 2.8, 10, 0.05, 1500, 0.75), allowed);
  EXPECT_GT(CuttingForce(10, 2.9, 10, 0.05, 1500, 0.75), allowed);
}

TEST_F(AutoRadialStepTest, BoundsAndMissingInputs) {
  pocket.CutDepth = 1;  // a shallow cut fits every step: never above 65
  EXPECT_EQ(AutoRadialStep(&pocket, limits), 65);
  pocket.CutDepth = 100;
  pocket.MaterialIndex = 9;
  pocket.ToothFeed = 5;  // even 2 % is too much
  EXPECT_EQ(AutoRadialStep(&pocket, limits), 1);

  struct Case {
    const char* what;
    void (*change)(TPocketData&, MachineLimits&);
  };
  const Case cases[] = {
      {"material 17", [](TPocketData& p, MachineLimits&) { p.MaterialIndex = 17; }},
      {"material -1", [](TPocketData& p, MachineLimits&) { p.MaterialIndex = -1; }},
      {"no limit", [](TPocketData&, MachineLimits& l) { l.LimitStress = 0; }},
      {"tooth feed 0", [](TPocketData& p, MachineLimits&) { p.ToothFeed = 0; }},
      {"depth 0", [](TPocketData& p, MachineLimits&) { p.CutDepth = 0; }},
      {"diameter 0", [](TPocketData& p, MachineLimits&) { p.ToolD = 0; }},
  };
  // Each case restores material 0 and feed 0.05 on a copy of the base pocket, then spoils one
  // input. Every case gives the minimum step 1, as a null pocket does.
  for (const auto& c : cases) {
    TPocketData p = pocket;
    p.MaterialIndex = 0;
    p.ToothFeed = 0.05;
    MachineLimits l = limits;
    c.change(p, l);
    EXPECT_EQ(AutoRadialStep(&p, l), 1) << c.what;
  }
  EXPECT_EQ(AutoRadialStep(nullptr, limits), 1);
}

}  // namespace
}  // namespace wb
