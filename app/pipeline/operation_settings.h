#pragma once
// The values one operation of a run is calculated with, read from the Setup and Analysis
// pages once when it starts, and the strategy switches in the order of the operation table.

#include <array>

#include "app/clips/clip_settings.h"
#include "model/machine_limits.h"
#include "model/settings/setup_snapshot.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"

namespace vcl {
class CheckBox;
}

namespace wb {

struct RunWindow;
struct SetupPageControls;

struct OperationSettings {
  CalcDetail Detail = CalcDetail::Full;
  bool Keep = true;
  bool PathVisual = false;
  bool EmulationVisual = false;
  bool FrequencyVisual = false;
  bool Clip = false;
  AnimationSetup Animation;
  MachineLimits Limits;
  // What the engines' input builders read.
  SetupSnapshot Setup;
  int Gamma = 0;
  bool Smooth = false;
};

OperationSettings ReadOperationSettings(const RunWindow& window);

// The strategy switches by operation table row.
std::array<const vcl::CheckBox*, kOperationCount> StrategyChecks(const SetupPageControls& setup);

}  // namespace wb
