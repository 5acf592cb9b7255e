// The three neural strategies through the calculation run: the planner writes the path and
// the network streams, and the emulation and the deflection analysis take it from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <thread>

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
    rig.pipeline.GenerateNeuralToolPath = [&](TOperationData& op, PipelineCanvas* canvas) {
      return neural.GenerateNeuralToolPath(op, canvas);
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
  rig.pipeline.GenerateNeuralToolPath = [&](TOperationData& op, PipelineCanvas* canvas) {
    return neural.GenerateNeuralToolPath(op, canvas);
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
    rig.pipeline.GenerateNeuralToolPath = [this](TOperationData& op, PipelineCanvas* canvas) {
      if (beforeNeural) beforeNeural(op);
      return neural.GenerateNeuralToolPath(op, canvas);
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

// How a strategy's path is made in a test window.
enum class Planning {
  InPlace,
  Ahead,   // planned ahead, and made before it is shown: the replay never waits
  Behind,  // planned beside the replay, which waits for the planner when it catches up
};

const char* NameOf(Planning p) {
  return p == Planning::InPlace ? "in place" : p == Planning::Ahead ? "ahead" : "behind";
}

// One strategy at a time of a small L pocket on the smallest layers, in a window of its own
// with the network display as it comes (live field, extremum, spirals, bridges) and the wave
// display on or off.
struct NetworkWindow {
  NetworkWindow(Planning planning, bool wave) : planning(planning) {
    rig.form.SynapLayer1SizeCombo.SetItemIndex(0);
    rig.form.SynapLayer2SizeCombo.SetItemIndex(0);
    // The page offers the wave display with a spiral strategy checked and its spirals shown.
    rig.CheckStrategies(false, true);
    rig.form.SynapSpiralVisualizationCheck.SetChecked(true);
    rig.form.SynapWaveExpansionVisualizationCheck.SetChecked(wave);
    EXPECT_TRUE(rig.form.SynapWaveExpansionVisualizationCheck.Enabled());
    // A small pocket in a wide network box (the floor radius widens the box), so that both
    // layers hold it in few cells: a tool of D 4.
    pocket = AddNeuralPocket(rig, "L", {{{0, 0}, {24, 0}, {24, 8}, {10, 8}, {10, 18}, {0, 18}}});
    pocket->FloorRadius = 20;
    pocket->ToolD = 4;
  }

  // Runs the strategy from a cleared analysis, as a calculation starts; the window's pump of
  // number `stopAt` (from 0) clears the running flag, as the Stop key does.
  StageResult Run(std::int32_t code, long long stopAt = -1) {
    op = std::make_unique<TOperationData>();
    op->Code = code;
    op->Pocket = pocket;
    for (const OperationStreamField field : kOperationStreams) op.get()->*field = NewResultStream();
    neural.ClearNeuralAnalysisArrays();
    logFrom = rig.form.LogMemo.Lines().size();
    pumpsFrom = rig.ui.ProcessEventsCalls();
    rig.form.Calculating = true;
    if (planning != Planning::InPlace) neural.PlanAhead({{pocket, *pocket, code}});
    if (planning == Planning::Ahead) neural.WaitForPlans();
    stopped = false;
    if (stopAt >= 0) {
      rig.ui.ScheduleEvent(
          [this] {
            rig.form.Calculating = false;
            stopped = true;
          },
          static_cast<int>(stopAt));
    }
    result = neural.GenerateNeuralToolPath(*op);
    rig.form.Calculating = false;
    return result;
  }
  // The window's pumps in the last run.
  long long Pumps() const { return rig.ui.ProcessEventsCalls() - pumpsFrom; }

  // What the user sees of the network pages, the progress bar, the log and the operation, a
  // line each; long lists by a digest unless `full`.
  std::vector<std::string> State(bool full = false) const {
    const ChartPagesControls& c = rig.form;
    const AnalysisPageControls& a = rig.form;
    std::vector<std::string> lines;
    std::ostringstream head;
    head << "result " << static_cast<int>(result) << " status " << op->Status << " bar "
         << a.ProgressBar.Position() << " visible " << a.ProgressBar.Visible() << " enabled "
         << a.ProgressBar.Enabled() << " pages " << PageName(a.PageControl2.ActivePage()) << " "
         << PageName(c.PageControl3.ActivePage());
    lines.push_back(head.str());
    for (const chart::Chart* chart : {&c.SynapChart, &c.PerimeterChart, &c.NonLinearChart}) {
      std::ostringstream out;
      out << chart->Name() << " title " << chart->Title().visible << ":";
      for (const std::string& l : chart->Title().lines) out << " " << l;
      for (const chart::Axis* axis :
           {&chart->LeftAxis(), &chart->BottomAxis(), &chart->DepthAxis()}) {
        out << " | axis " << axis->Automatic() << " " << axis->Minimum() << " " << axis->Maximum()
            << " " << axis->Title().visible << " " << axis->Title().caption;
      }
      lines.push_back(out.str());
    }
    const auto& log = rig.form.LogMemo.Lines();
    for (std::size_t i = logFrom; i < log.size(); ++i) {
      const auto at = log[i].find(" - ");
      lines.push_back("log " + (at == std::string::npos ? log[i] : log[i].substr(at + 3)));
    }
    const chart::Series* all[] = {c.SynapColorGrid,   c.ContourSeries,    c.ExtremumSeries0a,
                                  c.ExtremumSeries0b, c.ExtremumSeries1,  c.ExtremumSeries2a,
                                  c.ExtremumSeries2b, c.ExtremumSeries2c, c.EngageLineSeries,
                                  c.SpiralSeries1,    c.SpiralSeries2,    c.SpiralSeries3,
                                  c.NonLinearSeries,  c.PerimeterSeries};
    for (const chart::Series* s : all) {
      std::ostringstream out;
      out << s->Name() << " " << s->Active() << " " << s->Count() << ":";
      // The values, or a digest of their bytes.
      std::vector<double> values;
      if (const auto* g = dynamic_cast<const chart::ColorGridSeries*>(s)) {
        out << g->NumXValues() << "x" << g->NumZValues();
        for (int x = 0; x < g->NumXValues(); ++x) {
          for (int z = 0; z < g->NumZValues(); ++z) values.push_back(g->Value(x, z));
        }
      } else if (const auto* arrows = dynamic_cast<const chart::ArrowSeries*>(s)) {
        for (const chart::Arrow& r : arrows->Arrows())
          values.insert(values.end(), {r.x0, r.y0, r.x1, r.y1});
      } else if (const auto* shape = dynamic_cast<const chart::ShapeSeries*>(s)) {
        values = {shape->X0(), shape->Y0(), shape->X1(), shape->Y1()};
      } else if (const auto* xy = dynamic_cast<const chart::XYSeries*>(s)) {
        for (std::size_t i = 0; i < xy->Count(); ++i)
          values.insert(values.end(), {xy->X(i), xy->Y(i)});
      }
      if (full) {
        for (double v : values) out << " " << v;
      } else {
        out << " #" << Digest(values.data(), values.size() * sizeof(double));
      }
      lines.push_back(out.str());
    }
    for (const OperationStreamField field : kOperationStreams) {
      const std::vector<std::uint8_t> bytes = (op.get()->*field)->PlainCopy();
      lines.push_back("stream " + std::to_string(bytes.size()) + " #" +
                      std::to_string(Digest(bytes.data(), bytes.size())));
    }
    return lines;
  }

  static std::string PageName(const vcl::TabSheet* page) {
    return page != nullptr ? page->Name() : "none";
  }
  static std::size_t Digest(const void* bytes, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(bytes), size));
  }

  Planning planning;
  PipelineRig rig;
  // Behind, a replay that waits for its planner serves the window only with the planner's
  // own pumps, so that the window's pumps come in the same numbers as in place.
  NeuralWindow neural{NeuralBindingOf(rig.form, rig.areas),
                      planning == Planning::Behind
                          ? std::chrono::milliseconds(std::chrono::hours(1))
                          : std::chrono::milliseconds(20)};
  TPocketData* pocket = nullptr;
  std::unique_ptr<TOperationData> op;
  StageResult result = StageResult::Failed;
  std::size_t logFrom = 0;
  long long pumpsFrom = 0;
  bool stopped = false;  // the stop came
};

// Where two state dumps part; empty when they are equal.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
    if (x != y)
      return "line " + std::to_string(i) + ":\n" + x.substr(0, 400) + "\n" + y.substr(0, 400);
  }
  return "";
}

