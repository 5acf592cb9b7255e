#include "app/pipeline/run_start.h"

#include <array>

#include "app/controls/analysis_controls.h"
#include "app/controls/parameters_controls.h"
#include "app/controls/setup_controls.h"
#include "app/pipeline/run_context.h"
#include "app/pockets/pocket_tree.h"
#include "model/settings/run_limits.h"

namespace wb {

void SetRunKeys(RunContext& run, bool running) {
  RunWindow& w = run.Window;
  // Keys that would save, load, reload, export or change pockets wait for the run's end;
  // Apply comes back only when it was on (changes waiting for it).
  for (vcl::Control* key : std::array<vcl::Control*, 3>{&w.Analysis.SaveKey, &w.Analysis.LoadKey,
                                                        &w.Analysis.CNCExportKey}) {
    key->SetEnabled(!running);
  }
  // After the run Apply says again whether changes wait, as it does at every other moment.
  if (!running)
    w.ParametersControls.ApplyParametersKey.SetEnabled(run.Areas.HasParameterConflicts &&
                                                       run.Areas.HasParameterConflicts());
  w.SetCalculating(running);
  w.Analysis.StartCalcPocketKey.SetEnabled(!running);
  w.Analysis.StopCalcPocketKey.SetEnabled(running);
  w.Analysis.PauseKey.SetDown(false);
  w.Ports.cursor.SetCursor(running ? vcl::Cursor::kHourGlass : vcl::Cursor::kDefault);
}

bool RefusedBeforeRun(RunContext& run, const vcl::TreeNode& node) {
  const RunWindow& w = run.Window;
  RunLimitsInput limits;
  limits.ErrorOfApproximation = w.Epsilon;
  limits.EmulationArraySize = w.Setup.EmulationArraySizeSpin.Value();
  limits.NeuralNetLayer1Size = w.Setup.SynapLayer1SizeCombo.ItemIndex();
  limits.NeuralNetLayer2Size = w.Setup.SynapLayer2SizeCombo.ItemIndex();
  limits.Emulation = w.Analysis.CalcDetailCombo.ItemIndex() != 1;
  if (const TOperationData* op = node.Level() == 1 ? PocketTree::OperationOf(node) : nullptr) {
    limits.Neural = op->Code < 0;
  } else {
    limits.Neural = w.Setup.SynapSpiral1Check.Checked() || w.Setup.SynapSpiral2Check.Checked() ||
                    w.Setup.SynapOffsetCheck.Checked();
  }
  if (const auto memory = w.Ports.memory.SystemMemory()) {
    limits.MemoryAvailable =
        static_cast<double>(memory->availablePhysical + memory->availablePageFile);
  }
  const auto refusal = CheckRunLimits(limits);
  if (!refusal) return false;
  run.Beep();
  w.Ports.boxes.ShowMessage({refusal->Box, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  run.Log(refusal->LogLine);
  return true;
}

}  // namespace wb
