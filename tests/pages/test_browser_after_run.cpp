// The result browser around a calculation: the run ends by showing the selected node again
// without a question about parameters nobody changed; the detail list and the popup items
// start the calculation they name, but nothing starts while a results file loads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

const std::string kExample = std::string(WB_TEST_DATA_DIR) + "/../../examples/three-pockets.syp";

// The tree as a load leaves it: every node's text and every strategy's status word.
std::vector<std::string> TreeOf(const wb::TForm1& f) {
  std::vector<std::string> nodes;
  for (const vcl::TreeNode* node : f.PocketTreeView.AllNodes()) {
    const wb::TOperationData* op = wb::PocketTree::OperationOf(*node);
    nodes.push_back(node->Text() + (op ? " " + std::to_string(op->Status) : ""));
  }
  return nodes;
}

// A load pumps while it reads, the old tree still on show during its first walk: the popup's
// items, the Start key and the detail list reached through those pumps start no run and
// export nothing, and the load ends as it would alone.
TEST(BrowserAfterRun, NothingStartsWhileAResultsFileLoads) {
  std::vector<std::string> loaded;
  int pumps = 0;
  {
    BrowserRun alone;
    const int before = alone.ui.ProcessEventsCalls();
    alone.areas.ResultsFile.LoadResultsFile(kExample);
    pumps = alone.ui.ProcessEventsCalls() - before;
    loaded = TreeOf(alone.form);
  }
  ASSERT_GT(pumps, 4);
  ASSERT_GT(loaded.size(), 20u);

  struct Entry {
    const char* name;
    std::function<void(wb::TForm1&)> use;
  };
  const Entry entries[] = {
      {"popup: tool paths", [](wb::TForm1& f) { f.PocketPopupMenuItem2.UserClick(); }},
      {"popup: full calculation", [](wb::TForm1& f) { f.PocketPopupMenuItem1.UserClick(); }},
      {"popup: cutting force", [](wb::TForm1& f) { f.PocketPopupMenuItem3.UserClick(); }},
      {"popup: deflection", [](wb::TForm1& f) { f.PocketPopupMenuItem4.UserClick(); }},
      {"popup: CNC export", [](wb::TForm1& f) { f.PocketPopupMenuItem5.UserClick(); }},
      {"Start key", [](wb::TForm1& f) { f.StartCalcPocketKey.UserClick(); }},
      {"detail list", [](wb::TForm1& f) { f.CalcDetailCombo.UserSelect(1); }},
  };
  for (const Entry& e : entries) {
    for (const int at : {0, pumps / 2, pumps - 2}) {
      SCOPED_TRACE(std::string(e.name) + " at pump " + std::to_string(at));
      BrowserRun rig;
      bool used = false;
      rig.ui.ScheduleEvent(
          [&] {
            used = true;
            e.use(rig.form);
          },
          at);
      rig.areas.ResultsFile.LoadResultsFile(kExample);
      ASSERT_TRUE(used);
      EXPECT_TRUE(rig.host.modes.empty()) << "a run asked the host for paths";
      EXPECT_FALSE(rig.form.Calculating);
      EXPECT_EQ(rig.form.CalcDetailCombo.ItemIndex(), 0);
      EXPECT_TRUE(rig.ui.Dialogs().empty());
      EXPECT_EQ(TreeOf(rig.form), loaded);
    }
  }
}

}  // namespace