// A stop at any pump of a planned strategy, the plan ahead of the replay or behind it,
// leaves the window (series with the grid's values, axes, titles, the bar, the pages, the
// log) and the operation (result and streams) as a stop at the same pump in place does:
// every pump of whole runs of the three strategies, the wave display on and off. The
// windows are used run after run, so each starts from what the last stop left.
void SweepStops(bool wave) {
  {
    NetworkWindow inPlace(Planning::InPlace, wave), ahead(Planning::Ahead, wave),
        behind(Planning::Behind, wave);
    for (const std::int32_t code : {-1, -2, -3}) {
      SCOPED_TRACE(::testing::Message() << "wave " << wave << " code " << code);
      ASSERT_EQ(inPlace.Run(code), StageResult::Done);
      const long long pumps = inPlace.Pumps();
      const std::vector<std::string> whole = inPlace.State();
      for (NetworkWindow* w : {&ahead, &behind}) {
        ASSERT_EQ(w->Run(code), StageResult::Done) << NameOf(w->planning);
        ASSERT_EQ(w->Pumps(), pumps) << NameOf(w->planning);
        ASSERT_EQ(FirstDifference(w->State(), whole), "") << NameOf(w->planning);
      }
      int differing = 0;
      for (long long stopAt = 0; stopAt < pumps && differing < 3; ++stopAt) {
        inPlace.Run(code, stopAt);
        ASSERT_TRUE(inPlace.stopped) << stopAt;
        const std::vector<std::string> expected = inPlace.State();
        for (NetworkWindow* w : {&ahead, &behind}) {
          w->Run(code, stopAt);
          ASSERT_TRUE(w->stopped) << NameOf(w->planning) << " " << stopAt;
          const std::string difference = FirstDifference(w->State(), expected);
          if (!difference.empty()) {
            ++differing;
            ADD_FAILURE() << NameOf(w->planning) << ", stop at pump " << stopAt << " of " << pumps
                          << ", title " << (expected.size() > 1 ? expected[1].substr(0, 120) : "")
                          << ": " << difference;
          }
        }
      }
    }
  }
}

