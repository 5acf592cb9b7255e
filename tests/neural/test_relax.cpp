// The field solver: one sweep's arithmetic, and the fast relaxer against the plain sweep,
// bit for bit, on every thread count.
#include <gtest/gtest.h>
#include <sched.h>

#include <random>
#include <tuple>
#include <utility>

#include "neural/field_relaxer.h"
#include "neural/neural_texts.h"
#include "platform/text/format.h"
#include "tests/neural/neural_probe.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

constexpr RelaxMode kAnalysis = RelaxMode::Analysis;
constexpr RelaxMode kRefine = RelaxMode::EngageRefinement;

// A 3 x 3 grid: one interior cell with its four neighbours.
std::uint32_t OneCell(std::uint32_t centre, std::uint32_t neighbour, std::uint32_t q,
                      RelaxMode mode, std::int32_t state = 1) {
  Grid<std::uint32_t> field;
  field.Allocate(3, 3);
  field.Fill(neighbour);
  field.At(1, 1) = centre;
  Grid<std::int32_t> mask;
  mask.Allocate(3, 3);
  mask.At(1, 1) = state;
  const SweepResult r = ReferenceSweep(field, SweepKinds(mask, mode), q, mode);
  EXPECT_EQ(r.Max, field.At(1, 1));
  EXPECT_EQ(r.Sum, field.At(1, 1));
  return field.At(1, 1);
}

TEST(FieldSweep, OverRelaxationOfOneCell) {
  // avg 100, correction 100: the analysis adds 50 + 25 + 12 + 6, the refinement 50.
  EXPECT_EQ(OneCell(0, 0, 400, kAnalysis), 193u);
  EXPECT_EQ(OneCell(0, 0, 400, kRefine), 150u);
  // Negative corrections truncate toward zero: -200 - 100 - 50 - 25 - 12.
  EXPECT_EQ(OneCell(1000, 800, 0, kAnalysis), 613u);
  EXPECT_EQ(OneCell(1000, 800, 0, kRefine), 700u);
  // A correction larger than the value leaves 0; one equal to it too.
  EXPECT_EQ(OneCell(1000, 0, 0, kAnalysis), 0u);
  EXPECT_EQ(OneCell(1000, 0, 0, kRefine), 0u);
  // Terms stop at the first zero: correction 3 gives 3 + 1.
  EXPECT_EQ(OneCell(0, 0, 12, kAnalysis), 4u);
  // Non-admissible cells become 0; engage cells of the refinement take the largest
  // neighbour, engage cells of the analysis relax.
  EXPECT_EQ(OneCell(5000, 7, 400, kAnalysis, 0), 0u);
  EXPECT_EQ(OneCell(5000, 7, 400, kRefine, 4), 7u);
  EXPECT_EQ(OneCell(0, 0, 400, kAnalysis, 4), 193u);
}

TEST(FieldSweep, NeighbourSumsDoNotWrapAt32Bits) {
  // Four neighbours of 0xF0000000 and q 4: the mean is 0xF0000001, not a wrapped value.
  EXPECT_EQ(OneCell(0xF0000000u, 0xF0000000u, 4, kRefine), 0xF0000001u);
}

TEST(FieldSweep, EngageCellBesideTheBorderTakesTheBorderZero) {
  Grid<std::uint32_t> field;
  field.Allocate(4, 3);
  field.At(2, 1) = 900;  // its right neighbour is on the border and 0
  Grid<std::int32_t> mask;
  mask.Allocate(4, 3);
  mask.At(1, 1) = 1;
  mask.At(2, 1) = 4;
  ReferenceSweep(field, SweepKinds(mask, kRefine), 0, kRefine);
  // (1, 1) relaxes first towards 900 / 4; (2, 1) then takes the largest of 0, 0, 0 and it.
  EXPECT_EQ(field.At(1, 1), 225u + 112u);
  EXPECT_EQ(field.At(2, 1), 337u);
}

