/*
 * Holds the settings key table as a constexpr array of 70 rows in read order, plus a list of row
 * numbers giving the write order. A compile-time check ties each row's Number to its place in the
 * array, so a Number minus one is always that row's index. The write list relies on this to become
 * pointers into the table, built once on first request. Lookup by name is a linear scan of the
 * table. All row text points at string literals, so rows and the pointers to them stay valid for
 * the whole program.
 */
#include "model/settings/setting_keys.h"

#include <array>

#include "model/records.h"

namespace wb {
namespace {

using T = SettingType;
using B = SettingBinding;

// Main holds rows 1 to 37 and 66 to 70, and CuttingParameters holds rows 38 to 65, so the section
// changes twice in read order. The table passes these two views into every row rather than
// repeating the literals.
constexpr std::string_view kMain = "Main";
// Only row 3, ErrorOfApproximation, sets WrittenFromField; every other row keeps the false
// default. Row 38 is the only default not written as a literal: it comes from kDefaultRapidFeed of
// model/records.h. Among the bindings, row 1 alone uses kWindowState, row 28 alone kLog2ItemIndex,
// row 57 alone kFieldFirst and row 68 alone kAreaRadio. Row 28's default of 2048 therefore shows
// as item index round(log2 2048) = 11.
constexpr std::string_view kCut = "CuttingParameters";

// Number, section, key, type, default, binding, control, other control, third control,
// field, then-handler, written from the field.
constexpr std::array<SettingKey, kSettingKeyCount> kKeys{{
    {1, kMain, "MainWindowSize", T::kInteger, 0, B::kWindowState, "", "", "", "", ""},
    {2, kMain, "DetailOfCalculation", T::kInteger, 0, B::kItemIndex, "CalcDetailCombo", "", "", "",
     "CalcDetailChange"},
    {3, kMain, "ErrorOfApproximation", T::kReal, 0.1, B::kEditText, "EpsilonEdit", "", "",
     "Epsilon", "", true},
    {4, kMain, "EmulationArraySize", T::kInteger, 1, B::kSpinValue, "EmulationArraySizeSpin", "",
     "", "", ""},
    {5, kMain, "NeuralNetLayer1Size", T::kInteger, 2, B::kItemIndex, "SynapLayer1SizeCombo", "", "",
     "", ""},
    {6, kMain, "NeuralNetLayer2Size", T::kInteger, 1, B::kItemIndex, "SynapLayer2SizeCombo", "", "",
     "", "SynapLayerSizeComboChange"},
    {7, kMain, "ToolPathVisualization", T::kBoolean, 1, B::kChecked, "ToolPathVisualizationCheck",
     "", "", "", ""},
    {8, kMain, "EmulationVisualization", T::kBoolean, 1, B::kChecked, "EmulationVisualizationCheck",
     "", "", "", ""},
    {9, kMain, "FrequencyAnalysisVisualization", T::kBoolean, 1, B::kChecked,
     "FrequencyVisualizationCheck", "", "", "", ""},
    {10, kMain, "EnableOverloadProtection", T::kBoolean, 1, B::kChecked, "OverloadProtectionCheck",
     "", "", "", ""},
    {11, kMain, "EnableZigStrategy", T::kBoolean, 1, B::kChecked, "ZigCheck", "", "", "", ""},
    {12, kMain, "EnableZigZagStrategy", T::kBoolean, 1, B::kChecked, "ZigZagCheck", "", "", "", ""},
    {13, kMain, "EnableOffsetOutStrategy", T::kBoolean, 1, B::kChecked, "OffsetOutCheck", "", "",
     "", ""},
    {14, kMain, "EnableOffsetInStrategy", T::kBoolean, 1, B::kChecked, "OffsetInCheck", "", "", "",
     ""},
    {15, kMain, "EnableLoopStrategy", T::kBoolean, 1, B::kChecked, "LoopCheck", "", "", "", ""},
    {16, kMain, "EnableTrochoidalStrategy", T::kBoolean, 1, B::kChecked, "TrochoidalCheck", "", "",
     "", ""},
    {17, kMain, "EnableSynapSpiralConstantStepStrategy", T::kBoolean, 1, B::kChecked,
     "SynapSpiral1Check", "", "", "", ""},
    {18, kMain, "EnableSynapSpiralVariableStepStrategy", T::kBoolean, 1, B::kChecked,
     "SynapSpiral2Check", "", "", "", ""},
    {19, kMain, "EnableSynapOffsetStrategy", T::kBoolean, 1, B::kChecked, "SynapOffsetCheck", "",
     "", "", ""},
    {20, kMain, "NoSound", T::kBoolean, 0, B::kChecked, "NoSoundCheck", "", "", "", ""},
    {21, kMain, "NeuralNetRunningVisualization", T::kBoolean, 0, B::kChecked,
     "SynapVisualizationCheck", "", "", "", ""},
    {22, kMain, "SynapExtremumLineVisualization", T::kBoolean, 1, B::kChecked,
     "SynapExtremumVisualizationCheck", "", "", "", ""},
    {23, kMain, "SynapFullExtremumLineVisualization", T::kBoolean, 1, B::kChecked,
     "SynapFullExtremumVisualizationCheck", "", "", "", ""},
    {24, kMain, "SynapSpiralVisualization", T::kBoolean, 1, B::kChecked,
     "SynapSpiralVisualizationCheck", "", "", "", ""},
    {25, kMain, "SynapWaveExpantionVisualization", T::kBoolean, 0, B::kChecked,
     "SynapWaveExpansionVisualizationCheck", "", "", "", ""},
    {26, kMain, "SynapConnectingVisualization", T::kBoolean, 1, B::kChecked,
     "SynapConnectingVisualizationCheck", "", "", "", "SynapSpiralCheckClick"},
    {27, kMain, "DynamicWindowWidth", T::kReal, 2.0, B::kEditText, "DynamicWindowWidthEdit", "", "",
     "", ""},
    {28, kMain, "DynamicWindowSize", T::kInteger, 2048, B::kLog2ItemIndex, "DynamicWindowSizeCombo",
     "", "", "", "EditSetup"},
    {29, kMain, "DynamicWindowShiftStep", T::kReal, 1.0, B::kEditText, "DynamicWindowShiftEdit", "",
     "", "", ""},
    {30, kMain, "MinimalFrequencyAutoSet", T::kBoolean, 1, B::kAutoManualRadio, "MinFreqAutoRadio",
     "MinFreqManualRadio", "", "", "MinFreqRadioClick"},
    {31, kMain, "MinimalFrequency", T::kReal, 0.5, B::kEditText, "MinFreqEdit", "", "", "", ""},
    {32, kMain, "MaximalFrequencyAutoSet", T::kBoolean, 1, B::kAutoManualRadio, "MaxFreqAutoRadio",
     "MaxFreqManualRadio", "", "", "MaxFreqRadioClick"},
    {33, kMain, "MaximalFrequency", T::kReal, 100.0, B::kEditText, "MaxFreqEdit", "", "", "", ""},
    {34, kMain, "LogarithmicSpectrStep", T::kInteger, 128, B::kSpinValue, "SpectrDiscrSpin", "", "",
     "", "EditSetup"},
    {35, kMain, "PeriodogrammWindowMethod", T::kInteger, 0, B::kItemIndex, "WindowMethodCombo", "",
     "", "", ""},
    {36, kMain, "SpectrGammaType", T::kInteger, 1, B::kItemIndex, "SpectrGammaCombo", "", "", "",
     ""},
    {37, kMain, "EnableSpectrSmooth", T::kBoolean, 1, B::kChecked, "SpectrSmoothCheck", "", "", "",
     ""},
    {38, kCut, "RapidFeed", T::kReal, kDefaultRapidFeed, B::kEditText, "RapidEdit", "", "", "", ""},
    {39, kCut, "MaximalFeedAcceleration", T::kReal, 8.0, B::kEditText, "MaxFeedAccelerationEdit",
     "", "", "", ""},
    {40, kCut, "SpindelPower", T::kReal, 20.0, B::kEditText, "SpindelPowerEdit", "", "", "", ""},
    {41, kCut, "SpindelSpindelEfficiency", T::kInteger, 85, B::kSpinValue, "SpindelEfficiencySpin",
     "", "", "", ""},
    {42, kCut, "EnableSpindelResonance", T::kBoolean, 1, B::kChecked, "SpindelCheck", "", "", "",
     "SpindelCheckClick"},
    {43, kCut, "SpindelResonaceFrequency", T::kReal, 53.8, B::kEditText, "SpindelFreqEdit", "", "",
     "", ""},
    {44, kCut, "SpindelResonaceFriction", T::kReal, 8.41, B::kEditText, "SpindelFrictEdit", "", "",
     "", ""},
    {45, kCut, "EnableBlankResonance", T::kBoolean, 1, B::kChecked, "BlankCheck", "", "", "",
     "BlankCheckClick"},
    {46, kCut, "BlankResonaceFrequency", T::kReal, 3.37, B::kEditText, "BlankFreqEdit", "", "", "",
     ""},
    {47, kCut, "BlankResonaceFriction", T::kReal, 2.78, B::kEditText, "BlankFrictEdit", "", "", "",
     ""},
    {48, kCut, "ToolMaterialYoungModulus", T::kReal, 31600, B::kEditText, "ToolMaterialYoungEdit",
     "", "", "", ""},
    {49, kCut, "ToolMaterialLimitStress", T::kReal, 313, B::kEditText,
     "ToolMaterialLimitStressEdit", "", "", "", ""},
    {50, kCut, "MaterialType", T::kInteger, 0, B::kItemIndex, "MaterialCombo", "", "", "", ""},
    {51, kCut, "CuttingSpeedRecommendationValue", T::kReal, 100, B::kEditText,
     "CutSpeedRecommendationEdit", "", "", "CutSpeedRecommendation", ""},
    {52, kCut, "EnableCuttingSpeedAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "CutSpeedRecommendationAutoRadio", "CutSpeedRecommendationManualRadio", "",
     "CutSpeedRecommendationAuto", ""},
    {53, kCut, "CuttingDepthRecommendationValue", T::kInteger, 100, B::kSpinValue,
     "CutDepthRecommendationSpin", "", "", "CutDepthRecommendation", ""},
    {54, kCut, "EnableCuttingDepthAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "CutDepthRecommendationAutoRadio", "CutDepthRecommendationManualRadio", "",
     "CutDepthRecommendationAuto", ""},
    {55, kCut, "CuttingStepRecommendationValue", T::kInteger, 7, B::kSpinValue,
     "CutStepRecommendationSpin", "", "", "CutStepRecommendation", ""},
    {56, kCut, "EnableCuttingStepAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "CutStepRecommendationAutoRadio", "CutStepRecommendationManualRadio", "",
     "CutStepRecommendationAuto", ""},
    {57, kCut, "SafetyDistanceRecommendationValue", T::kReal, 3.0, B::kFieldFirst,
     "SafetyDistanceRecommendationEdit", "", "", "SafetyDistanceRecommendation", ""},
    {58, kCut, "EnableSafetyDistanceAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "SafetyDistanceRecommendationAutoRadio", "SafetyDistanceRecommendationManualRadio", "",
     "SafetyDistanceRecommendationAuto", ""},
    {59, kCut, "EngagesRecommendationType", T::kInteger, 2, B::kItemIndex,
     "EngagesTypeRecommendationCombo", "", "", "EngagesTypeRecommendation", ""},
    {60, kCut, "EngagesAngleRecommendationValue", T::kInteger, 5, B::kSpinValue,
     "EngagesAngleRecommendationSpin", "", "", "EngagesAngleRecommendation", ""},
    {61, kCut, "EngagesSpiralDiametrRecommendationValue", T::kInteger, 90, B::kSpinValue,
     "EngagesSpiralRecommendationSpin", "", "", "EngagesSpiralRecommendation", ""},
    {62, kCut, "EnableEngagesAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "EngagesRecommendationAutoRadio", "EngagesRecommendationManualRadio", "",
     "EngagesRecommendationAuto", ""},
    {63, kCut, "FilletsRecommendationType", T::kInteger, 0, B::kItemIndex,
     "FilletsTypeRecommendationCombo", "", "", "FilletsTypeRecommendation", ""},
    {64, kCut, "FilletsRadiusRecommendationValue", T::kReal, 8.0, B::kEditText,
     "FilletsRadiusRecommendationEdit", "", "", "FilletsRadiusRecommendation", ""},
    {65, kCut, "EnableFilletsAutoRecommendation", T::kBoolean, 1, B::kAutoManualRadio,
     "FilletsRecommendationAutoRadio", "FilletsRecommendationManualRadio", "",
     "FilletsRecommendationAuto", "MaterialComboChange"},
    {66, kMain, "CNCAxisEnabled", T::kBoolean, 1, B::kChecked, "CNCAxisCheck", "", "", "",
     "CNCAxisCheckClick"},
    {67, kMain, "AnimationColorsDepth", T::kInteger, 0, B::kItemIndex, "AnimationPixelFormatCombo",
     "", "", "", ""},
    {68, kMain, "AnimationAreaType", T::kInteger, 1, B::kAreaRadio, "AnimationFullRadio",
     "AnimationMediumRadio", "AnimationSmallRadio", "", ""},
    {69, kMain, "AnimationEnabled", T::kBoolean, 0, B::kChecked, "AnimationCheck", "", "", "",
     "AnimationCheckClick"},
    {70, kMain, "ChartFitEnabled", T::kBoolean, 0, B::kChecked, "ChartFitCheck", "", "", "",
     "ChartFitCheckClick"},
}};

// Read numbers in the order the window writes them: the first block of "Main", the
// recommendation groups (flag before values) and the last five keys differ from reading.
constexpr std::array<int, kSettingKeyCount> kWriteOrder{
    1,  2,  3,  4,  5,  6,  20, 21, 7,  10, 8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 52, 51, 54, 53, 56, 55, 58, 57, 62, 59, 60, 61, 65, 63, 64, 66, 69, 67, 68, 70};

// An initializer list shorter than kSettingKeyCount would leave trailing rows value-initialized
// with Number 0, and a row inserted out of place would shift the numbers; both make this loop
// return false.
constexpr bool NumbersAreRowPlaces() {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i].Number != static_cast<int>(i) + 1) return false;
  }
  return true;
}
// Compilation stops unless every row sits at index Number − 1, which MakeWriteOrder and any use of
// Number as an index depend on.
static_assert(NumbersAreRowPlaces());

