#pragma once
// The setup values the engines read, one member per settings key and named after it. A new
// snapshot holds the key table's defaults; the window fills one from its controls, wbtool
// from a case file's "setup" object, both by key through SetSetupValue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "model/settings/setting_keys.h"

namespace wb {

struct SetupSnapshot {
  SetupSnapshot();  // every member the default of its key

  // Emulation.
  double ErrorOfApproximation;            // mm
  std::int32_t EmulationArraySize;        // MB of raster cells, 1 to 128
  bool EnableOverloadProtection;          // feed lowered where the force exceeds the limit
  double ToolMaterialLimitStress;         // kgf/mm²
  double SpindelPower;                    // kW
  std::int32_t SpindelSpindelEfficiency;  // %

  // Neural planner.
  std::int32_t NeuralNetLayer1Size;  // item index: 2^(index + 6) cells per side
  std::int32_t NeuralNetLayer2Size;  // item index: 2^(index + 8) cells per side
  bool EnableSynapSpiralVariableStepStrategy;
  bool NeuralNetRunningVisualization;
  bool SynapExtremumLineVisualization;
  bool SynapFullExtremumLineVisualization;
  bool SynapSpiralVisualization;
  bool SynapWaveExpantionVisualization;
  bool SynapConnectingVisualization;
  bool AnimationEnabled;  // clip frames

  // Deflection and force spectrum.
  std::int32_t DynamicWindowSize;  // samples per window
  double DynamicWindowWidth;       // s
  double DynamicWindowShiftStep;   // s
  bool MinimalFrequencyAutoSet;
  double MinimalFrequency;  // Hz
  bool MaximalFrequencyAutoSet;
  double MaximalFrequency;                // Hz
  std::int32_t LogarithmicSpectrStep;     // bands per decade
  std::int32_t PeriodogrammWindowMethod;  // item index of the window method list
  double ToolMaterialYoungModulus;        // kgf/mm²
  bool EnableSpindelResonance;
  double SpindelResonaceFrequency;  // Hz
  double SpindelResonaceFriction;
  bool EnableBlankResonance;
  double BlankResonaceFrequency;  // Hz
  double BlankResonaceFriction;
};

using SettingValue = std::variant<bool, std::int32_t, double>;

// The keys a snapshot holds, in the key table's read order.
std::span<const SettingKey* const> SetupSnapshotKeys();

// Puts a value into the member of `key`. The value's alternative must match the key's type
// (kBoolean bool, kInteger std::int32_t, kReal double). Returns "" when done, else why not.
std::string SetSetupValue(SetupSnapshot& setup, std::string_view key, SettingValue value);
SettingValue SetupValue(const SetupSnapshot& setup, std::string_view key);

}  // namespace wb
