// The three neural strategies through the calculation run: the planner writes the path and
// the network streams, and the emulation and the deflection analysis take it from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/pipeline/neural_window.h"
#include "model/result_stream.h"
#include "model/stages/operation_stages.h"
#include "neural/neural_path_texts.h"
#include "neural/neural_texts.h"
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

// One strategy of the L pocket in a window of its own, planned ahead (and made before it is
// shown, so that the window's pumps come in the same numbers) or in place.
struct NetworkWindow {
  explicit NetworkWindow(bool planAhead) : planAhead(planAhead) {
    rig.form.SynapLayer1SizeCombo.SetItemIndex(1);
    rig.form.SynapLayer2SizeCombo.SetItemIndex(0);
    pocket =
        AddNeuralPocket(rig, "L", {{{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}}});
  }

  // Runs the strategy; the window's pump of number `stopAt` (from 0) clears the running flag,
  // as the Stop key does.
  StageResult Run(std::int32_t code, long long stopAt) {
    op = std::make_unique<TOperationData>();
    op->Code = code;
    op->Pocket = pocket;
    for (const OperationStreamField field : kOperationStreams) op.get()->*field = NewResultStream();
    rig.form.Calculating = true;
    if (planAhead) {
      neural.PlanAhead({{pocket, *pocket, code}});
      neural.WaitForPlans();
    }
    if (stopAt >= 0) {
      rig.ui.ScheduleEvent([this] { rig.form.Calculating = false; }, static_cast<int>(stopAt));
    }
    const StageResult r = neural.GenerateNeuralToolPath(*op);
    rig.form.Calculating = false;
    return r;
  }

  // What the user sees of the network pages and the progress bar, a line each.
  std::vector<std::string> State() const {
    const ChartPagesControls& c = rig.form;
    const AnalysisPageControls& a = rig.form;
    std::vector<std::string> lines;
    std::ostringstream head;
    for (const std::string& l : c.SynapChart.Title().lines) head << l << "|";
    head << " bar " << a.ProgressBar.Position() << " visible " << a.ProgressBar.Visible()
         << " enabled " << a.ProgressBar.Enabled() << " pages "
         << PageName(a.PageControl2.ActivePage()) << " " << PageName(c.PageControl3.ActivePage())
         << " titles " << c.PerimeterChart.Title().visible << c.NonLinearChart.Title().visible;
    lines.push_back(head.str());
    const chart::Series* all[] = {c.SynapColorGrid,   c.ContourSeries,    c.ExtremumSeries0a,
                                  c.ExtremumSeries0b, c.ExtremumSeries1,  c.ExtremumSeries2a,
                                  c.ExtremumSeries2b, c.ExtremumSeries2c, c.EngageLineSeries,
                                  c.SpiralSeries1,    c.SpiralSeries2,    c.SpiralSeries3,
                                  c.NonLinearSeries,  c.PerimeterSeries};
    for (const chart::Series* s : all) {
      std::ostringstream out;
      out << s->Name() << " " << s->Active() << " " << s->Count() << ":";
      if (const auto* g = dynamic_cast<const chart::ColorGridSeries*>(s)) {
        for (int x = 0; x < g->NumXValues(); ++x) {
          for (int z = 0; z < g->NumZValues(); ++z) out << " " << g->Value(x, z);
        }
      } else if (const auto* arrows = dynamic_cast<const chart::ArrowSeries*>(s)) {
        for (const chart::Arrow& r : arrows->Arrows()) {
          out << " " << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1;
        }
      } else if (const auto* shape = dynamic_cast<const chart::ShapeSeries*>(s)) {
        out << " " << shape->X0() << "," << shape->Y0() << "," << shape->X1() << "," << shape->Y1();
      } else if (const auto* xy = dynamic_cast<const chart::XYSeries*>(s)) {
        for (std::size_t i = 0; i < xy->Count(); ++i) out << " " << xy->X(i) << "," << xy->Y(i);
      }
      lines.push_back(out.str());
    }
    return lines;
  }

  static std::string PageName(const vcl::TabSheet* page) {
    return page != nullptr ? page->Name() : "none";
  }

  std::vector<std::vector<std::uint8_t>> Streams() const {
    std::vector<std::vector<std::uint8_t>> all;
    for (const OperationStreamField field : kOperationStreams) {
      all.push_back((op.get()->*field)->PlainCopy());
    }
    return all;
  }

  bool planAhead;
  PipelineRig rig;
  NeuralWindow neural{NeuralBindingOf(rig.form, rig.areas)};
  TPocketData* pocket = nullptr;
  std::unique_ptr<TOperationData> op;
};

// The chart title and the progress at every pump of the window in a whole run in place.
struct PumpTrace {
  std::vector<std::string> Titles;
  std::vector<int> Positions;
  // The first, middle and last pump with this title.
  long long First(std::string_view t) const { return Find(t, false); }
  long long Last(std::string_view t) const { return Find(t, true); }
  long long Middle(std::string_view t) const { return (First(t) + Last(t)) / 2; }
  // The first pump with this title that has progress to show.
  long long FirstWithProgress(std::string_view t) const {
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (Titles[i] == t && Positions[i] > 0) return static_cast<long long>(i);
    }
    return -1;
  }

 private:
  long long Find(std::string_view t, bool last) const {
    long long found = -1;
    for (std::size_t i = 0; i < Titles.size(); ++i) {
      if (Titles[i] != t) continue;
      found = static_cast<long long>(i);
      if (!last) break;
    }
    return found;
  }
};