TEST(FieldSweep, DivergingCellEndsTheSweepThere) {
  Grid<std::uint32_t> field;
  field.Allocate(5, 3);
  field.At(0, 1) = 0xFFFFFFF0u;
  field.At(3, 1) = 77;
  Grid<std::int32_t> mask;
  mask.Allocate(5, 3);
  mask.At(1, 1) = 4;
  mask.At(2, 1) = 1;
  mask.At(3, 1) = 1;
  const SweepResult r = ReferenceSweep(field, SweepKinds(mask, kRefine), 8, kRefine);
  EXPECT_TRUE(r.Overflow);
  EXPECT_EQ(r.Max, 0xFFFFFFF0u);
  EXPECT_EQ(r.Sum, 0u);  // the diverging cell is not summed
  EXPECT_EQ(field.At(1, 1), 0xFFFFFFF0u);
  EXPECT_EQ(field.At(2, 1), 0u);  // later cells keep their values
  EXPECT_EQ(field.At(3, 1), 77u);
}

// Blobs of admissible cells, engage cells inside them, random starting values.
struct RelaxCase {
  int nx, ny;
  RelaxMode mode;
  std::uint32_t q;
  std::uint32_t maxStart;  // starting values below this
  int sweeps;
};

void MakeCase(const RelaxCase& c, unsigned seed, Grid<std::uint32_t>& field,
              Grid<std::int32_t>& mask) {
  std::mt19937 random(seed);
  field.Allocate(c.nx, c.ny);
  mask.Allocate(c.nx, c.ny);
  for (int x = 1; x < c.nx - 1; ++x) {
    for (int y = 1; y < c.ny - 1; ++y) {
      const double fx = double(x) / c.nx - 0.5, fy = double(y) / c.ny - 0.5;
      const bool inside = fx * fx + fy * fy < 0.2 + 0.05 * std::sin(7.0 * x / c.nx);
      mask.At(x, y) = inside ? ((random() % 17 == 0) ? 4 : 1) : (random() % 29 == 0 ? 1 : 0);
    }
  }
  for (std::uint32_t& v : field.Cells()) v = c.maxStart ? random() % c.maxStart : 0;
}

// Sweeps both until either diverges or the case's sweeps are done; divergedAt gets the
// number of the sweep that diverged, or 0.
void ExpectSameAsReference(const RelaxCase& c, int threads, int* divergedAt = nullptr,
                           int lanes = 0, RelaxSplit split = RelaxSplit::Auto) {
  Grid<std::uint32_t> reference, fast;
  Grid<std::int32_t> mask;
  MakeCase(c, 1234u + c.nx, reference, mask);
  fast = reference;
  const auto kinds = SweepKinds(mask, c.mode);
  FieldRelaxer relaxer(fast, mask, c.mode, c.q, {threads, false, lanes, split});
  for (int s = 0; s < c.sweeps; ++s) {
    const SweepResult expected = ReferenceSweep(reference, kinds, c.q, c.mode);
    const SweepResult got = relaxer.Sweep();
    ASSERT_EQ(got, expected) << c.nx << "x" << c.ny << " mode " << static_cast<int>(c.mode)
                             << " threads " << threads << " lanes " << lanes << " split "
                             << static_cast<int>(split) << " sweep " << s;
    if (s % 7 == 0 || expected.Overflow) {
      relaxer.Publish();
      ASSERT_TRUE(fast == reference) << "field differs after sweep " << s;
    }
    if (expected.Overflow) {
      if (divergedAt != nullptr) *divergedAt = s + 1;
      return;
    }
  }
  if (divergedAt != nullptr) *divergedAt = 0;
  relaxer.Publish();
  EXPECT_TRUE(fast == reference);
}

TEST(FieldRelaxer, SameSweepsAsTheReferenceOnEveryThreadCount) {
  const std::vector<RelaxCase> cases = {
      {3, 3, kAnalysis, 400, 0, 5},
      {4, 9, kRefine, 1000, 5000, 20},
      {37, 23, kAnalysis, 212620, 0, 60},
      {37, 23, kRefine, 212620, 300000, 60},
      {203, 141, kAnalysis, 53152, 0, 40},  // several bands
      {203, 141, kRefine, 53152, 100000000, 40},
      {300, 70, kAnalysis, 1000000, 2000000000, 30},  // starting values beyond the 32-bit lanes
  };
  for (const RelaxCase& c : cases) {
    for (int threads : {1, 2, 3, 4}) {
      ExpectSameAsReference(c, threads, nullptr, 0, RelaxSplit::Bands);
      ExpectSameAsReference(c, threads, nullptr, 0, RelaxSplit::Sweeps);
    }
    // The eight-lane kernel where the processor has a wider one.
    ExpectSameAsReference(c, 1, nullptr, 8);
    ExpectSameAsReference(c, 3, nullptr, 8, RelaxSplit::Sweeps);
  }
}

