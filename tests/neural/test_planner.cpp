// The planner's stages together: entry, reuse of the analysis between the strategies of a
// pocket, stops at every point, repeatability, clips and the transfer to layer 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "neural/neural_texts.h"
#include "tests/neural/neural_probe.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

namespace text = neural_text;
using P = NeuralPlannerProbe;
using test::RecordingObserver;
using test::RectangleInput;

// The rectangle on the smallest layers: 64 x 64 cells, r = 4.
NeuralInput Small(std::int32_t code) {
  // Both size indices at 0 pick the smallest layers; tests that need a finer grid raise
  // Layer1SizeIndex on the copy this returns.
  NeuralInput input = RectangleInput(100, 60, code);
  input.Layer1SizeIndex = 0;
  input.Layer2SizeIndex = 0;
  return input;
}

// The strategies planned elsewhere here are codes -1 to -3. Each of these other codes, including 0
// and -4 just beside that range, returns Stopped before the planner reports anything: no chart
// reset, series, title or even a pump.
TEST(NeuralPlanner, OtherCodesDoNothing) {
  for (std::int32_t code : {0, 1, -4, 7}) {
    NeuralAnalysis analysis;
    RecordingObserver observer;
    NeuralPlanner planner(Small(code), analysis, observer);
    EXPECT_EQ(planner.RunAnalysis(), StageResult::Stopped) << code;
    EXPECT_EQ(observer.Resets, 0);
    EXPECT_EQ(observer.SeriesChanges, 0);
    EXPECT_TRUE(observer.Titles.empty());
    EXPECT_EQ(observer.Pumps, 0);
  }
}

// An engage angle of 0 fails the set-up. The charts are still reset once, and exactly one error
// box is shown, quoting the angle as 0°.
TEST(NeuralPlanner, SetUpFailureShowsItsMessageAfterTheChartReset) {
  NeuralInput input = Small(-1);
  input.Pocket.EngagesAngle = 0;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner(input, analysis, observer);
  EXPECT_EQ(planner.RunAnalysis(), StageResult::Failed);
  EXPECT_EQ(observer.Resets, 1);
  ASSERT_EQ(observer.Errors.size(), 1u);
  EXPECT_NE(observer.Errors[0].find("0°"), std::string::npos);
}

// The first grid shown after the refinement's title.
class GridWatcher : public RecordingObserver {
 public:
  // Arms the watch when the refinement's title appears. The next colour grid is then captured and
  // the watch disarmed, so later grids of the same refinement never overwrite it.
  void TitleChanged(const NeuralCharts& charts) override {
    RecordingObserver::TitleChanged(charts);
    if (charts.Title == text::kTitleRefine) watching = true;
  }
  void SeriesChanged(NeuralSeries series, const NeuralCharts& charts) override {
    RecordingObserver::SeriesChanged(series, charts);
    if (watching && series == NeuralSeries::SynapColorGrid) {
      refineShown = charts.Grid.Values;
      watching = false;
    }
  }
  bool watching = false;
  std::vector<std::uint32_t> refineShown;
};