PumpTrace TraceOf(std::int32_t code) {
  NetworkWindow w(false);
  PumpTrace trace;
  std::function<void()> look = [&] {
    const auto& lines = w.rig.form.SynapChart.Title().lines;
    trace.Titles.push_back(lines.empty() ? "" : lines.front());
    trace.Positions.push_back(w.rig.form.ProgressBar.Position());
    w.rig.ui.ScheduleEvent(look);
  };
  w.rig.ui.ScheduleEvent(look);
  w.Run(code, -1);
  return trace;
}

// Where two state dumps part; empty when they are equal.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
    if (x != y)
      return "line " + std::to_string(i) + ":\n" + x.substr(0, 400) + "\n" + y.substr(0, 400);
  }
  return "";
}

// A stop while a planned strategy is shown leaves the window, and the operation, as a stop
// at the same pump of the run in place does, in every stage. A stop during the field solve
// is seen by the replay at the solve's end (it holds no field of the sweeps before), which
// is a stop in place at the pump after the solve.
TEST(NeuralPipeline, AStopInAPlannedStrategyLeavesWhatAStopInPlaceLeaves) {
  namespace nt = neural_text;
  namespace pt = path_text;
  std::map<std::int32_t, PumpTrace> traces;
  for (const std::int32_t code : {-1, -2, -3}) traces[code] = TraceOf(code);
  const PumpTrace& one = traces[-1];
  struct Case {
    const char* stage;
    std::int32_t code;
    long long inPlace, ahead;  // pump numbers
  };
  // Some sweeps into the field solve.
  const long long field = one.FirstWithProgress(nt::kTitleAnalysis) + 5;
  const Case cases[] = {
      {"boundary", -1, one.First(nt::kTitleAnalysis) + 2, one.First(nt::kTitleAnalysis) + 2},
      {"field", -1, one.Last(nt::kTitleAnalysis), field},
      {"extremum", -1, one.Middle(nt::kTitleTrace), one.Middle(nt::kTitleTrace)},
      {"spiral", -2, traces[-2].Middle(nt::kTitleSpiral), traces[-2].Middle(nt::kTitleSpiral)},
      {"walls", -1, one.Middle(pt::kTitleWalls), one.Middle(pt::kTitleWalls)},
      {"offset", -3, traces[-3].Middle(pt::kTitleOffset), traces[-3].Middle(pt::kTitleOffset)},
      {"storing", -1, one.First(pt::kTitleStoring), one.First(pt::kTitleStoring)},
      {"done", -1, one.First(pt::kTitleDone), one.First(pt::kTitleDone)},
  };
  ASSERT_GT(field, 5);
  ASSERT_LT(field, one.Last(nt::kTitleAnalysis) - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    ASSERT_GE(c.inPlace, 0);
    ASSERT_GE(c.ahead, 0);
    NetworkWindow inPlace(false), ahead(true);
    EXPECT_EQ(inPlace.Run(c.code, c.inPlace), StageResult::Stopped);
    EXPECT_EQ(ahead.Run(c.code, c.ahead), StageResult::Stopped);
    EXPECT_EQ(ahead.neural.PlansTaken(), 1);
    EXPECT_EQ(FirstDifference(ahead.State(), inPlace.State()), "");
    EXPECT_EQ(ahead.Streams(), inPlace.Streams());
  }
  // What the brief stops show: the boundary's contour arrows, the path stages' bar hidden.
  NetworkWindow boundary(true);
  boundary.Run(-1, one.First(nt::kTitleAnalysis) + 2);
  EXPECT_EQ(boundary.rig.form.ContourSeries->Count(), 6u);
  NetworkWindow spiral(true);
  spiral.Run(-2, traces[-2].Middle(nt::kTitleSpiral));
  EXPECT_FALSE(spiral.rig.form.ProgressBar.Visible());
  EXPECT_EQ(spiral.rig.form.ProgressBar.Position(), 0);
  EXPECT_GT(spiral.rig.form.PerimeterSeries->Count(), 0u);
  EXPECT_GT(spiral.rig.form.NonLinearSeries->Count(), 0u);
  NetworkWindow done(true);
  done.Run(-1, one.First(pt::kTitleDone));
  EXPECT_GT(done.op->MotionStream->Size(), 0);
}

// Pause held down before the run holds the planner too: the replay gets nothing past the
// planner's first pump until the key is released.
TEST(NeuralPipeline, PauseHoldsThePlannerAhead) {
  NetworkWindow w(true);
  w.rig.form.PauseKey.UserClick();
  ASSERT_TRUE(w.rig.form.PauseKey.Down());
  std::string titleWhilePaused = "none";
  // The replay waits for the held planner and serves the window meanwhile.
  w.rig.ui.ScheduleEvent(
      [&] {
        const auto& lines = w.rig.form.SynapChart.Title().lines;
        titleWhilePaused = lines.empty() ? "" : lines.front();
        w.rig.form.PauseKey.UserClick();
      },
      10);
  w.op = nullptr;
  TPocketData* pocket = w.pocket;
  auto op = std::make_unique<TOperationData>();
  op->Code = -1;
  op->Pocket = pocket;
  for (const OperationStreamField field : kOperationStreams) op.get()->*field = NewResultStream();
  w.rig.form.Calculating = true;
  w.neural.PlanAhead({{pocket, *pocket, -1}});
  EXPECT_EQ(w.neural.GenerateNeuralToolPath(*op), StageResult::Done);
  w.rig.form.Calculating = false;
  EXPECT_EQ(titleWhilePaused, "");  // the chart was reset, the first title not come yet
  EXPECT_FALSE(w.rig.form.PauseKey.Down());
  EXPECT_EQ(w.neural.PlansTaken(), 1);
  EXPECT_GT(op->MotionStream->Size(), 0);
}

}  // namespace
}  // namespace wb
