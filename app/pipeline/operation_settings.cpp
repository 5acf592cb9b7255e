/*
 * Reads the values an operation runs with from the window's Setup and Analysis controls into one
 * OperationSettings, and lists the strategy check boxes by operation table row. The Setup snapshot
 * is read once, and the machine limits are taken from it, so both agree.
 */
#include "app/pipeline/operation_settings.h"

#include "app/controls/analysis_controls.h"
#include "app/controls/setup_controls.h"
#include "app/pipeline/run_context.h"
#include "app/window/window_clips.h"

namespace wb {

// The entries are in operation table row order, because callers index the array by row.
std::array<const vcl::CheckBox*, kOperationCount> StrategyChecks(const SetupPageControls& setup) {
  return {&setup.ZigCheck,          &setup.ZigZagCheck,       &setup.OffsetOutCheck,
          &setup.OffsetInCheck,     &setup.LoopCheck,         &setup.TrochoidalCheck,
          &setup.SynapSpiral1Check, &setup.SynapSpiral2Check, &setup.SynapOffsetCheck};
}

OperationSettings ReadOperationSettings(const RunWindow& f) {
  OperationSettings s;
  // The combo's item index is cast straight to CalcDetail, so the list's items must stay in the
  // enum's order.
  s.Detail = static_cast<CalcDetail>(f.Analysis.CalcDetailCombo.ItemIndex());
  s.Keep = f.Setup.NonRecalcCheck.Checked();
  s.PathVisual = f.Analysis.ToolPathVisualizationCheck.Checked();
  s.EmulationVisual = f.Analysis.EmulationVisualizationCheck.Checked();
  s.FrequencyVisual = f.Analysis.FrequencyVisualizationCheck.Checked();
  s.Clip = f.Setup.AnimationCheck.Checked();
  s.Animation = AnimationSetupOf(f.Setup);
  s.Gamma = f.Setup.SpectrGammaCombo.ItemIndex();
  s.Smooth = f.Setup.SpectrSmoothCheck.Checked();
  s.Setup = f.ReadSetup();
  // This must come after ReadSetup, since the limits are copied from the snapshot just read.
  s.Limits = {s.Setup.ToolMaterialLimitStress, s.Setup.SpindelPower,
              static_cast<double>(s.Setup.SpindelSpindelEfficiency)};
  return s;
}

}  // namespace wb
