// The three neural strategies through the calculation run: the planner writes the path and
// the network streams, and the emulation and the deflection analysis take it from there.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/pipeline/neural_window.h"
#include "tests/pipeline/pipeline_rig.h"

namespace wb {
namespace {

using testing::AddNeuralPocket;
using testing::Loop;
using testing::PipelineRig;
using testing::Rectangle;

TEST(NeuralPipeline, TheThreeStrategiesReachDeflection) {
  Loop circle;
  for (int i = 0; i < 72; ++i) {
    const double a = 2 * std::numbers::pi * i / 72;
    circle.push_back({40 * std::cos(a), 40 * std::sin(a)});
  }
  const std::vector<std::pair<std::string, std::vector<Loop>>> pockets = {
      {"rectangle", {Rectangle(0, 0, 100, 60)}},
      {"circle", {circle}},
      {"L", {{{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}}}},
      {"island", {Rectangle(0, 0, 120, 80), Rectangle(45, 25, 75, 55)}},
  };
  for (const auto& [name, loops] : pockets) {
    SCOPED_TRACE(name);
    PipelineRig rig;
    NeuralWindow neural(NeuralBindingOf(rig.form, rig.areas));
    rig.pipeline.GenerateNeuralToolPath = [&](TOperationData& op) {
      return neural.GenerateNeuralToolPath(op);
    };
    rig.CheckStrategies(false, true);
    rig.form.SynapLayer1SizeCombo.SetItemIndex(1);
    rig.form.SynapLayer2SizeCombo.SetItemIndex(0);
    TPocketData* pocket = AddNeuralPocket(rig, name, loops);
    rig.Start(rig.PocketNode(pocket));
    for (int row = 6; row <= 8; ++row) {
      const TOperationData& op = rig.Op(pocket, row);
      EXPECT_EQ(op.Status & 7u, 3u) << "row " << row;
      EXPECT_GT(op.MotionStream->Size(), 0) << "row " << row;
      EXPECT_GT(op.Spiral1Stream->Size(), 0) << "row " << row;
      EXPECT_GT(op.ContourStream->Size(), 0) << "row " << row;
      EXPECT_GT(op.Duration, 0) << "row " << row;
      EXPECT_GE(op.MaxDeflection, 0) << "row " << row;
    }
    // Only the variable-step spiral has a non-linear scale; the offset has no laps.
    EXPECT_EQ(rig.Op(pocket, 6).NonLinearStream->Size(), 0);
    EXPECT_GT(rig.Op(pocket, 7).NonLinearStream->Size(), 0);
    EXPECT_EQ(rig.Op(pocket, 8).PerimeterStream->Size(), 0);
    EXPECT_EQ(rig.Op(pocket, 8).NonLinearStream->Size(), 0);
  }
}

// The shipped example opened as a user would: its neural strategies calculate again from the
// values it holds (a file with zero steps failed at once).
TEST(NeuralPipeline, ExampleNeuralStrategyRecalculates) {
  PipelineRig rig;
  NeuralWindow neural(NeuralBindingOf(rig.form, rig.areas));
  rig.pipeline.GenerateNeuralToolPath = [&](TOperationData& op) {
    return neural.GenerateNeuralToolPath(op);
  };
  rig.areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                        "/../../examples/three-pockets.syp");
  ASSERT_TRUE(rig.ui.Boxes().empty());
  vcl::TreeNode* pocket = rig.form.PocketTreeView.FirstNode();
  while (pocket && !PocketTree::PocketOf(*pocket)) pocket = pocket->NextSibling();
  ASSERT_NE(pocket, nullptr);
  rig.form.NonRecalcCheck.SetChecked(false);
  rig.form.CalcDetailCombo.SetItemIndex(0);
  const TOperationData& op = *PocketTree::OperationOf(pocket->Item(6));
  ASSERT_LT(op.Code, 0);
  rig.Start(pocket->Item(6));
  EXPECT_TRUE(rig.ui.Boxes().empty());
  EXPECT_EQ(op.Status & 0x3Fu, 3u);
  EXPECT_GT(op.MotionStream->Size(), 0);
}

}  // namespace
}  // namespace wb
