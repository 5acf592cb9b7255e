// The result browser around a calculation: the run ends by showing the selected node again
// without a question about parameters nobody changed; the detail list and the popup items
// start the calculation they name.

#include <gtest/gtest.h>

#include "../pipeline/pipeline_rig.h"

namespace {

using wb::testing::PipelineRig;

struct BrowserRun : PipelineRig {
  BrowserRun() {
    browser.HookEvents();  // the rig has connected the run and the browser
    pocket = AddPocket("Карман 1");
    form.PocketTreeView.SetSelected(&PocketNode(pocket));
  }
  ~BrowserRun() { EXPECT_TRUE(ui.Failures().empty()); }
  wb::TPocketData* pocket = nullptr;
};

TEST(BrowserAfterRun, TheRunEndsShowingTheNodeWithoutAQuestion) {
  BrowserRun rig;
  wb::TForm1& f = rig.form;
  ASSERT_EQ(f.ShownPocket, rig.pocket);
  rig.form.StartCalcPocketKey.Click();
  EXPECT_TRUE(rig.ui.Boxes().empty());
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
  EXPECT_EQ(f.StartCalcPocketKey.Caption().rfind("Пересчитать", 0), 0u)
      << "the node selected at the end is shown with its results";

  vcl::TreeNode& zig = rig.PocketNode(rig.pocket).Item(0);
  ASSERT_GE(wb::OperationStatus::Stage(wb::PocketTree::OperationOf(zig)->Status), 2u);
  f.PocketTreeView.SetSelected(&zig);
  EXPECT_GT(f.ForceSeries->Count(), 0u);
  ASSERT_EQ(f.ForceChart.Title().lines.size(), 1u);
  EXPECT_EQ(f.ForceChart.Title().lines[0].rfind("Сила резания («", 0), 0u);
  EXPECT_TRUE(f.RatingSeries1->Active());
  EXPECT_TRUE(f.CNCExportKey.Enabled());
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

TEST(BrowserAfterRun, DetailListAndPopupItemsStartWhatTheyName) {
  BrowserRun rig;
  wb::TForm1& f = rig.form;
  f.CalcDetailCombo.UserSelect(1);  // tool paths of the pocket
  EXPECT_EQ(rig.host.modes.size(), 6u);
  const wb::TOperationData& zig = rig.Op(rig.pocket, 0);
  EXPECT_EQ(wb::OperationStatus::Stage(zig.Status), 1u);

  f.PocketTreeView.SetSelected(&rig.PocketNode(rig.pocket));
  f.PocketPopupMenuItem3.Click();  // cutting force
  EXPECT_EQ(f.CalcDetailCombo.ItemIndex(), 2);
  EXPECT_EQ(wb::OperationStatus::Stage(zig.Status), 2u);
  EXPECT_EQ(f.PocketPopupMenuItem3.Caption().rfind("Пересчитать сил", 0), 0u);

  // While a run goes on, the items change the detail but start nothing.
  f.Calculating = true;
  const std::size_t asked = rig.host.modes.size();
  f.PocketPopupMenuItem2.Click();
  f.CalcDetailCombo.UserSelect(0);
  EXPECT_EQ(rig.host.modes.size(), asked);
  f.Calculating = false;
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

}  // namespace
