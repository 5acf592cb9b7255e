// A changed recommendation carried into the pockets, in a window with its result browser:
// which pockets are asked about (a host tool path, nothing else), what those without one take
// whatever the answer, and what Cancel puts back (the recommendation read when the window was
// created, with its automatic flag recomputed and kept).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/parameters_texts.h"
#include "browser_rig.h"

namespace {

using vcl::ModalResult;
using wb::PropagationQuestion;

class Propagation : public ::testing::Test {
 protected:
  void SetUp() override {
    f.UnitsFactor = 1.0;
    f.FormCreate(f);
    f.ToolMaterialLimitStressEdit.SetText("313");
    f.SpindelPowerEdit.SetText("20");
    f.PageControl1.SetActivePage(&f.AnalysisPage);
    f.PageControl2.SetActivePage(&f.ParametersPage);
  }
  void TearDown() override {
    EXPECT_TRUE(rig.ui.Failures().empty());
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
  }

  // A pocket with the window's recommended values (every automatic flag set) and nine
  // strategies at `status`, with the result flags `flags`.
  wb::TPocketData* AddPocket(std::int32_t flags, std::uint32_t status = 3) {
    wb::THostPocketData h{};
    h.Kind = 1;
    h.Area = 2500;
    h.Depth = 20;
    h.CornerRadius = 15;
    wb::TPocketData* p = areas.Pockets.AddPocketToTree(h);
    vcl::TreeNode* node = areas.Pockets.FindPocketNode(p);
    for (int row = 0; row < wb::kOperationCount; ++row) {
      auto op = wb::NewOperation(p, row);
      op->Status = status;
      areas.Pockets.AppendOperationNode(*node, std::string(wb::OperationTable[row].Name),
                                        std::move(op));
    }
    p->Flags = flags;
    return p;
  }
  std::vector<wb::TPocketData*> Pockets() const {
    std::vector<wb::TPocketData*> pockets;
    for (int i = 0; i < f.PocketTreeView.TopCount(); ++i) {
      if (wb::TPocketData* p = wb::PocketTree::PocketOf(f.PocketTreeView.TopItem(i))) {
        pockets.push_back(p);
      }
    }
    return pockets;
  }
  std::uint32_t StatusOf(wb::TPocketData* p, int row) {
    return wb::PocketTree::OperationOf(areas.Pockets.FindPocketNode(p)->Item(row))->Status;
  }
  // Typed and left, as the user does; leaving a recommendation propagates it.
  void TypeAndLeave(vcl::Edit& edit, std::string text) {
    ASSERT_TRUE(edit.SetFocus());
    edit.UserSetText(std::move(text));
    ASSERT_TRUE(f.RapidEdit.SetFocus());
  }

  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
};

// The shipped example: pocket 1 loses its tool paths to a new diameter, and its flags keep the
// bits of the results the diameter does not touch. A new material then asks only about the two
// pockets that still have host tool paths; pocket 1 takes the new cutting speed unasked.
TEST_F(Propagation, ExampleAsksOnlyAboutPocketsWithHostPathsAfterAnApply) {
  areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                    "/../../examples/three-pockets.syp");
  const std::vector<wb::TPocketData*> p = Pockets();
  ASSERT_EQ(p.size(), 3u);
  f.PageControl2.SetActivePage(&f.ParametersPage);  // loading shows the geometry
  rig.Click(*areas.Pockets.FindPocketNode(p[0]));
  ASSERT_EQ(f.ShownPocket, p[0]);
  TypeAndLeave(f.ToolDEdit, "9");
  rig.ui.ExpectBox(ModalResult::kOk);
  f.ApplyParametersKey.Click();
  ASSERT_EQ(p[0]->ToolD, 9);
  ASSERT_EQ(p[0]->Flags, 4 | 8);  // the path bits only
  ASSERT_EQ(StatusOf(p[0], 0), 0u);

  rig.ui.ExpectBox(PropagationQuestion("Скорость резания", 2), ModalResult::kYes);
  rig.ui.ExpectBox("Частично удалены расчеты для 2 карманов", ModalResult::kOk);
  // Pocket 1 still carries its emulation bit, so its new material waits for Apply.
  rig.ui.ExpectBox(ModalResult::kOk);
  rig.ui.ExpectBox(PropagationQuestion("Перемещение по шагу", 2), ModalResult::kNo);
  rig.ui.ExpectBox(
      "Для 2 карманов значения параметров «Перемещение по шагу» перестали быть рекомендуемыми.",
      ModalResult::kOk);
  ASSERT_TRUE(f.MaterialCombo.SetFocus());
  f.MaterialCombo.UserSelect(16);

  for (wb::TPocketData* pocket : p) EXPECT_EQ(pocket->CutSpeed, 1000);
  EXPECT_EQ(StatusOf(p[1], 0), 1u);  // the emulation went, the path stays
  EXPECT_EQ(StatusOf(p[2], 8), 1u);
  EXPECT_EQ(p[1]->CutStepAuto, 0);
  EXPECT_EQ(p[2]->CutStepAuto, 0);
}

