// Strategies planned ahead on another thread: their reports replayed in the same order with
// the same charts, their paths and analysis those of a plan made in place, and a plan taken
// only for the input and the analysis it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "neural/neural_plan_ahead.h"
#include "neural/neural_result_streams.h"
#include "neural/solve_history.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using test::RectangleInput;

// Every report as a line, the charts it carries included, so that two runs compare whole.
// The inspection calls are left out: a plan made ahead does not carry them.
class Transcript : public NeuralObserver {
 public:
  bool Pump() override {
    Add("pump");
    if (OnPump) OnPump();
    return StopAtPump < 0 || ++pumps_ < StopAtPump;
  }
  void Progress(long long position, long long max) override {
    Add("progress " + std::to_string(position) + "/" + std::to_string(max));
  }
  void Log(std::string_view line) override { Add("log " + std::string(line)); }
  void ErrorBox(std::string_view text) override { Add("error " + std::string(text)); }
  void InfoBox(std::string_view text) override { Add("info " + std::string(text)); }
  void ChartsReset(const NeuralCharts& charts) override { Add("reset " + Whole(charts)); }
  void TitleChanged(const NeuralCharts& charts) override { Add("title " + charts.Title); }
  void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
    Add("series " + std::to_string(static_cast<int>(which)) + " " + Of(charts[which]) +
        (which == NeuralSeries::SynapColorGrid ? Of(charts.Grid) : ""));
  }
  void FitNetworkAxes() override { Add("fit"); }
  void ProgressEnabled(bool on) override { Add(on ? "bar enabled" : "bar disabled"); }
  void ProgressShown(bool on) override { Add(on ? "bar shown" : "bar hidden"); }
  void NonLinearChartShown() override { Add("non-linear"); }
  void PerimeterChartShown(double a, double b) override {
    Add("perimeter " + std::to_string(a) + " " + std::to_string(b));
  }
  void PageShown(Page page) override { Add("page " + std::to_string(static_cast<int>(page))); }
  std::vector<std::string> Lines;
  long long StopAtPump = -1;  // the pump of this number (from 1) and later ones say stop
  std::function<void()> OnPump;

 private:
  void Add(std::string line) { Lines.push_back(std::move(line)); }
  template <class T>
  static std::string Hash(std::span<const T> values) {
    std::uint64_t h = 1469598103934665603ull;
    for (const T& v : values) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return std::to_string(values.size()) + ":" + std::to_string(h);
  }
  static std::string Of(const NeuralSeriesData& s) {
    std::ostringstream out;
    out << s.Active << " [";
    for (const ChartPoint& p : s.Points) out << p.X << "," << p.Y << " ";
    out << "] [";
    for (const ChartArrow& a : s.Arrows) out << a.X0 << "," << a.Y0 << "," << a.X1 << "," << a.Y1;
    out << "] " << s.Shape.X0 << "," << s.Shape.Y0 << "," << s.Shape.X1 << "," << s.Shape.Y1;
    return out.str();
  }
  static std::string Of(const NeuralGridData& g) {
    return " grid " + std::to_string(g.NumX) + "x" + std::to_string(g.NumZ) + " " +
           Hash(std::span<const std::uint32_t>(g.Values));
  }
  static std::string Whole(const NeuralCharts& charts) {
    std::string all = charts.Title;
    all += Of(charts.Grid);
    for (const NeuralSeriesData& s : charts.Series) all.append(" ").append(Of(s));
    return all;
  }
  long long pumps_ = 0;
};

// Where two transcripts part: the line number and both lines; empty when they are equal.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
    if (x != y)
      return "line " + std::to_string(i) + ":\n" + x.substr(0, 300) + "\n" + y.substr(0, 300);
  }
  return "";
}

// The rectangle on small layers with everything shown, so that every kind of report comes.
NeuralInput Shown(std::int32_t code) {
  NeuralInput input = RectangleInput(100, 60, code);
  input.Layer1SizeIndex = 0;
  input.Layer2SizeIndex = 0;
  input.VariableStepSpiralNext = true;
  input.Switches = {.ShowNetworkRun = true,
                    .ShowExtremumLine = true,
                    .ShowFullExtremumLine = true,
                    .ShowSpiral = true,
                    .ShowConnecting = true,
                    .ShowWaveExpansion = true};
  return input;
}

