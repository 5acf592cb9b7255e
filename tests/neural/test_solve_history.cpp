// The field solves a replay keeps: the field rebuilt at any sweep of the first and of the
// refined solve is the one the solve had there, from its start or from the planner's copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/result_stream.h"
#include "neural/neural_planner.h"
#include "neural/solve_history.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using Field = Grid<std::uint32_t>;

// The solves of a planner as it tells them: each start with the copies that followed.
struct Told {
  FieldSolve Solve;
  std::vector<std::pair<long long, Field>> Copies;
  bool Ended = false;
};

class Telling : public NeuralObserver, private SolveLog {
 public:
  explicit Telling(bool behind = false) : behind_(behind) {}
  SolveLog* Solves() override { return this; }
  std::vector<Told> solves;

 private:
  void Started(const FieldSolve& solve) override { solves.push_back({solve, {}, false}); }
  void Copied(long long sweeps, const Field& field) override {
    solves.back().Copies.emplace_back(sweeps, field);
  }
  void Ended(bool) override { solves.back().Ended = true; }
  bool Behind() const override { return behind_; }

  const bool behind_;  // the solves are shown behind the planner
};

// The variable-step spiral of the rectangle, on a layer 1 whose solves are long enough for
// copies: its first solve and its engage-zone refinement.
struct Planned {
  explicit Planned(bool behind = false) : told(behind) {
    NeuralInput input = test::RectangleInput(100, 60, -2);
    input.Layer1SizeIndex = 2;
    input.Layer2SizeIndex = 0;
    NeuralAnalysis analysis;
    auto op = std::make_unique<TOperationData>();
    op->Code = -2;
    op->MotionStream = NewResultStream();
    NeuralPlanner planner(input, analysis, told);
    EXPECT_EQ(planner.Generate(*op), StageResult::Done);
    sweeps[0] = planner.Relax(RelaxMode::Analysis).Sweeps;
    sweeps[1] = planner.Relax(RelaxMode::EngageRefinement).Sweeps;
  }
  Telling told;
  long long sweeps[2] = {0, 0};
};

const Planned& PlannedSolves() {
  static const Planned planned;
  return planned;
}

// The solve swept from its start, one sweep at a time.
class Truth {
 public:
  explicit Truth(const FieldSolve& solve) {
    if (solve.Start.Exists()) {
      field_ = solve.Start;
    } else {
      field_.Allocate(solve.Mask.Nx(), solve.Mask.Ny());
    }
    mask_.Allocate(solve.Mask.Nx(), solve.Mask.Ny());
    std::copy(solve.Mask.Cells().begin(), solve.Mask.Cells().end(), mask_.Cells().begin());
    relaxer_ = std::make_unique<FieldRelaxer>(field_, mask_, solve.Mode, solve.Q, RelaxOptions{});
  }
  const Field& At(long long sweeps) {
    for (; done_ < sweeps; ++done_) relaxer_->Sweep();
    relaxer_->Publish();
    return field_;
  }

 private:
  Field field_;
  Grid<std::int32_t> mask_;
  std::unique_ptr<FieldRelaxer> relaxer_;
  long long done_ = 0;
};