// Pipelined bands read their neighbours' edge columns while these run a sweep ahead or
// behind: every field and result must be the plain one's whichever thread gets ahead, also
// on grids whose values cross the 32-bit lanes' limit in the middle of a sweep (a ghost
// column beyond it must be noticed on the very diagonal) and when the caller publishes
// between sweeps.
TEST(FieldRelaxer, PipelinedBandsHandOverEveryRow) {
  const std::vector<RelaxCase> cases = {
      {256, 150, kAnalysis, 212620, 0, 200},  // the planner's usual layer
      {256, 150, kRefine, 212620, 300000, 120},
      {90, 400, kAnalysis, 53152, 0, 80},                  // tall: long diagonals
      {150, 150, kAnalysis, 100000000u, 1000000000u, 40},  // around the lanes' limit
      {150, 150, kRefine, 3000000u, 1050000000u, 40},
  };
  for (const RelaxCase& c : cases) {
    for (int threads : {2, 5, 8}) {
      ExpectSameAsReference(c, threads, nullptr, 0, RelaxSplit::Sweeps);
    }
  }
}

// The right band's first column jumps past the 32-bit lanes' limit within one sweep (its
// engage cells take a huge neighbour) while the left band's own values stay small: the
// left band must see it in its ghost and sum those cells in 64 bits.
TEST(FieldRelaxer, PipelinedBandSeesAHugeGhostColumn) {
  Grid<std::uint32_t> reference, fast;
  Grid<std::int32_t> mask;
  reference.Allocate(300, 150);
  mask.Allocate(300, 150);
  for (int x = 1; x < 299; ++x) {
    for (int y = 1; y < 149; ++y) {
      mask.At(x, y) = x == 100 || x == 101 ? 4 : 1;
      if (x == 101) reference.At(x, y) = 4270000000u;  // just below the divergence limit
    }
  }
  fast = reference;
  const auto kinds = SweepKinds(mask, kRefine);
  // Three bands: the second starts at column 100.
  FieldRelaxer relaxer(fast, mask, kRefine, 30000000, {3, false, 0, RelaxSplit::Sweeps});
  for (int s = 0; s < 6; ++s) {
    const SweepResult expected = ReferenceSweep(reference, kinds, 30000000, kRefine);
    ASSERT_FALSE(expected.Overflow);
    ASSERT_EQ(relaxer.Sweep(), expected) << "sweep " << s;
  }
  relaxer.Publish();
  EXPECT_TRUE(fast == reference);
}

// Chosen automatically, pipelined bands and one band take turns: every change of hands
// (the field published from one and taken up by the other) keeps the plain sweep's
// values, also up to a diverging sweep.
TEST(FieldRelaxer, TurnsBetweenPipelinedAndOneBandKeepTheValues) {
  for (int perTurn : {1, 3, 7}) {
    for (const RelaxCase& c : {RelaxCase{256, 150, kAnalysis, 212620, 0, 60},
                               RelaxCase{256, 150, kRefine, 212620, 300000, 60},
                               RelaxCase{300, 150, kAnalysis, 10000000u, 0, 100}}) {
      Grid<std::uint32_t> reference, fast;
      Grid<std::int32_t> mask;
      MakeCase(c, 99u, reference, mask);
      fast = reference;
      const auto kinds = SweepKinds(mask, c.mode);
      RelaxOptions options{3, false};
      options.SweepsPerTurn = perTurn;
      FieldRelaxer relaxer(fast, mask, c.mode, c.q, options);
      ASSERT_EQ(relaxer.Threads(), 3);
      for (int s = 0; s < c.sweeps; ++s) {
        const SweepResult expected = ReferenceSweep(reference, kinds, c.q, c.mode);
        ASSERT_EQ(relaxer.Sweep(), expected) << perTurn << " sweep " << s;
        if (s % 5 == 0 || expected.Overflow) {
          relaxer.Publish();
          ASSERT_TRUE(fast == reference) << perTurn << " sweep " << s;
        }
        if (expected.Overflow) break;
      }
      relaxer.Publish();
      EXPECT_TRUE(fast == reference) << perTurn;
    }
  }
}