TEST(NeuralPlanner, ThreeStrategiesOfAPocketShareOneAnalysis) {
  NeuralAnalysis analysis;
  RecordingObserver first;
  NeuralInput constant = Small(-1);
  // The first run is checked below to leave SavedLayer1Field in the analysis at the layer-1 width;
  // the -2 run takes that field over and empties it.
  constant.VariableStepSpiralNext = true;
  {
    NeuralPlanner planner(constant, analysis, first);
    ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
    EXPECT_FALSE(planner.ReuseAnalysis());
    EXPECT_TRUE(planner.CopyComplete());
    EXPECT_EQ(analysis.SavedLayer1Field.Nx(), planner.Derived().Nx1);
  }
  EXPECT_TRUE(first.HasTitle(text::kTitleAnalysis));
  EXPECT_TRUE(first.HasTitle(text::kTitleTrace));
  EXPECT_FALSE(first.HasTitle(text::kTitleRefine));
  ASSERT_TRUE(analysis.Complete());
  // Copied before the later runs so that they can be checked to leave the polyline untouched and
  // to box the same chain.
  const std::vector<CellXY> polyline = analysis.ExtremumPolyline;
  const std::vector<CellXY> chain = analysis.ExtremumChain;

  GridWatcher second;
  {
    NeuralPlanner planner(Small(-2), analysis, second);
    ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
    EXPECT_TRUE(planner.ReuseAnalysis());
    EXPECT_TRUE(planner.CopyComplete());
    // Reuse shows in the sweep counts: the analysis solve does no sweeps, while the refinement
    // sweeps at least once.
    EXPECT_GT(planner.Relax(RelaxMode::EngageRefinement).Sweeps, 0);
    EXPECT_EQ(planner.Relax(RelaxMode::Analysis).Sweeps, 0);
    // The first two entries of the box are the smallest and largest X over the saved chain's
    // cells.
    const auto box = planner.ChainBox();
    auto [minX, maxX] = std::minmax_element(chain.begin(), chain.end(),
                                            [](CellXY a, CellXY b) { return a.X < b.X; });
    EXPECT_EQ(box[0], minX->X);
    EXPECT_EQ(box[1], maxX->X);
  }
  EXPECT_FALSE(second.HasTitle(text::kTitleAnalysis));
  EXPECT_FALSE(second.HasTitle(text::kTitleTrace));
  EXPECT_TRUE(second.HasTitle(text::kTitleRefine));
  EXPECT_TRUE(second.HasTitle(text::kTitleCopy));
  EXPECT_FALSE(analysis.SavedLayer1Field.Exists());  // taken over and emptied
  // The refinement first shows the taken-over field (0 on the engage cells).
  EXPECT_GT(*std::max_element(second.refineShown.begin(), second.refineShown.end()), 0u);
  EXPECT_EQ(analysis.ExtremumPolyline, polyline);

  RecordingObserver third;
  {
    NeuralPlanner planner(Small(-3), analysis, third);
    ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
    EXPECT_TRUE(planner.ReuseAnalysis());
    // The third strategy reuses the analysis but makes no copy to layer 2. Its layer-2 field stays
    // all zero, and it reports no title at all.
    EXPECT_FALSE(planner.CopyComplete());
    const auto cells = planner.Layer2Field().Cells();
    EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](std::uint32_t v) { return v == 0; }));
  }
  EXPECT_FALSE(third.HasTitle(text::kTitleRefine));
  EXPECT_EQ(third.Titles.size(), 0u);

  // Without the saved field the refinement shows zeros.
  GridWatcher fourth;
  // The same analysis again, now without the saved field that the second run emptied.
  NeuralPlanner planner(Small(-2), analysis, fourth);
  ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
  EXPECT_EQ(*std::max_element(fourth.refineShown.begin(), fourth.refineShown.end()), 0u);
}

TEST(NeuralPlanner, AnalysisOfOtherGridsIsNotReused) {
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralInput coarse = Small(-1);
  ASSERT_EQ(NeuralPlanner(coarse, analysis, observer).RunAnalysis(), StageResult::Done);
  // Copied by value, because the finer run below replaces the analysis key in place.
  const NeuralGridKey coarseKey = *analysis.Key;

  NeuralInput finer = Small(-3);
  finer.Layer1SizeIndex = 1;
  RecordingObserver again;
  NeuralPlanner planner(finer, analysis, again);
  ASSERT_EQ(planner.RunAnalysis(), StageResult::Done);
  EXPECT_FALSE(planner.ReuseAnalysis());
  EXPECT_TRUE(again.HasTitle(text::kTitleAnalysis));
  EXPECT_NE(*analysis.Key, coarseKey);
  EXPECT_EQ(analysis.Key->Nx1, planner.Derived().Nx1);
}

