#pragma once
// The cutting data of a new pocket: the recommended defaults, the table feed and the feed per
// tooth by diameter; the node texts and the pocket-count label. Pure functions.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "simulation/cutting_model.h"

namespace wb {

namespace pocket_texts {
inline constexpr std::string_view kRectangular = "Прямоугольный карман";
inline constexpr std::string_view kCylindrical = "Цилиндрический карман";
inline constexpr std::string_view kGeneral = "Обобщенный карман";
}  // namespace pocket_texts

// The kind text of a pocket kind 1..3; empty for any other kind.
std::string_view PocketKindText(std::int32_t kind);
// "%d: %s" of the pocket number and the kind text.
std::string PocketNodeText(int number, std::int32_t kind);
// "Найден 1 карман:", "Найдено 3 кармана:", "Найдено 5 карманов:".
std::string PocketCountText(int count);

// F = fz·V·1000·Z / (π·D) mm/min; 0 when D is not positive or not a number.
double CalcTableFeed(std::int32_t Z, double D, double V, double fz);
// Recommended feed per tooth (mm) for a tool of diameter D mm; 0.001 for NaN.
double ToothFeedByDiameter(double D);
// Floor(0.7·Rc), or 24 when that is not in 1..24 (also for NaN and negative radii).
double RecommendedToolDiameter(double cornerRadius);

// The values of the recommendation, material, machine, resonance and tool-material controls
// that a new pocket takes: edits as StrToFloatLoose of their texts (NaN when invalid), spin
// edits by value, combos by item index.
struct RecommendedDefaultsInput {
  double CutSpeed = 0;              // CutSpeedRecommendationEdit
  std::int32_t CutDepth = 0;        // CutDepthRecommendationSpin
  std::int32_t MaterialIndex = -1;  // MaterialCombo
  bool CutStepAuto = true;          // CutStepRecommendationAutoRadio
  std::int32_t CutStep = 0;         // CutStepRecommendationSpin
  MachineLimits Limits;             // what AutoRadialStep needs beyond the pocket
  double SafetyDistance = 0;        // SafetyDistanceRecommendationEdit
  std::int32_t EngagesType = -1;    // EngagesTypeRecommendationCombo
  std::int32_t EngagesAngle = 0;    // EngagesAngleRecommendationSpin
  std::int32_t EngagesSpiral = 0;   // EngagesSpiralRecommendationSpin
  std::int32_t FilletsType = -1;    // FilletsTypeRecommendationCombo
  double FilletsRadius = 0;         // FilletsRadiusRecommendationEdit
  double Rapid = 0;                 // RapidEdit
  bool SpindelResonance = false;    // SpindelCheck
  double SpindelFreq = 0;
  double SpindelFrict = 0;
  bool BlankResonance = false;  // BlankCheck
  double BlankFreq = 0;
  double BlankFrict = 0;
  double ToolMaterialYoung = 0;  // ToolMaterialYoungEdit
};

// Fills the tool and cutting data of a new pocket from its corner radius and depth and the
// recommendations; every automatic flag becomes 1 and the result flags 0.
void SetRecommendedDefaults(TPocketData& pocket, const RecommendedDefaultsInput& input);

}  // namespace wb