TEST(NeuralPipeline, AStopAtAnyPumpOfAPlannedStrategyLeavesWhatAStopInPlaceLeaves) {
  // The two displays side by side, each in windows of its own.
  std::thread waveOn([] { SweepStops(true); });
  SweepStops(false);
  waveOn.join();
}

// Stops inside field solves long enough for the planner to have handed copies of its field
// (one about every sixteen of a solve's pumps), so that the field shown after a stop planned
// ahead is rebuilt from a copy: at the start, in the middle and at the last pumps of the
// first solve and of the refinement, the window and the operation are left as a stop at the
// same pump in place leaves them.
TEST(NeuralPipeline, AStopInsideALongSolveLeavesTheFieldAStopInPlaceLeaves) {
  namespace nt = neural_text;
  NetworkWindow inPlace(Planning::InPlace, false), ahead(Planning::Ahead, false),
      behind(Planning::Behind, false);
  // The rectangle, whose solves on layer 1 of 256 cells take thousands of sweeps.
  auto longSolves = [](NetworkWindow& w) {
    w.rig.form.SynapLayer1SizeCombo.SetItemIndex(2);
    w.pocket = AddNeuralPocket(w.rig, "rectangle", {Rectangle(0, 0, 100, 60)});
  };
  for (NetworkWindow* w : {&inPlace, &ahead, &behind}) longSolves(*w);
  for (const std::int32_t code : {-1, -2}) {
    // At every pump of a whole run: the title, and whether the solver's bar is on.
    NetworkWindow trace(Planning::InPlace, false);
    longSolves(trace);
    std::vector<std::pair<std::string, bool>> pumps;
    std::function<void()> look = [&] {
      const auto& lines = trace.rig.form.SynapChart.Title().lines;
      pumps.emplace_back(lines.empty() ? "" : lines.front(), trace.rig.form.ProgressBar.Enabled());
      trace.rig.ui.ScheduleEvent(look);
    };
    trace.rig.ui.ScheduleEvent(look);
    ASSERT_EQ(trace.Run(code), StageResult::Done);
    for (const std::string_view title : {nt::kTitleAnalysis, nt::kTitleRefine}) {
      if (code == -1 && title == nt::kTitleRefine) continue;
      std::vector<long long> solving;
      for (std::size_t i = 0; i < pumps.size(); ++i) {
        if (pumps[i].first == title && pumps[i].second)
          solving.push_back(static_cast<long long>(i));
      }
      ASSERT_GT(solving.size(), 40u) << title;
      const std::size_t n = solving.size();
      for (const long long stopAt :
           {solving[0], solving[1], solving[n / 2], solving[n - 2], solving[n - 1]}) {
        SCOPED_TRACE(::testing::Message() << "code " << code << " " << title << " pump " << stopAt);
        inPlace.Run(code, stopAt);
        ASSERT_TRUE(inPlace.stopped);
        const std::vector<std::string> expected = inPlace.State();
        for (NetworkWindow* w : {&ahead, &behind}) {
          w->Run(code, stopAt);
          ASSERT_TRUE(w->stopped) << NameOf(w->planning);
          EXPECT_EQ(FirstDifference(w->State(), expected), "") << NameOf(w->planning);
        }
      }
    }
  }
}