TEST(NeuralPlanner, StopAtAnyPointEndsWithZero) {
  NeuralInput input = Small(-2);
  input.Switches.RecordClip = true;
  input.Switches.ShowExtremumLine = true;
  long long total = 0;
  {
    NeuralAnalysis analysis;
    RecordingObserver observer;
    observer.AcceptClips = true;
    ASSERT_EQ(NeuralPlanner(input, analysis, observer).RunAnalysis(), StageResult::Done);
    total = observer.Pumps;
  }
  ASSERT_GT(total, 100);
  // About 150 stop points spread over the whole run. For example, 3000 pumps give a step of 20, so
  // the stops fall at pumps 1, 21, 41 and so on; fewer than 150 pumps give a step of 1.
  for (long long stopAt = 1; stopAt <= total; stopAt += std::max(1LL, total / 150)) {
    NeuralAnalysis analysis;
    RecordingObserver observer;
    observer.AcceptClips = true;
    observer.StopAt = stopAt;
    EXPECT_EQ(NeuralPlanner(input, analysis, observer).RunAnalysis(), StageResult::Stopped)
        << stopAt;
    EXPECT_TRUE(observer.Errors.empty()) << stopAt;
    // A stop inside a clip must still close it, so every opened clip has been closed.
    EXPECT_EQ(observer.OpenClips, observer.ClosedClips) << stopAt;
    EXPECT_FALSE(observer.ProgressOn) << stopAt;
    // A stop after the analysis has completed leaves it complete, and then its grid key must have
    // been set too.
    if (analysis.Complete()) {
      EXPECT_TRUE(analysis.Key.has_value());
    }
  }
}

// What two runs of the same input must agree on, bit for bit.
struct Outcome {
  int result = 0;
  RelaxStats relax0, relax1;
  Grid<std::uint32_t> field1, field2;
  std::vector<CellXY> polyline, chain;
};

// A fresh analysis each time, so no run reuses another's. The result is kept as its numeric code;
// Done gives 1 in the asserts below.
Outcome RunOnce(NeuralInput input) {
  Outcome o;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner(input, analysis, observer);
  o.result = StageResultCode(planner.RunAnalysis());
  o.relax0 = planner.Relax(RelaxMode::Analysis);
  o.relax1 = planner.Relax(RelaxMode::EngageRefinement);
  o.field1 = observer.Field1;
  o.field2 = planner.Layer2Field();
  o.polyline = analysis.ExtremumPolyline;
  o.chain = analysis.ExtremumChain;
  return o;
}

// Compares the sweep counts of both solves, the analysis solve's Sum and the refinement's Max,
// both fields exactly, and the extremum polyline and chain.
void ExpectSame(const Outcome& a, const Outcome& b, const char* what) {
  EXPECT_EQ(a.result, b.result) << what;
  EXPECT_EQ(a.relax0.Sweeps, b.relax0.Sweeps) << what;
  EXPECT_EQ(a.relax1.Sweeps, b.relax1.Sweeps) << what;
  EXPECT_EQ(a.relax0.Sum, b.relax0.Sum) << what;
  EXPECT_EQ(a.relax1.Max, b.relax1.Max) << what;
  EXPECT_TRUE(a.field1 == b.field1) << what;
  EXPECT_TRUE(a.field2 == b.field2) << what;
  EXPECT_EQ(a.polyline, b.polyline) << what;
  EXPECT_EQ(a.chain, b.chain) << what;
}

TEST(NeuralPlanner, RunsRepeatBitForBitOnEverySolver) {
  // 326 x 201 cells: wide enough for two and three bands.
  NeuralInput banded = Small(-1);
  banded.Layer1SizeIndex = 2;
  const Outcome base = RunOnce(banded);
  ASSERT_EQ(base.result, 1);
  // One solver thread by default; the 2- and 3-thread runs below must then match this
  // single-threaded base exactly.
  ASSERT_EQ(base.relax0.Threads, 1);
  ExpectSame(base, RunOnce(banded), "again");
  for (int threads : {2, 3}) {
    banded.SolverThreads = threads;
    const Outcome other = RunOnce(banded);
    EXPECT_EQ(other.relax0.Threads, threads);
    ExpectSame(base, other, "threads");
  }
  // Both solves against the plain sweep.
  NeuralInput refined = Small(-2);
  refined.Layer1SizeIndex = 1;
  const Outcome fast = RunOnce(refined);
  ASSERT_EQ(fast.result, 1);
  // The reference solver must reach the same fields and sweep counts as the fast one.
  refined.ReferenceSolver = true;
  ExpectSame(fast, RunOnce(refined), "reference");
}