// The 32-bit lanes check their largest value only when a bound on the sweep's values (a
// cell comes out below twice the largest value it reads plus q / 2) could pass their
// limit. Fields of one value with holes grow by nearly that much from diagonal to diagonal:
// starting values on either side of the fractions of the limit where one, two or three
// diagonals may pass unchecked must still give the plain sweep's values.
TEST(FieldRelaxer, LanesCheckedBeforeGrowingValuesPassTheirLimit) {
  constexpr std::uint32_t kQ = 3000000;
  constexpr double kLimit = (4294967295.0 - kQ) / 4;
  for (const RelaxMode mode : {kAnalysis, kRefine}) {
    for (const double fraction : {0.12, 0.13, 0.24, 0.26, 0.49, 0.51, 0.99}) {
      for (const auto& [threads, split] :
           {std::pair{1, RelaxSplit::Bands}, {3, RelaxSplit::Sweeps}}) {
        Grid<std::uint32_t> reference, fast;
        Grid<std::int32_t> mask;
        MakeCase({180, 140, mode, kQ, 1, 1}, 7u, reference, mask);
        std::mt19937 random(11);
        const auto value = static_cast<std::uint32_t>(fraction * kLimit);
        for (std::uint32_t& v : reference.Cells()) v = random() % 4 == 0 ? 0 : value;
        fast = reference;
        const auto kinds = SweepKinds(mask, mode);
        FieldRelaxer relaxer(fast, mask, mode, kQ, {threads, false, 0, split});
        for (int s = 0; s < 4; ++s) {
          const SweepResult expected = ReferenceSweep(reference, kinds, kQ, mode);
          ASSERT_EQ(relaxer.Sweep(), expected)
              << static_cast<int>(mode) << " " << fraction << " " << threads << " sweep " << s;
          if (expected.Overflow) break;
        }
        relaxer.Publish();
        EXPECT_TRUE(fast == reference) << static_cast<int>(mode) << " " << fraction;
      }
    }
  }
}

TEST(FieldRelaxer, DivergenceStopsAtTheSameCellAfterManySweeps) {
  // A large source drives the field past the 32-bit lanes and then past the divergence
  // limit in sweep 29 (analysis) and 204 (refinement); the relaxer replays from its
  // checkpoint and stops where the plain sweep stops.
  for (const auto& [threads, lanes, split] : {std::tuple{1, 0, RelaxSplit::Bands},
                                              {3, 0, RelaxSplit::Bands},
                                              {1, 8, RelaxSplit::Bands},
                                              {3, 0, RelaxSplit::Sweeps},
                                              {4, 8, RelaxSplit::Sweeps}}) {
    int divergedAt = -1;
    const int s = static_cast<int>(split);
    ExpectSameAsReference({300, 150, kAnalysis, 10000000u, 0, 3000}, threads, &divergedAt, lanes,
                          split);
    EXPECT_EQ(divergedAt, 29) << threads << " " << lanes << " " << s;
    ExpectSameAsReference({280, 140, kRefine, 14000000u, 0, 3000}, threads, &divergedAt, lanes,
                          split);
    EXPECT_EQ(divergedAt, 204) << threads << " " << lanes << " " << s;
  }
}