// Stops that must land where they are pressed, every way a path is made: at the spiral's
// title the bar is hidden (as at every stop of the spiral), a stop during the spiral's first
// progress report ends it before its first lap, and a stop at the wall stage's closing pump
// is seen by the retract search, under its title.
TEST(NeuralPipeline, StopsAtTheSpiralTitleAndAtTheWallStagesEnd) {
  namespace pt = path_text;
  namespace nt = neural_text;
  for (const Planning planning : {Planning::InPlace, Planning::Ahead, Planning::Behind}) {
    SCOPED_TRACE(NameOf(planning));
    // The pumps of a whole run: the title shown at each.
    NetworkWindow trace(Planning::InPlace, false);
    std::vector<std::string> titles;
    std::function<void()> look = [&] {
      const auto& lines = trace.rig.form.SynapChart.Title().lines;
      titles.push_back(lines.empty() ? "" : lines.front());
      trace.rig.ui.ScheduleEvent(look);
    };
    trace.rig.ui.ScheduleEvent(look);
    trace.Run(-1);
    auto first = [&](std::string_view t) {
      return std::find(titles.begin(), titles.end(), t) - titles.begin();
    };
    const long long spiralTitle = first(nt::kTitleSpiral);
    const long long retract = first(pt::kTitleRetract);
    ASSERT_LT(spiralTitle, static_cast<long long>(titles.size()));
    ASSERT_LT(retract, static_cast<long long>(titles.size()));
    ASSERT_EQ(titles[retract - 1], pt::kTitleWalls);  // the wall stage's closing pump

    NetworkWindow w(planning, false);
    EXPECT_EQ(w.Run(-1, spiralTitle), StageResult::Stopped);
    EXPECT_EQ(w.rig.form.SynapChart.Title().lines,
              std::vector<std::string>{std::string(nt::kTitleSpiral)});
    EXPECT_FALSE(w.rig.form.ProgressBar.Visible());
    EXPECT_EQ(w.rig.form.ProgressBar.Position(), 0);

    // A Stop pressed while the spiral reports its first progress (the report serves the
    // window) ends the stage there: no lap is wound, the network page stays in front.
    EXPECT_EQ(w.Run(-1, spiralTitle + 1), StageResult::Stopped);
    EXPECT_EQ(w.rig.form.SpiralSeries2->Count(), 0u);
    EXPECT_EQ(w.rig.form.PageControl3.ActivePage(), &w.rig.form.SynapChartPage);
    EXPECT_FALSE(w.rig.form.ProgressBar.Visible());

    EXPECT_EQ(w.Run(-1, retract - 1), StageResult::Stopped);
    EXPECT_EQ(w.rig.form.SynapChart.Title().lines,
              std::vector<std::string>{std::string(pt::kTitleRetract)});
    EXPECT_FALSE(w.rig.form.ProgressBar.Visible());
    EXPECT_EQ(w.op->MotionStream->Size(), 0);
  }
}

// Pause held down before the run holds the planner too: the replay gets nothing past the
// planner's first pump until the key is released.
TEST(NeuralPipeline, PauseHoldsThePlannerAhead) {
  NetworkWindow w(Planning::Ahead, false);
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
