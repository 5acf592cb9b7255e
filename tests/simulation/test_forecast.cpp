/*
 * Tests the cutting forecast: from one set of tool, speed and material inputs it builds display
 * fields, each holding a formatted number and its unit. A field is empty when an input it depends
 * on is missing, zero or out of range. The tests cover the numbers for one worked example, the UI
 * decimal separator, capping the axial depth by the pocket, and which fields go empty when each
 * input is taken away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/text/ui_locale.h"
#include "simulation/forecast.h"

namespace wb {
namespace {

// kNone marks an input as not given.
constexpr double kNaN = ForecastInput::kNone;

// D 10, L 60, FL 30, E 31600, Z 2, V 100, fz 0.05, depth 100 %, step 50 %, H 12, material
// row 0, P 20, η 85, σlim 313.
ForecastInput Example() {
  ForecastInput in;
  in.D = 10;
  in.L = 60;
  in.FL = 30;
  in.E = 31600;
  in.Z = 2;
  in.V = 100;
  in.Fz = 0.05;
  in.DepthPercent = 100;
  in.StepPercent = 50;
  in.MaterialIndex = 0;
  in.P = 20;
  in.Efficiency = 85;
  in.LimitStress = 313;
  in.PocketShown = true;
  in.PocketDepth = 12;
  return in;
}

TEST(Forecast, TheExampleShowsEveryField) {
  const ForecastInput in = Example();
  EXPECT_EQ(ForecastToolCompliance(in), (ForecastField{"3.257e-03", "мм/Кгс"}));
  // Spindle speed is 1000 · V/(π · D) = 100000/31.416 ≈ 3183.1 rev/min. Table feed is that speed
  // times Z and fz: 3183.1 · 2 · 0.05 = 318.31 mm/min.
  EXPECT_EQ(ForecastSpindleSpeed(in), (ForecastField{"3183", "об./мин"}));
  EXPECT_EQ(ForecastTableFeed(in), (ForecastField{"318.31", "мм/мин"}));
  // The axial depth is 100 % of D = 10 mm, and the radial step is 50 % of D = 5 mm.
  EXPECT_EQ(ForecastAxialDepth(in), "(10 мм)");
  EXPECT_EQ(ForecastRadialStep(in), "(5 мм)");
  const CuttingForecast f = ForecastCutting(in);
  EXPECT_EQ(f.Force, (ForecastField{"602.16", "Кгс"}));
  EXPECT_EQ(f.Power, (ForecastField{"9.845", "кВт"}));
  EXPECT_EQ(f.Deflection, (ForecastField{"1.961", "мм"}));
  // σ = 45 · 602.16 / 50, τ = 602.16 / 10.
  EXPECT_EQ(f.Sigma, (ForecastField{"541.94", "Кгс/(мм кв.)"}));
  EXPECT_EQ(f.Tau, (ForecastField{"60.22", "Кгс/(мм кв.)"}));
  EXPECT_EQ(f.MaxSigma, (ForecastField{"541.94", "Кгс/(мм кв.)"}));
  EXPECT_EQ(f.OptimumShare, (ForecastField{"192.4", "% от оптимальн."}));
}

TEST(Forecast, NumbersUseTheUiSeparator) {
  // The comma stays the separator until comma goes out of scope.
  text::ScopedDecimalSeparator comma(',');
  const ForecastInput in = Example();
  EXPECT_EQ(ForecastToolCompliance(in).Text, "3,257e-03");
  EXPECT_EQ(ForecastCutting(in).Force.Text, "602,16");
  EXPECT_EQ(ForecastTableFeed(in).Text, "318,31");
  ForecastInput deep = in;
  deep.StepPercent = 25;
  // 25 % of a 10 mm diameter is 2.5 mm, written with the comma.
  EXPECT_EQ(ForecastRadialStep(deep), "(2,5 мм)");
}

TEST(Forecast, AxialDepthIsCappedByThePocket) {
  ForecastInput deep = Example();
  // 150 % of D would be 15 mm, more than the 12 mm pocket, so 12 is shown. 120 % also comes to 12,
  // so the force matches, while the example's 10 mm gives a different force.
  deep.DepthPercent = 150;
  EXPECT_EQ(ForecastAxialDepth(deep), "(12 мм)");
  ForecastInput alsoTwelve = Example();
  alsoTwelve.DepthPercent = 120;
  EXPECT_EQ(ForecastCutting(deep).Force, ForecastCutting(alsoTwelve).Force);
  EXPECT_NE(ForecastCutting(deep).Force, ForecastCutting(Example()).Force);
}

TEST(Forecast, MissingInputsEmptyWhatDependsOnThem) {
  struct Case {
    const char* what;
    std::function<void(ForecastInput&)> change;
    // Shown after the change: compliance, speed, feed, Ap, Ae; force, power, deflection,
    // stresses, share.
    bool compliance, speed, feed, ap, ae, force, power, deflection, stresses, share;
  };
  // Each row removes or breaks one input and lists which fields stay shown. Only the share goes
  // when the spindle power or the limit stress is missing. Taking away the speed also empties the
  // feed, power and share. Any bad diameter empties everything.
  const Case cases[] = {
      {"nothing missing", [](ForecastInput&) {}, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {"no diameter", [](ForecastInput& in) { in.D = kNaN; }, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"zero diameter", [](ForecastInput& in) { in.D = 0; }, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"no pocket on show", [](ForecastInput& in) { in.PocketShown = false; }, 1, 1, 1, 0, 1, 0, 0,
       0, 0, 0},
      {"pocket without depth", [](ForecastInput& in) { in.PocketDepth = 0; }, 1, 1, 1, 0, 1, 0, 0,
       0, 0, 0},
      {"no cutting speed", [](ForecastInput& in) { in.V = kNaN; }, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0},
      {"no spindle power", [](ForecastInput& in) { in.P = kNaN; }, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
      {"no limit stress", [](ForecastInput& in) { in.LimitStress = 0; }, 1, 1, 1, 1, 1, 1, 1, 1, 1,
       0},
      {"no Young modulus", [](ForecastInput& in) { in.E = kNaN; }, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0},
      {"no flute length", [](ForecastInput& in) { in.FL = -1; }, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0},
      {"no tooth feed", [](ForecastInput& in) { in.Fz = kNaN; }, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0},
      {"no teeth", [](ForecastInput& in) { in.Z = 0; }, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
      {"no depth", [](ForecastInput& in) { in.DepthPercent = 0; }, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0},
      {"no step", [](ForecastInput& in) { in.StepPercent = 0; }, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
      {"material 17", [](ForecastInput& in) { in.MaterialIndex = 17; }, 1, 1, 1, 1, 1, 0, 0, 0, 0,
       0},
      {"no material", [](ForecastInput& in) { in.MaterialIndex = -1; }, 1, 1, 1, 1, 1, 0, 0, 0, 0,
       0},
      // A flute longer than the tool can give a negative compliance: not shown.
      {"flute longer than the tool", [](ForecastInput& in) { in.FL = 70; }, 0, 1, 1, 1, 1, 1, 1, 0,
       0, 0},
  };
  // Every case starts again from the example and applies just its one change.
  for (const auto& c : cases) {
    ForecastInput in = Example();
    c.change(in);
    const CuttingForecast f = ForecastCutting(in);
    EXPECT_EQ(ForecastToolCompliance(in).Shown(), c.compliance) << c.what;
    EXPECT_EQ(ForecastSpindleSpeed(in).Shown(), c.speed) << c.what;
    EXPECT_EQ(ForecastTableFeed(in).Shown(), c.feed) << c.what;
    EXPECT_EQ(!ForecastAxialDepth(in).empty(), c.ap) << c.what;
    EXPECT_EQ(!ForecastRadialStep(in).empty(), c.ae) << c.what;
    EXPECT_EQ(f.Force.Shown(), c.force) << c.what;
    EXPECT_EQ(f.Power.Shown(), c.power) << c.what;
    EXPECT_EQ(f.Deflection.Shown(), c.deflection) << c.what;
    EXPECT_EQ(f.Sigma.Shown(), c.stresses) << c.what;
    EXPECT_EQ(f.Tau.Shown(), c.stresses) << c.what;
    EXPECT_EQ(f.MaxSigma.Shown(), c.stresses) << c.what;
    EXPECT_EQ(f.OptimumShare.Shown(), c.share) << c.what;
    // An empty field has an empty unit label too.
    for (const ForecastField* field :
         {&f.Force, &f.Power, &f.Deflection, &f.Sigma, &f.Tau, &f.MaxSigma, &f.OptimumShare}) {
      // A field's unit is empty exactly when the field is not shown.
      EXPECT_EQ(field->Unit.empty(), !field->Shown()) << c.what;
    }
  }
}

TEST(Forecast, SpindleSpeedIsRoundedBeforeItIsShown) {
  ForecastInput in = Example();
  EXPECT_EQ(ForecastSpindleSpeed(in).Text, "3183");  // 3183.1
  in.V = 1000;
  in.D = 2;
  // 1000 · 1000/(π · 2) = 159154.94, rounded to the nearest whole revolution.
  EXPECT_EQ(ForecastSpindleSpeed(in).Text, "159155");  // 159154.94
}

TEST(Forecast, PowerGovernsTheShareWhenItIsTheLarger) {
  ForecastInput in = Example();
  // A high limit stress makes the stress share small, so the share shown follows the power.
  in.LimitStress = 10000;  // stress share 5.4 %
  in.P = 5;                // power share 9.845 / (0.85 · 5) = 231.6 %
  // 9.845 kW of 0.85 · 5 kW is 231.65 %, over 0.9.
  EXPECT_EQ(ForecastCutting(in).OptimumShare.Text, "257.4");
}

}  // namespace
}  // namespace wb