// The rectangle on a layer large enough for a solve of many sweeps between its pumps.
NeuralInput LongSolve() {
  NeuralInput input = Shown(-1);
  input.Layer1SizeIndex = 2;
  return input;
}

// An operation as the run makes it: every stream there, empty.
std::unique_ptr<TOperationData> RunOperation(std::int32_t code) {
  auto op = std::make_unique<TOperationData>();
  op->Code = code;
  for (const OperationStreamField field : kOperationStreams) op.get()->*field = NewResultStream();
  return op;
}

std::vector<std::vector<std::uint8_t>> Streams(const TOperationData& op) {
  std::vector<std::vector<std::uint8_t>> all;
  for (const OperationStreamField field : kOperationStreams) {
    all.push_back((op.*field) ? (op.*field)->PlainCopy() : std::vector<std::uint8_t>{});
  }
  return all;
}

struct InPlace {
  std::vector<std::string> Reports;
  StageResult Result = StageResult::Failed;
  std::vector<std::vector<std::uint8_t>> Streams;
};

// The three strategies of one pocket planned in place, one after the other.
std::vector<InPlace> PlanInPlace(const std::vector<NeuralInput>& inputs) {
  NeuralAnalysis analysis;
  std::vector<InPlace> runs;
  for (const NeuralInput& input : inputs) {
    Transcript transcript;
    auto op = RunOperation(input.Code);
    NeuralPlanner planner(input, analysis, transcript);
    InPlace run;
    run.Result = planner.Generate(*op);
    run.Reports = transcript.Lines;
    run.Streams = Streams(*op);
    runs.push_back(std::move(run));
  }
  return runs;
}

TEST(NeuralPlanAhead, PlansShowAndWriteWhatPlansInPlaceDo) {
  const TPocketData pocket;
  std::vector<NeuralInput> inputs = {Shown(-1), Shown(-2), Shown(-3)};
  // The last one fails on its set-up: its error box comes over too.
  NeuralInput tooLarge = Shown(-1);
  tooLarge.Pocket.ToolD = 500;
  const TPocketData other;
  inputs.push_back(tooLarge);
  const std::vector<InPlace> expected = PlanInPlace({inputs[0], inputs[1], inputs[2]});
  const std::vector<InPlace> failing = PlanInPlace({tooLarge});

  NeuralPlanAhead ahead(1);
  ahead.Start(
      {{&pocket, inputs[0]}, {&pocket, inputs[1]}, {&pocket, inputs[2]}, {&other, tooLarge}});
  std::uint64_t from = 0;
  std::weak_ptr<NeuralPlanAhead::Plan> before;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const bool last = i == 3;
    const InPlace& want = last ? failing[0] : expected[i];
    if (last) from = 0;  // a new pocket starts from no analysis
    const auto plan = ahead.Take(last ? &other : &pocket, inputs[i], from);
    ASSERT_NE(plan, nullptr);
    Transcript shown;
    // No pump of its own while it waits for the planner, so that the reports compare whole.
    ASSERT_TRUE(plan->Reports.Replay(shown, std::chrono::hours(1)));
    ASSERT_TRUE(plan->Completed);
    EXPECT_EQ(plan->Result, want.Result);
    EXPECT_EQ(FirstDifference(shown.Lines, want.Reports), "");
    auto op = RunOperation(inputs[i].Code);
    CopyPlannerResults(*plan->Operation, *op);
    EXPECT_EQ(Streams(*op), want.Streams);
    from = plan->Id;
    // A plan taken and made is held by its taker only: the one before went with it.
    EXPECT_TRUE(before.expired());
    before = plan;
  }
  EXPECT_EQ(expected[0].Result, StageResult::Done);
  EXPECT_EQ(failing[0].Result, StageResult::Failed);
  EXPECT_GT(expected[1].Streams[8].size(), 0u);  // the motions
}

