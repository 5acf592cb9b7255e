// The three neural strategies through the calculation run: the planner writes the path and
// the network streams, and the emulation and the deflection analysis take it from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "app/pipeline/neural_window.h"
#include "model/stages/operation_stages.h"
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

// Two pockets with every strategy, the neural ones planned ahead or in place.
struct TwoPockets {
  explicit TwoPockets(bool planAhead) {
    rig.pipeline.GenerateNeuralToolPath = [this](TOperationData& op) {
      if (beforeNeural) beforeNeural(op);
      return neural.GenerateNeuralToolPath(op);
    };
    rig.clearNeural = [this] { neural.ClearNeuralAnalysisArrays(); };
    if (planAhead) {
      rig.pipeline.PlanNeuralToolPaths = [this](const std::vector<NeuralPathDue>& due) {
        neural.PlanAhead(due);
      };
    }
    rig.CheckStrategies(true, true);
    rig.form.SynapLayer1SizeCombo.SetItemIndex(1);
    rig.form.SynapLayer2SizeCombo.SetItemIndex(0);
    part = &rig.tree.AppendPartNode("part");
    pockets = {
        AddNeuralPocket(rig, "rectangle", {Rectangle(0, 0, 100, 60)}),
        AddNeuralPocket(rig, "L", {{{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}}})};
    pockets[1]->Rapid = 0;  // the run's default feed, in the plan too
  }
  void RunAll() { rig.Start(*part); }

  PipelineRig rig;
  NeuralWindow neural{NeuralBindingOf(rig.form, rig.areas)};
  std::function<void(TOperationData&)> beforeNeural;
  vcl::TreeNode* part = nullptr;  // the whole part: every pocket
  std::vector<TPocketData*> pockets;
};

// The log without the calculation times.
std::vector<std::string> Untimed(std::vector<std::string> lines) {
  std::erase_if(lines,
                [](const std::string& l) { return l.find("время расчета") != std::string::npos; });
  return lines;
}

// The two runs' logs, pockets and operations are the same.
void ExpectSameRuns(TwoPockets& ahead, TwoPockets& inPlace) {
  EXPECT_EQ(Untimed(ahead.rig.LogLines()), Untimed(inPlace.rig.LogLines()));
  for (std::size_t p = 0; p < 2; ++p) {
    // Each window has a contour of its own.
    TPocketData a = *ahead.pockets[p], b = *inPlace.pockets[p];
    a.GeometrySeries = b.GeometrySeries = nullptr;
    EXPECT_EQ(a, b);
    for (int row = 0; row < kOperationCount; ++row) {
      SCOPED_TRACE(::testing::Message() << "pocket " << p << " row " << row);
      const TOperationData& a = ahead.rig.Op(ahead.pockets[p], row);
      const TOperationData& b = inPlace.rig.Op(inPlace.pockets[p], row);
      EXPECT_EQ(a.Status, b.Status);
      EXPECT_EQ(a.Duration, b.Duration);
      EXPECT_EQ(a.MaxDeflection, b.MaxDeflection);
      for (const OperationStreamField field : kOperationStreams) {
        EXPECT_EQ((a.*field)->PlainCopy(), (b.*field)->PlainCopy());
      }
    }
  }
}

TEST(NeuralPipeline, PathsPlannedAheadAreThoseMadeInPlace) {
  TwoPockets inPlace(false), ahead(true);
  inPlace.RunAll();
  ahead.RunAll();
  EXPECT_EQ(inPlace.neural.PlansTaken(), 0);
  EXPECT_EQ(ahead.neural.PlansTaken(), 6);
  ExpectSameRuns(ahead, inPlace);
  // The network page shows what the last strategy left.
  const ChartPagesControls& x = ahead.rig.form;
  const ChartPagesControls& y = inPlace.rig.form;
  EXPECT_EQ(x.SynapChart.Title().lines, y.SynapChart.Title().lines);
  EXPECT_EQ(x.SynapColorGrid->Count(), y.SynapColorGrid->Count());
  EXPECT_GT(x.SynapColorGrid->Count(), 0);
  EXPECT_EQ(x.SpiralSeries1->Count(), y.SpiralSeries1->Count());
}

// A switch the user turns during the run makes the plans made before it useless: the
// strategies after it are planned in place, with the same results.
TEST(NeuralPipeline, ASwitchTurnedDuringTheRunIsPlannedInPlace) {
  TwoPockets inPlace(false), ahead(true);
  for (TwoPockets* run : {&inPlace, &ahead}) {
    run->beforeNeural = [run](TOperationData& op) {
      if (op.Code == -2 && op.Pocket == run->pockets[0]) {
        run->rig.form.SynapSpiralVisualizationCheck.SetChecked(
            !run->rig.form.SynapSpiralVisualizationCheck.Checked());
      }
    };
    run->RunAll();
  }
  EXPECT_EQ(ahead.neural.PlansTaken(), 1);
  ExpectSameRuns(ahead, inPlace);
}

// A stop while a planned path is shown ends the run as a stop in place does, at once.
TEST(NeuralPipeline, StopWhileAPlannedPathIsShown) {
  TwoPockets ahead(true);
  ahead.beforeNeural = [&](TOperationData& op) {
    if (op.Code == -2 && op.Pocket == ahead.pockets[0]) {
      ahead.rig.ui.ScheduleEvent([&] { ahead.rig.form.StopCalcPocketKey.Click(); }, 40);
    }
  };
  ahead.RunAll();
  EXPECT_FALSE(ahead.rig.form.Calculating);
  EXPECT_EQ(ahead.neural.PlansTaken(), 2);
  const TOperationData& stopped = ahead.rig.Op(ahead.pockets[0], 7);
  EXPECT_EQ(stopped.MotionStream->Size(), 0);
  EXPECT_EQ(StageOf(stopped.Status), Stage::None);
  EXPECT_EQ(ahead.rig.PocketNode(ahead.pockets[1]).Count(), 0);  // never reached
  const auto lines = ahead.rig.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "*** Операция формирования траектории инструмента прервана пользователем."),
            lines.end());
}

}  // namespace
}  // namespace wb