TEST(NeuralPlanner, ClipsOfTheSolvesAndTheTrace) {
  NeuralInput input = Small(-2);
  input.Switches.RecordClip = true;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  observer.AcceptClips = true;
  ASSERT_EQ(NeuralPlanner(input, analysis, observer).RunAnalysis(), StageResult::Done);
  // Three clips, in this order: the analysis solve, the trace, and the refinement.
  EXPECT_EQ(observer.ClipTitles,
            (std::vector<std::string>{std::string(text::kClipRelax), std::string(text::kClipTrace),
                                      std::string(text::kClipRefine)}));
  EXPECT_EQ(observer.ClosedClips, 3);
  EXPECT_GT(observer.Frames, 0);
  // A refused clip: no frames, nothing to close.
  RecordingObserver refused;
  NeuralAnalysis other;
  ASSERT_EQ(NeuralPlanner(input, other, refused).RunAnalysis(), StageResult::Done);
  // Without AcceptClips each clip is still asked for, all 3 of them, but none is opened, so no
  // frames come and nothing is closed.
  EXPECT_EQ(refused.OpenClips, 3);
  EXPECT_EQ(refused.Frames, 0);
  EXPECT_EQ(refused.ClosedClips, 0);
}

// A clock that moves on by a fixed step at every look.
class SteppingClock : public RecordingObserver {
 public:
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
  // Each call returns a later time, so the time the planner measures depends only on how often it
  // looks. The count starts from the clock's epoch.
  std::chrono::steady_clock::time_point Now() override { return now_ += step_; }

 private:
  std::chrono::milliseconds step_;
  std::chrono::steady_clock::time_point now_;
};

TEST(NeuralPlanner, LiveViewRedrawsAtMostOnceASecond) {
  NeuralInput input = Small(-1);
  input.Switches.ShowNetworkRun = true;
  SteppingClock slow(std::chrono::milliseconds(1));
  NeuralAnalysis a;
  NeuralPlanner quiet(input, a, slow);
  ASSERT_EQ(quiet.RunAnalysis(), StageResult::Done);
  // The mask, the first sweep, the solved field, and the layer-2 field are drawn.
  const long long sweeps = quiet.Relax(RelaxMode::Analysis).Sweeps;
  // At 1 ms a look, redraws are bounded by the fixed draws plus one for each 500 sweeps. For
  // example, 2000 sweeps allow at most 7 grid shows.
  EXPECT_LE(slow.GridShows, 3 + sweeps / 500);

  SteppingClock fast(std::chrono::milliseconds(1500));
  NeuralAnalysis b;
  NeuralPlanner busy(input, b, fast);
  ASSERT_EQ(busy.RunAnalysis(), StageResult::Done);
  // At 1.5 s a look, every look finds over a second gone, so at least one grid is shown for each
  // sweep.
  EXPECT_GE(fast.GridShows, sweeps);
}

