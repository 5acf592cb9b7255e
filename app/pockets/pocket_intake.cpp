/*
 * Pure helpers for a new pocket: texts for the tree and the count label, and its cutting data.
 * SetRecommendedDefaults fills the record in dependency order. The tool diameter comes from the
 * corner radius, the tool lengths from the diameter and the depth, and the feed per tooth from the
 * diameter. The table feed comes from those, then the radial step from the filled record. Invalid
 * inputs fall back to fixed defaults.
 */
#include "app/pockets/pocket_intake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/services/shared_services.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

std::string_view PocketKindText(std::int32_t kind) {
  switch (kind) {
    case 1:
      return pocket_texts::kRectangular;
    case 2:
      return pocket_texts::kCylindrical;
    case 3:
      return pocket_texts::kGeneral;
    default:
      return {};
  }
}

std::string PocketNodeText(int number, std::int32_t kind) {
  return text::Format("%d: %s", number, PocketKindText(kind));
}

std::string PocketCountText(int count) {
  const int last = count % 10;
  const int lastTwo = count % 100;
  const std::string n = std::to_string(count);
  // Count forms go by the last digits. 21 ends in 1 but not 11, so it takes the singular; 22 takes
  // the second form; 11, 12 and 25 take the third.
  if (last == 1 && lastTwo != 11) return "Найден " + n + " карман:";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
    return "Найдено " + n + " кармана:";
  }
  return "Найдено " + n + " карманов:";
}

double CalcTableFeed(std::int32_t Z, double D, double V, double fz) {
  // Also rejects NaN and 0, so there is no division by zero.
  if (!(D > 0)) return 0;
  // Z=2, D=10, V=100 and fz=0.047 give about 299 mm/min.
  return fz * V * 1000.0 * Z / (std::numbers::pi * D);
}

double ToothFeedByDiameter(double D) {
  struct Row {
    double below;
    double fz;
  };
  static constexpr std::array<Row, 16> kRows = {{{1, 0.001},
                                                 {2, 0.005},
                                                 {3, 0.01},
                                                 {4, 0.015},
                                                 {5, 0.02},
                                                 {6, 0.03},
                                                 {7, 0.035},
                                                 {8, 0.04},
                                                 {9, 0.045},
                                                 {10, 0.047},
                                                 {12, 0.05},
                                                 {14, 0.06},
                                                 {16, 0.07},
                                                 {18, 0.08},
                                                 {20, 0.083},
                                                 {25, 0.088}}};
  if (std::isnan(D)) return 0.001;
  // The first row whose bound exceeds D wins. D=10 gives 0.05, a D of 25 or more falls through to
  // 0.09, and a negative D takes the first row.
  for (const Row& row : kRows) {
    if (D < row.below) return row.fz;
  }
  return 0.09;
}

double RecommendedToolDiameter(double cornerRadius) {
  // A radius of 10 gives 7. A radius of 1 gives 0, so the result is 24; a radius of 40 gives 28,
  // so the result is 24.
  const double d = std::floor(0.7 * cornerRadius);
  // A NaN fails both tests and so gets 24 as well.
  return d >= 1 && d <= 24 ? d : 24;
}

void SetRecommendedDefaults(TPocketData& p, const RecommendedDefaultsInput& in) {
  p.ToolD = RecommendedToolDiameter(p.CornerRadius);
  p.ToolR1 = 0;
  // D=7 gives a flute length of 12. A depth of 15.3 then gives an overall length of 16+5 = 21.
  p.ToolFL = std::ceil(1.6 * p.ToolD);
  p.ToolL = std::max(std::ceil(p.Depth), p.ToolFL) + 5;
  p.ToolZ = 2;
  p.CutSpeedAuto = 1;
  p.CutSpeed = text::IsPositiveValue(in.CutSpeed) ? in.CutSpeed : 100;
  p.ToothFeedAuto = 1;
  p.ToothFeed = ToothFeedByDiameter(p.ToolD);
  p.TableFeed = CalcTableFeed(p.ToolZ, p.ToolD, p.CutSpeed, p.ToothFeed);
  p.CutDepthAuto = 1;
  p.CutDepth = in.CutDepth;
  // No selection (-1) falls back to the first item.
  p.MaterialIndex = in.MaterialIndex < 0 ? 0 : in.MaterialIndex;
  p.CutStepAuto = 1;
  // By now the tool and feed fields are set, so AutoRadialStep sees this pocket's values.
  p.CutStep = in.CutStepAuto ? AutoRadialStep(&p, in.Limits) : in.CutStep;
  p.SafetyDistanceAuto = 1;
  p.SafetyDistance = text::IsPositiveValue(in.SafetyDistance) ? in.SafetyDistance : 3.0;
  p.EngagesTypeAuto = 1;
  p.EngagesType = in.EngagesType < 0 ? 2 : in.EngagesType;
  p.EngagesAngle = in.EngagesAngle;
  p.EngagesSpiral = in.EngagesSpiral;
  p.FilletsTypeAuto = 1;
  p.FilletsType = in.FilletsType < 0 ? 0 : in.FilletsType;
  p.FilletsRadius = text::IsNonNegativeValue(in.FilletsRadius) ? in.FilletsRadius : 8.0;
  p.Rapid = RapidFeedOrDefault(in.Rapid);
  p.SpindelResonance = in.SpindelResonance ? 1 : 0;
  p.SpindelFreq = text::IsPositiveValue(in.SpindelFreq) ? in.SpindelFreq : 53.8;
  p.SpindelFrict = text::IsPositiveValue(in.SpindelFrict) ? in.SpindelFrict : 8.41;
  // Unchecked means 0: every int32 flag of the record holds exactly 0 or 1.
  p.BlankResonance = in.BlankResonance ? 1 : 0;
  p.BlankFreq = text::IsPositiveValue(in.BlankFreq) ? in.BlankFreq : 3.37;
  p.BlankFrict = text::IsPositiveValue(in.BlankFrict) ? in.BlankFrict : 2.78;
  p.ToolMaterialYoung = text::IsPositiveValue(in.ToolMaterialYoung) ? in.ToolMaterialYoung : 31600;
  p.Flags = 0;
}

}  // namespace wb