// Result flags without bit 0 (a neural path, an emulation or a deflection left behind by an
// invalidation of the paths) do not count: such a pocket takes the value unasked, by every
// rule, whatever groups the rule's results belong to.
TEST_F(Propagation, OnlyAHostToolPathPutsAPocketOnTheList) {
  struct Case {
    std::int32_t flags;
    bool listed;
  };
  const Case cases[] = {{0, false}, {2, false},    {4, false},    {8, false}, {4 | 8, false},
                        {1, true},  {1 | 4, true}, {1 | 2, true}, {15, true}};
  struct Rule {
    const char* name;
    std::function<void()> change;  // of the recommendation, left as the user does
    std::function<bool(const wb::TPocketData&)> taken;
  };
  const Rule rules[] = {
      {"Скорость резания", [&] { TypeAndLeave(f.CutSpeedRecommendationEdit, "150"); },
       [](const wb::TPocketData& p) { return p.CutSpeed == 150; }},
      {"Расстояние до заготовки", [&] { TypeAndLeave(f.SafetyDistanceRecommendationEdit, "5"); },
       [](const wb::TPocketData& p) { return p.SafetyDistance == 5; }},
      {"Осевая глубина резания",
       [&] {
         ASSERT_TRUE(f.CutDepthRecommendationSpin.SetFocus());
         f.CutDepthRecommendationSpin.SetValue(60);
         ASSERT_TRUE(f.RapidEdit.SetFocus());
       },
       [](const wb::TPocketData& p) { return p.CutDepth == 60; }},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    areas.Pockets.DestroyAllPockets();
    std::vector<wb::TPocketData*> pockets;
    int listed = 0;
    for (const Case& c : cases) {
      pockets.push_back(AddPocket(c.flags));
      listed += c.listed ? 1 : 0;
    }
    rig.ui.ExpectBox(PropagationQuestion(rule.name, listed), ModalResult::kNo);
    rig.ui.ExpectBox(ModalResult::kOk);
    rule.change();
    for (std::size_t i = 0; i < pockets.size(); ++i) {
      SCOPED_TRACE("flags " + std::to_string(cases[i].flags));
      EXPECT_EQ(rule.taken(*pockets[i]), !cases[i].listed);
      EXPECT_EQ(pockets[i]->Flags, cases[i].flags);
      EXPECT_EQ(StatusOf(pockets[i], 0), 3u);
    }
  }
}

// Cancel puts back the recommendation as the window read it, not the one the last completed
// propagation left; the pockets without a host tool path keep what they took. A recommendation
// taken from the material comes back automatic only while the material gives the value read,
// and that answer is written back, so the next Cancel starts from it.
TEST_F(Propagation, CancelRestoresTheValuesReadAtStartAndKeepsWhatUnlistedPocketsTook) {
  wb::TPocketData* bare = AddPocket(0, 0);
  wb::TPocketData* withPaths = AddPocket(1);
  // Typed and left while nothing has a host path yet: every pocket follows unasked.
  withPaths->Flags = 0;
  TypeAndLeave(f.CutSpeedRecommendationEdit, "150");
  ASSERT_EQ(withPaths->CutSpeed, 150);
  withPaths->Flags = 1;
  EXPECT_EQ(f.CutSpeedRecommendation, 100) << "the stored value is the one read at start";

  rig.ui.ExpectBox(PropagationQuestion("Скорость резания", 1), ModalResult::kCancel);
  TypeAndLeave(f.CutSpeedRecommendationEdit, "170");
  EXPECT_EQ(f.CutSpeedRecommendationEdit.Text(), "100");
  EXPECT_EQ(bare->CutSpeed, 170);
  EXPECT_EQ(withPaths->CutSpeed, 150);
  EXPECT_EQ(StatusOf(withPaths, 0), 3u);
  // Read as automatic at start, but the material's speed is not the one read: manual, kept.
  EXPECT_TRUE(f.CutSpeedRecommendationManualRadio.Checked());
  EXPECT_FALSE(f.CutSpeedRecommendationAuto);
}

TEST_F(Propagation, CancelKeepsADepthAutomaticExactlyWhenTheMaterialGivesTheDepthReadAtStart) {
  struct Case {
    const char* name;
    std::int32_t depthRead;  // the material's depth is 100
    bool autoRead;
    bool autoAfter;
  };
  const Case cases[] = {
      {"automatic, material agrees", 100, true, true},
      {"automatic, material differs", 80, true, false},
      {"manual", 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    areas.Pockets.DestroyAllPockets();
    f.CutDepthRecommendation = c.depthRead;
    f.CutDepthRecommendationAuto = c.autoRead;
    f.CutDepthRecommendationAutoRadio.SetChecked(true);
    AddPocket(1);
    // The automatic radio coming back propagates the material's depth again: nothing changes.
    rig.ui.ExpectBox(PropagationQuestion("Осевая глубина резания", 1), ModalResult::kCancel);
    ASSERT_TRUE(f.CutDepthRecommendationSpin.SetFocus());
    f.CutDepthRecommendationSpin.SetValue(60);
    ASSERT_TRUE(f.RapidEdit.SetFocus());
    EXPECT_EQ(f.CutDepthRecommendationSpin.Value(), c.depthRead);
    EXPECT_EQ(f.CutDepthRecommendationAutoRadio.Checked(), c.autoAfter);
    EXPECT_EQ(f.CutDepthRecommendationManualRadio.Checked(), !c.autoAfter);
    EXPECT_EQ(f.CutDepthRecommendationAuto, c.autoAfter);
    EXPECT_EQ(f.CutDepthRecommendation, c.depthRead);
  }
}

}  // namespace