TEST(SolveHistory, AFieldRebuiltAtASweepIsTheSolvesFieldThere) {
  const Planned& planned = PlannedSolves();
  ASSERT_EQ(planned.told.solves.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s == 0 ? "first solve" : "refined solve");
    const Told& told = planned.told.solves[s];
    const long long last = planned.sweeps[s];
    EXPECT_EQ(told.Solve.Mode, s == 0 ? RelaxMode::Analysis : RelaxMode::EngageRefinement);
    EXPECT_TRUE(told.Ended);
    // Long enough for copies, which the planner makes in order.
    ASSERT_GE(told.Copies.size(), 2u);
    for (std::size_t i = 0; i + 1 < told.Copies.size(); ++i) {
      EXPECT_LT(told.Copies[i].first, told.Copies[i + 1].first);
    }
    ASSERT_LE(told.Copies.back().first, last);

    // The history as the replay keeps it, fed the way the reports come: a copy is known
    // only from its sweep on. Each sweep asked for is checked against the solve itself,
    // with the rebuild's band laid out as it goes and laid out ahead, as a recording does.
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(ahead ? "band laid out ahead" : "band laid out by the rebuild");
      auto solve = std::make_shared<FieldSolve>(told.Solve);
      if (ahead) solve->Layout = MakeOneBandLayout(solve->Mask, solve->Mode);
      SolveHistory history;
      history.Started(solve);
      Truth truth(told.Solve);
      std::vector<long long> asked = {0, 1, 2};
      for (const auto& [sweeps, field] : told.Copies) {
        asked.insert(asked.end(), {sweeps - 1, sweeps, sweeps + 1});
      }
      asked.insert(asked.end(),
                   {(told.Copies.front().first + told.Copies.back().first) / 2, last - 1, last});
      std::sort(asked.begin(), asked.end());
      std::size_t copies = 0;
      for (const long long k : asked) {
        if (k < 0 || k > last) continue;
        SCOPED_TRACE(k);
        while (copies < told.Copies.size() && told.Copies[copies].first <= k) {
          history.Copied(told.Copies[copies].first,
                         std::make_shared<Field>(told.Copies[copies].second));
          ++copies;
        }
        ASSERT_TRUE(history.Solving());
        EXPECT_TRUE(history.FieldAt(k) == truth.At(k));
      }
      history.Ended();
      EXPECT_FALSE(history.Solving());
      EXPECT_FALSE(history.FieldAt(1).Exists());
    }
  }
}

// A solve shown behind the planner may be stopped at any sweep the planner has passed, far
// from a copy: its field is copied several times as often, and the copies are its fields.
TEST(SolveHistory, ASolveShownBehindThePlannerIsCopiedMoreOften) {
  const Planned& live = PlannedSolves();
  const Planned behind(true);
  ASSERT_EQ(behind.told.solves.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s == 0 ? "first solve" : "refined solve");
    const auto& copies = behind.told.solves[s].Copies;
    EXPECT_EQ(behind.sweeps[s], live.sweeps[s]);
    EXPECT_GE(copies.size(), 3 * live.told.solves[s].Copies.size());
    Truth truth(behind.told.solves[s].Solve);
    for (const auto& [sweeps, field] : copies) EXPECT_TRUE(field == truth.At(sweeps)) << sweeps;
  }
}

// A later start forgets the copy of the solve before; a copy older than the one kept does
// not replace it; a sweep before the copy is swept from the start.
TEST(SolveHistory, ACopyServesOnlyItsOwnSolveFromItsSweepOn) {
  const Planned& planned = PlannedSolves();
  ASSERT_EQ(planned.told.solves.size(), 2u);
  const Told& first = planned.told.solves[0];
  ASSERT_GE(first.Copies.size(), 2u);
  const auto& [early, earlyField] = first.Copies[0];
  const auto& [late, lateField] = first.Copies[1];
  Truth truth(first.Solve);

  SolveHistory history;
  history.Started(std::make_shared<const FieldSolve>(first.Solve));
  history.Copied(late, std::make_shared<Field>(lateField));
  history.Copied(early, std::make_shared<Field>(earlyField));
  EXPECT_TRUE(history.FieldAt(late) == lateField);
  EXPECT_TRUE(history.FieldAt(early + 1) == truth.At(early + 1));

  // Taken for a solve that goes no further, the copy is swept on where it lies, unless
  // someone else still holds it; the history forgets the solve.
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "copy held elsewhere too" : "copy held by the history alone");
    SolveHistory once;
    auto solve = std::make_shared<FieldSolve>(first.Solve);
    solve->Layout = MakeOneBandLayout(solve->Mask, solve->Mode);
    once.Started(solve);
    auto copy = std::make_shared<Field>(earlyField);
    once.Copied(early, copy);
    if (!shared) copy.reset();
    EXPECT_TRUE(once.TakeFieldAt(early + 1) == truth.At(early + 1));
    EXPECT_FALSE(once.Solving());
    if (shared) {
      EXPECT_TRUE(*copy == earlyField);
    }
  }

  // A copy that came before its solve's start is no copy of it.
  const Told& refined = planned.told.solves[1];
  history.Started(std::make_shared<const FieldSolve>(refined.Solve));
  Truth again(refined.Solve);
  EXPECT_TRUE(history.FieldAt(late) == again.At(late));
}

}  // namespace
}  // namespace wb
