// Reload replaces every pocket, so its key stays off while anything works on them: a run
// until it has returned (a stop clears Calculating at once, but the stopped stage goes on,
// held there by a pause for as long as the user likes), and a save or load. The memory
// label's timer, which keeps the key in step with the running flag, must not switch it on
// meanwhile.
#include <gtest/gtest.h>

#include <filesystem>

#include "../pipeline/pipeline_rig.h"
#include "tests/scratch_dir.h"

namespace wb::testing {
namespace {

bool ReloadAfterTick(TForm1& f) {
  f.ShowMemTimerTimer(f.ShowMemTimer);
  return f.ReloadKey.Enabled();
}

TEST(RunGuards, ReloadStaysOffUntilAStoppedRunHasReturned) {
  PipelineRig rig;
  TPocketData* pocket = rig.AddPocket("Карман 1");
  bool onAfterStop = true;
  rig.host.during = [&] {
    rig.form.StopCalcPocketKey.Click();
    onAfterStop = ReloadAfterTick(rig.form);
  };
  rig.Start(rig.PocketNode(pocket));
  EXPECT_FALSE(onAfterStop);
  EXPECT_TRUE(ReloadAfterTick(rig.form));
}

TEST(RunGuards, ReloadStaysOffWhileResultsAreSaved) {
  PipelineRig rig;
  TPocketData* pocket = rig.AddPocket("Карман 1");
  rig.Start(rig.PocketNode(pocket));
  ASSERT_EQ(rig.Op(pocket, 0).Status, 3u);

  const testutil::ScratchDir dir("run_guards");
  const auto file = dir / "saved.syp";
  bool onDuringSave = true;
  // At the save's second pump, with its keys off (the first repaints after the dialog).
  rig.ui.ScheduleEvent([&] { onDuringSave = ReloadAfterTick(rig.form); }, 1);
  rig.ui.ExpectSaveDialog(file.string());
  rig.ui.ExpectBox(vcl::ModalResult::kOk);  // the size note
  rig.form.SaveKey.Click();
  EXPECT_FALSE(onDuringSave);
  EXPECT_TRUE(ReloadAfterTick(rig.form));
}

}  // namespace
}  // namespace wb::testing