// A relaxer on a band laid out ahead keeps no copy of its own: the field it was given stands
// for its checkpoint until it publishes. Its sweeps must be the plain ones whether it
// publishes often, rarely or never before a sweep diverges, and the layout, handed back
// with the last sweep's cells in it, must serve a second relaxer as well as the first.
TEST(FieldRelaxer, BandLaidOutAheadSweepsAsTheReference) {
  struct Case {
    RelaxCase c;
    int publishEvery;  // 0: only at the end
    int divergedAt;    // 0: does not diverge
  };
  const std::vector<Case> cases = {
      {{3, 3, kAnalysis, 400, 0, 5}, 1, 0},
      {{37, 23, kRefine, 212620, 300000, 60}, 7, 0},
      {{300, 70, kAnalysis, 1000000, 2000000000, 30}, 0, 0},
      {{300, 150, kAnalysis, 10000000u, 0, 3000}, 0, 29},
      {{300, 150, kAnalysis, 10000000u, 0, 3000}, 5, 29},
      {{300, 150, kAnalysis, 10000000u, 0, 3000}, 28, 29},
      {{280, 140, kRefine, 14000000u, 0, 3000}, 0, 204},
      {{280, 140, kRefine, 14000000u, 0, 3000}, 30, 204},
      {{280, 140, kRefine, 14000000u, 0, 3000}, 203, 204},
  };
  for (const Case& t : cases) {
    const RelaxCase& c = t.c;
    Grid<std::uint32_t> start;
    Grid<std::int32_t> mask;
    MakeCase(c, 1234u + c.nx, start, mask);
    const auto kinds = SweepKinds(mask, c.mode);
    const auto layout = MakeOneBandLayout(mask, c.mode);
    for (int use = 0; use < 2; ++use) {
      SCOPED_TRACE(testing::Message()
                   << c.nx << "x" << c.ny << " publish every " << t.publishEvery << " use " << use);
      Grid<std::uint32_t> reference = start, fast = start;
      FieldRelaxer relaxer(fast, mask, c.mode, c.q, *layout);
      int diverged = 0;
      for (int s = 0; s < c.sweeps && diverged == 0; ++s) {
        const SweepResult expected = ReferenceSweep(reference, kinds, c.q, c.mode);
        ASSERT_EQ(relaxer.Sweep(), expected) << "sweep " << s;
        if (expected.Overflow) diverged = s + 1;
        if (t.publishEvery > 0 && (s + 1) % t.publishEvery == 0) {
          relaxer.Publish();
          ASSERT_TRUE(fast == reference) << "field differs after sweep " << s;
        }
      }
      relaxer.Publish();
      EXPECT_TRUE(fast == reference);
      EXPECT_EQ(diverged, t.divergedAt);
    }
  }
}

// Bands that run on through the sweeps need neither wide nor tall grids, only bands of
// some width and grids that are not small.
TEST(FieldRelaxer, ThreadsFitTheGrid) {
  constexpr auto kBands = RelaxSplit::Bands;
  Grid<std::uint32_t> field;
  Grid<std::int32_t> mask;
  MakeCase({200, 300, kAnalysis, 1000, 0, 1}, 1, field, mask);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false, 0, kBands}).Threads(), 1);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false}).Threads(), 4);  // 49 wide
  MakeCase({600, 100, kAnalysis, 1000, 0, 1}, 1, field, mask);                     // few rows
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false, 0, kBands}).Threads(), 1);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {3, false}).Threads(), 3);
  MakeCase({600, 200, kAnalysis, 1000, 0, 1}, 1, field, mask);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false, 0, kBands}).Threads(), 4);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false}).Threads(), 8);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {2, false}).Threads(), 2);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, true}).Threads(), 1);
  MakeCase({100, 100, kAnalysis, 1000, 0, 1}, 1, field, mask);  // small
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {8, false}).Threads(), 1);
}

// Chosen automatically, bands never outnumber the cores the process may run on: bands that
// share a core spin waiting for each other.
TEST(FieldRelaxer, AutomaticBandsFitTheUsableCores) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int cores = CPU_COUNT(&saved);
  Grid<std::uint32_t> field;
  Grid<std::int32_t> mask;
  MakeCase({300, 300, kAnalysis, 1000, 0, 1}, 1, field, mask);
  // Narrow: its sweeps shared.
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {0, false}).Threads(), std::min(cores, 4));
  MakeCase({1100, 300, kAnalysis, 1000, 0, 1}, 1, field, mask);
  EXPECT_EQ(FieldRelaxer(field, mask, kAnalysis, 1000, {0, false}).Threads(), std::min(cores, 4));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = FieldRelaxer(field, mask, kAnalysis, 1000, {0, false}).Threads();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

// A planner whose layer 1 is a small hand-made grid.
class SmallLayer : public ::testing::Test {
 protected:
  struct Observer : test::RecordingObserver {
    void ProgressEnabled(bool enabled) override {
      RecordingObserver::ProgressEnabled(enabled);
      enables += enabled;
    }
    int enables = 0;
  };