// Leaving the planning, as the window does after a stop inside a solve, ends it as a stop
// does without waiting for the planner: nothing more is taken from it, and the next start
// plans as if it had been stopped.
TEST(NeuralPlanAhead, TheNextStartAfterLeavingPlansAsAfterAStop) {
  const TPocketData pocket;
  const NeuralInput second = Shown(-2);
  const std::vector<InPlace> expected = PlanInPlace({Shown(-1)});
  NeuralPlanAhead ahead(1);
  ahead.Start({{&pocket, LongSolve()}, {&pocket, second}});
  const auto left = ahead.Take(&pocket, LongSolve(), 0);
  ASSERT_NE(left, nullptr);
  ahead.Leave();
  EXPECT_EQ(ahead.Take(&pocket, second, left->Id), nullptr);

  ahead.Start({{&pocket, Shown(-1)}});
  const auto plan = ahead.Take(&pocket, Shown(-1), 0);
  ASSERT_NE(plan, nullptr);
  Transcript shown;
  ASSERT_TRUE(plan->Reports.Replay(shown, std::chrono::hours(1)));
  ASSERT_TRUE(plan->Completed);
  EXPECT_EQ(plan->Result, expected[0].Result);
  EXPECT_EQ(FirstDifference(shown.Lines, expected[0].Reports), "");
}

