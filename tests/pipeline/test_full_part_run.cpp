// A whole part through the window offscreen: three pockets, the six host strategies each,
// then the results file saved and loaded again. WB_EXAMPLE_OUT names a copy to keep (the
// sample results file of examples/ is made this way).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pipeline_rig.h"
#include "tests/scratch_dir.h"

namespace wb::testing {
namespace {

// The figures of one operation that must survive a save and a load: its status, the sizes of three
// of its streams and its duration.
struct Figures {
  std::uint32_t status;
  std::int64_t motion, samples, spectrum;
  double duration;
};

// Walks each top node of the pocket tree and each of its children in tree order, so two rigs
// holding the same tree give vectors that can be compared index by index; every child must have an
// operation with all three streams set.
std::vector<Figures> FiguresOf(PipelineRig& rig) {
  std::vector<Figures> all;
  for (int i = 0; i < rig.form.PocketTreeView.TopCount(); ++i) {
    vcl::TreeNode& node = rig.form.PocketTreeView.TopItem(i);
    for (int k = 0; k < node.Count(); ++k) {
      const TOperationData& op = *PocketTree::OperationOf(node.Item(k));
      all.push_back({op.Status, op.MotionStream->Size(), op.ForceSampleStream->Size(),
                     op.SpectrumGridStream->Size(), op.Duration});
    }
  }
  return all;
}

TEST(FullPartRun, ThreePocketsSixStrategiesSavedAndLoaded) {
  const testutil::ScratchDir dir("pipeline_full_part");
  const auto file = dir / "three-pockets.syp";

  // Filled inside the inner scope, whose rig is gone before the second rig loads the file.
  std::vector<Figures> computed;
  {
    PipelineRig rig;
    rig.Visualise(true);
    vcl::TreeNode& part = rig.tree.AppendPartNode("Все карманы:");
    TPocketData* pockets[] = {rig.AddPocket("Карман 1"), rig.AddPocket("Карман 2"),
                              rig.AddPocket("Карман 3")};
    rig.Start(part);
    for (TPocketData* pocket : pockets) {
      for (int row = 0; row < kOperationCount; ++row) {
        // Rows below kHostOperationCount must end with status 3; the rows past them must keep
        // status 0.
        EXPECT_EQ(rig.Op(pocket, row).Status, row < kHostOperationCount ? 3u : 0u) << row;
      }
      EXPECT_EQ(pocket->Flags,
                PocketFlags::kHostPath | PocketFlags::kEmulation | PocketFlags::kDeflection);
    }
    // Three pockets, each adding kHostOperationCount modes.
    EXPECT_EQ(rig.host.modes.size(), 3u * kHostOperationCount);
    computed = FiguresOf(rig);

    // Both answers are queued before the click: the dialog yields the scratch path, and the box
    // that follows is answered OK.
    rig.ui.ExpectSaveDialog(file.string());
    rig.ui.ExpectBox(vcl::ModalResult::kOk);  // the size note
    rig.areas.ResultsFile.SaveKeyClick(rig.form.SaveKey);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(rig.form.ResultsSaved);
  }
  if (const char* keep = std::getenv("WB_EXAMPLE_OUT")) {
    std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
  }

  PipelineRig rig;
  rig.ui.ExpectOpenDialog(file.string());
  rig.areas.ResultsFile.LoadKeyClick(rig.form.LoadKey);
  const std::vector<Figures> loaded = FiguresOf(rig);
  // Asserted first so the indexing below stays in range.
  ASSERT_EQ(loaded.size(), computed.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i].status, computed[i].status) << i;
    EXPECT_EQ(loaded[i].motion, computed[i].motion) << i;
    EXPECT_EQ(loaded[i].samples, computed[i].samples) << i;
    EXPECT_EQ(loaded[i].spectrum, computed[i].spectrum) << i;
    // Compared exactly, so the file must carry the duration without loss.
    EXPECT_EQ(loaded[i].duration, computed[i].duration) << i;
  }
}

}  // namespace
}  // namespace wb::testing