  SmallLayer() : planner_(test::RectangleInput(100, 60), analysis_, observer_) {
    EXPECT_EQ(NeuralPlannerProbe::Setup(planner_), 1);
  }
  // rows from the top (y = ny - 1) down, x to the right.
  void Layer(std::uint32_t q, const std::vector<std::vector<std::int32_t>>& rows) {
    const int ny = static_cast<int>(rows.size()), nx = static_cast<int>(rows[0].size());
    NeuralDerived& d = NeuralPlannerProbe::Derived(planner_);
    d.Nx1 = nx;
    d.Ny1 = ny;
    d.n = std::min(nx, ny);
    d.Q = static_cast<std::int32_t>(q);
    Field().Allocate(nx, ny);
    Mask().Allocate(nx, ny);
    for (int row = 0; row < ny; ++row) {
      for (int x = 0; x < nx; ++x) Mask().At(x, ny - 1 - row) = rows[row][x];
    }
  }
  Grid<std::uint32_t>& Field() { return NeuralPlannerProbe::Field1(planner_); }
  Grid<std::int32_t>& Mask() { return NeuralPlannerProbe::Mask1(planner_); }
  const RelaxStats& Relax(RelaxMode mode) {
    NeuralPlannerProbe::RelaxLayer(planner_, mode);
    return planner_.Relax(mode);
  }

  NeuralAnalysis analysis_;
  Observer observer_;
  NeuralPlanner planner_;
};

TEST_F(SmallLayer, NoAdmissibleCellEndsAfterOneSweepWithoutProgress) {
  Layer(400, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  Field().At(1, 1) = 77;
  const RelaxStats& stats = Relax(kAnalysis);
  EXPECT_EQ(stats.Sweeps, 1);
  EXPECT_EQ(Field().At(1, 1), 0u);
  EXPECT_EQ(observer_.enables, 0);
  EXPECT_FALSE(observer_.ProgressOn);
}

TEST_F(SmallLayer, FieldAtItsFixedPointEndsAfterTwoSweeps) {
  Layer(400, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  Field().At(1, 1) = 100;  // (400 + 0) / 4: no correction
  const RelaxStats& stats = Relax(kAnalysis);
  EXPECT_EQ(stats.Sweeps, 2);
  EXPECT_EQ(stats.Max, 100u);
  EXPECT_FALSE(stats.Capped);
  EXPECT_EQ(observer_.enables, 1);
  EXPECT_FALSE(observer_.ProgressOn);  // disabled again at the end
  EXPECT_TRUE(observer_.LogLines.empty());
}

TEST_F(SmallLayer, RunawayFieldEndsAtTheSweepCapWithALogLine) {
  // Engage cells that only see each other and two relaxing cells: every sweep raises the
  // field by a little, far below the divergence limit.
  Layer(224, {{0, 0, 0, 0, 0},  //
              {0, 0, 4, 4, 0},
              {0, 4, 1, 4, 0},
              {0, 4, 4, 1, 0},
              {0, 0, 0, 0, 0}});
  const RelaxStats& stats = Relax(kRefine);
  EXPECT_EQ(stats.Sweeps, 10000);
  EXPECT_TRUE(stats.Capped);
  EXPECT_FALSE(stats.Overflow);
  ASSERT_EQ(observer_.LogLines.size(), 1u);
  EXPECT_EQ(observer_.LogLines[0], text::Format(neural_text::kSweepCapLog, 10000));
}

TEST_F(SmallLayer, DivergingCellEndsTheRelaxationSilently) {
  Layer(8, {{0, 0, 0}, {0, 4, 0}, {0, 0, 0}});
  Field().At(0, 1) = 0xFFFFFFF0u;  // a border value beyond the limit
  const RelaxStats& stats = Relax(kRefine);
  EXPECT_EQ(stats.Sweeps, 1);
  EXPECT_TRUE(stats.Overflow);
  EXPECT_EQ(Field().At(1, 1), 0xFFFFFFF0u);
  EXPECT_TRUE(observer_.Errors.empty());
  EXPECT_TRUE(observer_.LogLines.empty());
}

}  // namespace
}  // namespace wb