TEST(NeuralPlanAhead, TakenOnlyForItsInputAndAnalysis) {
  const TPocketData pocket, other;
  struct Case {
    const char* name;
    std::function<void(NeuralInput&)> change;
    const TPocketData* pocket;
    std::uint64_t from;  // 1: the analysis of no plan
    bool taken;
  };
  const std::vector<Case> cases = {
      {"same", [](NeuralInput&) {}, &pocket, 0, true},
      // The run refreshes the pocket's result flags as it goes; the planner reads none.
      {"result flags", [](NeuralInput& in) { in.Pocket.Flags = 7; }, &pocket, 0, true},
      {"memory", [](NeuralInput& in) { in.MemoryAvailable = 1e12; }, &pocket, 0, true},
      {"error of approximation", [](NeuralInput& in) { in.Epsilon = 0.2; }, &pocket, 0, false},
      {"tool", [](NeuralInput& in) { in.Pocket.ToolD = 8; }, &pocket, 0, false},
      {"contour", [](NeuralInput& in) { in.Contour[0].X2 += 1; }, &pocket, 0, false},
      {"switch", [](NeuralInput& in) { in.Switches.ShowSpiral = true; }, &pocket, 0, false},
      {"other pocket", [](NeuralInput&) {}, &other, 0, false},
      {"other analysis", [](NeuralInput&) {}, &pocket, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NeuralInput planned = RectangleInput(100, 60, -3);
    planned.Layer1SizeIndex = planned.Layer2SizeIndex = 0;
    NeuralPlanAhead ahead;
    ahead.Start({{&pocket, planned}});
    NeuralInput now = planned;
    c.change(now);
    const auto plan = ahead.Take(c.pocket, now, c.from);
    EXPECT_EQ(plan != nullptr, c.taken);
    if (plan) {
      Transcript shown;
      EXPECT_TRUE(plan->Reports.Replay(shown));
      EXPECT_EQ(plan->Result, StageResult::Done);
    }
  }
}

TEST(NeuralPlanAhead, TakingALaterStrategyDropsTheOnesBefore) {
  const TPocketData pocket;
  NeuralPlanAhead ahead;
  ahead.Start({{&pocket, Shown(-1)}, {&pocket, Shown(-2)}, {&pocket, Shown(-3)}});
  // The run skipped the first two (their paths were kept): the third was planned from the
  // analysis of the second, which the caller does not hold.
  EXPECT_EQ(ahead.Take(&pocket, Shown(-3), 0), nullptr);
  EXPECT_EQ(ahead.Take(&pocket, Shown(-1), 0), nullptr);
  EXPECT_EQ(ahead.Take(&pocket, Shown(-2), 0), nullptr);
  // Stopping with plans still to make ends at once; a new start plans again.
  ahead.Start({{&pocket, Shown(-1)}, {&pocket, Shown(-2)}});
  ahead.Stop();
  EXPECT_EQ(ahead.Take(&pocket, Shown(-1), 0), nullptr);
}

// Grids that would fill too much of the memory when held by several plans are left to the
// caller: the plan ends unmade and shows nothing.
TEST(NeuralPlanAhead, LargeGridsAreLeftToTheCaller) {
  const TPocketData pocket;
  NeuralInput input = Shown(-1);
  // About 1.1 MB of grids: the planner itself takes them, four of them do not fit in half.
  input.MemoryAvailable = 4e6;
  NeuralPlanAhead ahead(3);
  ahead.Start({{&pocket, input}});
  const auto plan = ahead.Take(&pocket, input, 0);
  ASSERT_NE(plan, nullptr);
  Transcript shown;
  EXPECT_TRUE(plan->Reports.Replay(shown));
  EXPECT_FALSE(plan->Completed);
  EXPECT_TRUE(shown.Lines.empty());
  NeuralAnalysis analysis;
  Transcript inPlace;
  auto op = RunOperation(-1);
  EXPECT_EQ(NeuralPlanner(input, analysis, inPlace).Generate(*op), StageResult::Done);
}

// The constant-step spiral recorded whole.
void Record(NeuralRecording& recording) {
  NeuralAnalysis analysis;
  auto op = RunOperation(-1);
  NeuralPlanner planner(Shown(-1), analysis, recording.Recorder());
  EXPECT_EQ(planner.Generate(*op), StageResult::Done);
  recording.Finish();
}

TEST(NeuralRecording, ReplayEndsAtTheStopWithNothingAfterIt) {
  NeuralRecording recording, again;
  Record(recording);
  Record(again);
  Transcript all;
  ASSERT_TRUE(recording.Replay(all));
  ASSERT_GT(all.Lines.size(), 10u);
  Transcript stopped;
  stopped.StopAtPump = 3;
  EXPECT_FALSE(again.Replay(stopped));
  // Up to the third pump, as the full replay had it, and no report after it.
  std::size_t pumps = 0, end = 0;
  while (end < all.Lines.size() && pumps < 3) pumps += all.Lines[end++] == "pump";
  EXPECT_EQ(stopped.Lines, std::vector<std::string>(all.Lines.begin(), all.Lines.begin() + end));
}

// While the replay waits for the planner it serves the window; a stop there goes to the
// planner, which stops at its next pump as it would in place, and all it reports is shown.
TEST(NeuralRecording, AStopWhileTheReplayWaitsStopsThePlanner) {
  NeuralRecording recording;  // a planner that has not reported yet
  std::thread planner;
  StageResult result = StageResult::Done;
  auto op = RunOperation(-1);
  Transcript stopping;
  stopping.StopAtPump = 1;
  stopping.OnPump = [&] {
    if (planner.joinable()) return;
    planner = std::thread([&] {
      NeuralAnalysis analysis;
      result = NeuralPlanner(Shown(-1), analysis, recording.Recorder()).Generate(*op);
      recording.Finish();
    });
  };
  EXPECT_TRUE(recording.Replay(stopping, std::chrono::milliseconds(1)));
  planner.join();
  EXPECT_EQ(result, StageResult::Stopped);
  EXPECT_EQ(op->MotionStream->Size(), 0);
  // The window's pumps while it waited, then the planner's reports from its start.
  const auto first = std::find_if(stopping.Lines.begin(), stopping.Lines.end(),
                                  [](const std::string& l) { return l != "pump"; });
  EXPECT_NE(first, stopping.Lines.begin());
  ASSERT_NE(first, stopping.Lines.end());
  EXPECT_EQ(first->rfind("reset", 0), 0u);
}

// The reports not yet shown are held to the budget: the planner waits at the report that
// would pass it until the replay has shown enough, and nothing is lost or reordered.
TEST(NeuralRecording, ThePlannerWaitsWhileTheReportsNotShownFillTheBudget) {
  NeuralRecording whole;
  Record(whole);
  const std::size_t all = whole.HeldBytes();
  // Above the largest report (a whole layer-2 grid), far below all of them.
  constexpr std::size_t kBudget = 1 << 20;
  ASSERT_GT(all, 4 * kBudget);

  NeuralRecording capped;
  capped.HoldTo(nullptr, kBudget);
  std::atomic<bool> finished{false};
  std::thread planner([&] {
    Record(capped);
    finished = true;
  });
  // The planner fills the budget and waits: nothing more fits, and it cannot finish.
  while (capped.HeldBytes() + (1 << 18) < kBudget) std::this_thread::yield();
  EXPECT_LE(capped.HeldBytes(), kBudget);
  EXPECT_FALSE(finished);

  Transcript shown, expected;
  std::size_t most = 0;
  shown.OnPump = [&] { most = std::max(most, capped.HeldBytes()); };
  EXPECT_TRUE(capped.Replay(shown, std::chrono::hours(1)));  // no pumps of its own
  planner.join();
  EXPECT_TRUE(finished);
  EXPECT_LE(most, kBudget);
  EXPECT_EQ(capped.HeldBytes(), 0u);
  ASSERT_TRUE(whole.Replay(expected));
  EXPECT_EQ(FirstDifference(shown.Lines, expected.Lines), "");
}

// A planner whose reports will never be shown leaves its field solve at the next sweep,
// though every pump it meets says go on.
TEST(NeuralRecording, AnAbandonedPlannerLeavesItsSolveWithinOneSweep) {
  class Abandoning : public NeuralObserver {
   public:
    bool PlannerPump(const NeuralCharts&, const PlannerPumpKind& kind) override {
      if (kind.Sweeps >= 0 && at < 0) at = kind.Sweeps;
      return true;
    }
    bool Abandoned() const override { return at >= 0; }
    long long at = -1;  // the sweep it was abandoned after
  } observer;
  NeuralAnalysis analysis;
  auto op = RunOperation(-1);
  NeuralPlanner planner(LongSolve(), analysis, observer);
  planner.Generate(*op);
  const RelaxStats& solve = planner.Relax(RelaxMode::Analysis);
  ASSERT_GE(observer.at, 1);
  EXPECT_TRUE(solve.Stopped);
  EXPECT_EQ(solve.Sweeps, observer.at + 1);
}

// A stop at a solve's pump that the replay shows after the planner has gone past it (its
// reports were made before the replay began) tells the planner to leave.
TEST(NeuralRecording, AStopAtASolvePumpLeftBehindAbandonsThePlanner) {
  NeuralRecording recording;
  NeuralObserver& planner = recording.Recorder();
  ASSERT_NE(planner.Solves(), nullptr);
  FieldSolve solve;
  solve.Mask.Allocate(4, 4);
  planner.Solves()->Started(solve);
  const NeuralCharts charts;
  EXPECT_TRUE(planner.PlannerPump(charts, {.Passing = true, .Sweeps = 1}));
  EXPECT_TRUE(planner.PlannerPump(charts, {.Passing = true, .Sweeps = 2}));
  planner.Solves()->Ended(false);
  EXPECT_TRUE(planner.PlannerPump(charts, {}));
  EXPECT_FALSE(planner.Abandoned());
  Transcript stopping;
  stopping.StopAtPump = 1;
  EXPECT_FALSE(recording.Replay(stopping, std::chrono::hours(1)));
  EXPECT_TRUE(planner.Abandoned());
  recording.Finish();
}

// The planner copies its field more often while the replay has not reached the solve's
// start or its last copy, and only then.
TEST(NeuralRecording, ThePlannerIsBehindUntilTheReplayReachesItsSolveStartAndCopies) {
  NeuralRecording recording;
  NeuralObserver& planner = recording.Recorder();
  ASSERT_NE(planner.Solves(), nullptr);
  SolveLog& log = *planner.Solves();
  EXPECT_FALSE(log.Behind());
  FieldSolve solve;
  solve.Mask.Allocate(4, 4);
  log.Started(solve);
  EXPECT_TRUE(log.Behind());
  Grid<std::uint32_t> field;
  field.Allocate(4, 4);
  log.Copied(3, field);
  EXPECT_TRUE(log.Behind());

  Transcript shown;
  std::thread replay([&] { EXPECT_TRUE(recording.Replay(shown, std::chrono::milliseconds(1))); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (log.Behind() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(log.Behind());
  log.Ended(false);
  recording.Finish();
  replay.join();
}

// A replay stopped at a solve's pump left behind shows the field the solve had there where
// the planner shows its own after the solve: whether that report came before the stop or
// after it (the planner, abandoned, no longer publishing its field), and whether or not the
// planner's grid changed since its last report.
TEST(NeuralRecording, AStoppedSolvesFieldIsShownWhereThePlannerShowsItsOwn) {
  FieldSolve solve;
  solve.Q = 1000;
  solve.Mask.Allocate(6, 6);
  solve.Mask.Fill(1);
  solve.Start.Allocate(6, 6);
  solve.Start.Fill(0);
  for (int y = 0; y < 6; ++y) solve.Start.At(0, y) = 5000;
  SolveHistory history;
  history.Started(std::make_shared<FieldSolve>(solve));
  const SolveHistory::Field rebuilt = history.FieldAt(1);
  const std::vector<std::uint32_t> expected(rebuilt.Cells().begin(), rebuilt.Cells().end());

  // Every pump says stop; the last colour grid shown is kept.
  class Window : public NeuralObserver {
   public:
    bool Pump() override { return false; }
    void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
      if (which == NeuralSeries::SynapColorGrid) grid = charts.Grid.Values;
    }
    std::vector<std::uint32_t> grid;
  };

  for (const bool afterTheStop : {false, true}) {
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(afterTheStop ? "after" : "before") + " the stop, grid " +
                   (changed ? "changed" : "unchanged"));
      NeuralRecording recording;
      NeuralObserver& planner = recording.Recorder();
      NeuralCharts charts;
      charts.Grid.NumX = 6;
      charts.Grid.NumZ = 6;
      charts.Grid.Values.assign(solve.Start.Cells().begin(), solve.Start.Cells().end());
      ASSERT_NE(charts.Grid.Values, expected);
      planner.Solves()->Started(solve);
      planner.SeriesChanged(NeuralSeries::SynapColorGrid, charts);
      EXPECT_TRUE(planner.PlannerPump(charts, {.Passing = true, .Sweeps = 1}));
      EXPECT_TRUE(planner.PlannerPump(charts, {.Passing = true, .Sweeps = 2}));
      // The solve's end and the field shown after it, as the planner reports them.
      auto rest = [&] {
        planner.Solves()->Ended(false);
        if (changed) charts.Grid.Values[7] += 1;
        planner.SeriesChanged(NeuralSeries::SynapColorGrid, charts);
        planner.PlannerPump(charts, {});
        recording.Finish();
      };
      std::thread late;
      if (afterTheStop) {
        late = std::thread([&] {
          while (!planner.Abandoned()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          rest();
        });
      } else {
        rest();
      }
      Window window;
      EXPECT_FALSE(recording.Replay(window, std::chrono::hours(1)));
      if (late.joinable()) late.join();
      EXPECT_TRUE(planner.Abandoned());
      EXPECT_EQ(window.grid, expected);
    }
  }
}

// A replay stopped inside a field solve stops the planner's solve: the planner, held one
// report ahead of the replay, leaves it within a sweep or two of the stop instead of
// sweeping it to its end.
TEST(NeuralRecording, AStopInsideASolveMakesThePlannerLeaveIt) {
  // The pumps of the run in place, and which of them is the solve's first.
  class Pumps : public NeuralObserver {
   public:
    bool PlannerPump(const NeuralCharts&, const PlannerPumpKind& kind) override {
      sweeps.push_back(kind.Sweeps);
      return true;
    }
    std::vector<long long> sweeps;  // of each pump; -1 outside a solve
  } inPlace;
  NeuralAnalysis analysis;
  auto whole = RunOperation(-1);
  NeuralPlanner full(LongSolve(), analysis, inPlace);
  ASSERT_EQ(full.Generate(*whole), StageResult::Done);
  const long long fullSweeps = full.Relax(RelaxMode::Analysis).Sweeps;
  const auto first = std::find_if(inPlace.sweeps.begin(), inPlace.sweeps.end(),
                                  [](long long s) { return s >= 0; });
  ASSERT_NE(first, inPlace.sweeps.end());
  ASSERT_GT(fullSweeps, *first + 20);

  NeuralRecording recording;
  recording.HoldTo(nullptr, 1);  // a report waits until the one before it is shown
  NeuralAnalysis planned;
  auto op = RunOperation(-1);
  NeuralPlanner planner(LongSolve(), planned, recording.Recorder());
  std::thread worker([&] {
    planner.Generate(*op);
    recording.Finish();
  });
  Transcript stopping;
  stopping.StopAtPump = first - inPlace.sweeps.begin() + 1;
  EXPECT_FALSE(recording.Replay(stopping, std::chrono::hours(1)));
  recording.Abandon();  // as the window ends a stopped plan
  worker.join();
  const RelaxStats& solve = planner.Relax(RelaxMode::Analysis);
  EXPECT_TRUE(solve.Stopped);
  EXPECT_LE(solve.Sweeps, *first + 2);
}

}  // namespace
}  // namespace wb