TEST(LayerTransfer, TrianglesOfEachLayer1SquareInExactIntegers) {
  for (std::int32_t layer2 : {0, 1, 2}) {  // r = 1, 2, 4 on a 256 x 256 layer 1
    NeuralInput input = RectangleInput(100, 60);
    input.Layer2SizeIndex = layer2;
    NeuralAnalysis analysis;
    RecordingObserver observer;
    NeuralPlanner planner(input, analysis, observer);
    ASSERT_EQ(P::Setup(planner), 1);
    const int r = planner.Derived().r;
    auto& f1 = P::Field1(planner);
    std::mt19937 random(layer2);
    // Seeded by the layer-2 index, so each r repeats. The values span nearly the whole uint32
    // range; the corner square is then set to a=1, b=3, c=5, d=7 for the hand-checked nodes.
    for (std::uint32_t& v : f1.Cells()) v = random() % 4000000000u;
    f1.At(0, 0) = 1, f1.At(1, 0) = 3, f1.At(1, 1) = 5, f1.At(0, 1) = 7;
    P::CopyLayer1ToLayer2(planner);
    ASSERT_TRUE(planner.CopyComplete());
    const auto& f2 = planner.Layer2Field();
    for (int i = 0; i < f1.Nx(); i += 7) {
      // Nodes at multiples of r sit on layer-1 nodes and must copy them exactly; the loops only
      // sample them with strides of 7 and 5.
      for (int j = 0; j < f1.Ny(); j += 5) ASSERT_EQ(f2.At(r * i, r * j), f1.At(i, j));
    }
    ASSERT_EQ(f2.At(f2.Nx() - 1, f2.Ny() - 1), f1.At(f1.Nx() - 1, f1.Ny() - 1));
    if (r == 4) {
      // This node has p=1, q=2, so it takes the triangle through a, d and c: 1 + 2·6/4 − 2/4 =
      // 3.5, which rounds to the even 4.
      EXPECT_EQ(f2.At(1, 2), 4u);  // 1 + 2 (7 - 1) / 4 + (5 - 7) / 4 = 3.5
    }
    if (r == 2) {
      EXPECT_EQ(f2.At(1, 0), 2u);  // halves to even: (1 + 3) / 2, (1 + 7) / 2, (1 + 5) / 2
      EXPECT_EQ(f2.At(0, 1), 4u);
      EXPECT_EQ(f2.At(1, 1), 3u);
    }
    // Every node against the closed form in long double, rounded halves to even.
    for (int X = 0; X < f2.Nx(); X += 3) {
      for (int Y = 0; Y < f2.Ny(); Y += 5) {
        // Clamping keeps the last node in the last square, where p or q equals r. For example, X =
        // f2.Nx()−1 gives i = f1.Nx()−2 and p = r.
        const int i = std::min(X / r, f1.Nx() - 2), j = std::min(Y / r, f1.Ny() - 2);
        const int p = X - r * i, q = Y - r * j;
        const long double a = f1.At(i, j), b = f1.At(i + 1, j), c = f1.At(i + 1, j + 1),
                          d = f1.At(i, j + 1);
        // The square splits along its a–c diagonal: p ≥ q interpolates over a, b, c and otherwise
        // over a, d, c. On the diagonal both formulas agree.
        const long double v =
            p >= q ? a + p * (b - a) / r + q * (c - b) / r : a + q * (d - a) / r + p * (c - d) / r;
        ASSERT_EQ(f2.At(X, Y), static_cast<std::uint32_t>(std::nearbyint(v)))
            << "r " << r << " node " << X << "," << Y;
      }
    }
  }
}

TEST(StampEngageZone, ClippedToTheInteriorAndOverAnyState) {
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner(Small(-2), analysis, observer);
  ASSERT_EQ(P::Setup(planner), 1);
  BuildDiskMask(P::ZoneMask(planner), false, 2.5);
  auto& mask = P::Mask1(planner);
  mask.Fill(0);
  // Centred at (1,1), the disc's cells at negative offsets fall on row or column 0 or beyond, and
  // those are never stamped. Offsets 0 to 2 remain, except (2,2), at √8 ≈ 2.83 beyond 2.5, which
  // leaves 8 cells.
  P::StampEngageZone(planner, 1, 1);
  EXPECT_EQ(mask.At(1, 1), Layer1State::kEngage);
  EXPECT_EQ(mask.At(3, 2), Layer1State::kEngage);
  EXPECT_EQ(mask.At(0, 1), 0);  // the border ring is never stamped
  EXPECT_EQ(mask.At(1, 0), 0);
  EXPECT_EQ(mask.At(4, 1), 0);  // outside the disc of radius 2.5
  int stamped = 0;
  for (std::int32_t v : mask.Cells()) stamped += v == Layer1State::kEngage;
  EXPECT_EQ(stamped, 8);  // the quarter of the disc with offsets 0..2, but for (2, 2)
}

}  // namespace
}  // namespace wb