// Converts the write list of 1-based numbers into pointers to rows; the rows themselves are never
// copied.
std::array<const SettingKey*, kSettingKeyCount> MakeWriteOrder() {
  std::array<const SettingKey*, kSettingKeyCount> order{};
  // Write place 7 holds 20, so it points at kKeys[19], the NoSound row. In the same way, place 51
  // holds 52, so the auto flag of a recommendation group is written before its value at 51.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &kKeys[kWriteOrder[i] - 1];
  return order;
}

}  // namespace

// The span covers the table itself, rows numbered 1 to 70 in order.
std::span<const SettingKey> SettingKeysInReadOrder() { return kKeys; }

std::span<const SettingKey* const> SettingKeysInWriteOrder() {
  // The function-local static is built on the first call (initialization is thread-safe since
  // C++11). Every later call returns a span over the same array, so the span never dangles.
  static const auto order = MakeWriteOrder();
  return order;
}

// Names compare byte for byte, case included: "RapidFeed" finds row 38, while "rapidfeed" finds
// nothing. The scan takes at most 70 comparisons and stops at the first match.
const SettingKey* FindSettingKey(std::string_view key) {
  for (const SettingKey& k : kKeys) {
    if (k.Key == key) return &k;
  }
  return nullptr;
}

}  // namespace wb
