// The three neural strategies end to end on four pockets, judged only by the motions they
// write: line moves at the two feeds, levels, no gouge, full coverage of what the tool can
// reach, the radial step, and repeatability with and without display or a reused analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using test::AddPolygon;
using test::Point;
using test::RecordingObserver;

// Each loop is passed to AddPolygon in turn, so every loop after the first becomes an island cut
// out of the floor.
struct Pocket {
  std::string name;
  std::vector<std::vector<Point>> loops;  // the first is the outer contour
};

// The circle is a 72-gon of radius 40 with vertices every 5°; the L has six vertices, and the
// island pocket is a 120 x 80 rectangle around a 30 x 30 hole.
std::vector<Pocket> Pockets() {
  std::vector<Point> circle;
  for (int i = 0; i < 72; ++i) {
    const double a = 2 * std::numbers::pi * i / 72;
    circle.push_back({40 * std::cos(a), 40 * std::sin(a)});
  }
  return {
      {"rectangle", {test::Rectangle(0, 0, 100, 60)}},
      {"circle", {circle}},
      {"L", {{{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}}}},
      {"island", {test::Rectangle(0, 0, 120, 80), test::Rectangle(45, 25, 75, 55)}},
  };
}

// The feeds are given per minute; the motion records carry them per second, so the checks below
// expect 600 / 60 = 10 and 12000 / 60 = 200.
NeuralInput InputOf(const Pocket& pocket, std::int32_t code) {
  NeuralInput input = test::BaseInput(code);
  input.Pocket.TableFeed = 600;
  input.Pocket.Rapid = 12000;
  for (const auto& loop : pocket.loops) AddPolygon(input, loop);
  return input;
}

struct PlannerRun {
  int result = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<TMotionRecord> moves;
  std::vector<std::string> errors, log;
};

// The analysis is taken by reference so a caller can pass the same one into several runs and
// compare the bytes written with those of fresh runs.
PlannerRun Generate(const NeuralInput& input, NeuralAnalysis& analysis) {
  TPocketData pocket = input.Pocket;
  auto op = NewOperation(&pocket, 6);
  op->Code = input.Code;
  RecordingObserver observer;
  NeuralPlanner planner(input, analysis, observer);
  PlannerRun run;
  run.result = StageResultCode(planner.Generate(*op));
  // The plain copy is kept both as raw bytes, for the byte-for-byte comparison, and decoded into
  // motion heads for the geometric checks.
  run.bytes = op->MotionStream->PlainCopy();
  MotionReader reader(run.bytes);
  MotionMove move;
  while (reader.Next(move)) run.moves.push_back(move.Head);
  run.errors = observer.Errors;
  run.log = observer.LogLines;
  return run;
}

// The point is projected onto the segment and the parameter clamped to [0, 1]; a zero-length
// segment gives t = 0, the distance to a. Example: p (1, 1), a (0, 0), b (2, 0) gives t = 0.5 and
// distance 1.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The pocket's geometry: clearance of a point from the contour, inside by even-odd.
struct Geometry {
  std::vector<ContourSegment> segments;
  // Island segments count as walls too; with no segments the result stays 1e300.
  double Clearance(double x, double y) const {
    double best = 1e300;
    for (const ContourSegment& s : segments) {
      best = std::min(best, SegmentDistance(x, y, s.X1, s.Y1, s.X2, s.Y2));
    }
    return best;
  }
  // Each edge crossed by a ray to the right flips the flag, so points inside an island come out
  // outside; the straddle test skips horizontal edges, which keeps Y2 - Y1 off zero.
  bool Inside(double x, double y) const {
    bool in = false;
    for (const ContourSegment& s : segments) {
      if ((s.Y1 > y) != (s.Y2 > y) && x < s.X1 + (y - s.Y1) * (s.X2 - s.X1) / (s.Y2 - s.Y1)) {
        in = !in;
      }
    }
    return in;
  }
};

// Sample points of the floor's box, h apart, with a flag per point.
struct Samples {
  double x0, y0, h;
  int nx, ny;
  std::vector<std::uint8_t> flag;
  // Points are stored with i outer: index i * ny + j.
  std::uint8_t& At(int i, int j) { return flag[std::size_t(i) * ny + j]; }
  double X(int i) const { return x0 + i * h; }
  double Y(int j) const { return y0 + j * h; }
  // Flags every point within `radius` of the segment.
  void Stamp(double ax, double ay, double bx, double by, double radius) {
    // Only points in the segment's box widened by the radius and clamped to the grid are tested.
    const int i0 = std::max(0, int(std::floor((std::min(ax, bx) - radius - x0) / h)));
    const int i1 = std::min(nx - 1, int(std::ceil((std::max(ax, bx) + radius - x0) / h)));
    const int j0 = std::max(0, int(std::floor((std::min(ay, by) - radius - y0) / h)));
    const int j1 = std::min(ny - 1, int(std::ceil((std::max(ay, by) + radius - y0) / h)));
    for (int i = i0; i <= i1; ++i) {
      for (int j = j0; j <= j1; ++j) {
        if (SegmentDistance(X(i), Y(j), ax, ay, bx, by) <= radius) At(i, j) = 1;
      }
    }
  }
};

// The grid spans the bounds of all segments, with the end included: a 100 mm side at h 0.5 gives
// 201 points.
Samples Box(const Geometry& g, double h) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const ContourSegment& s : g.segments) {
    x0 = std::min({x0, s.X1, s.X2});
    y0 = std::min({y0, s.Y1, s.Y2});
    x1 = std::max({x1, s.X1, s.X2});
    y1 = std::max({y1, s.Y1, s.Y2});
  }
  Samples s{x0, y0, h, int((x1 - x0) / h) + 1, int((y1 - y0) / h) + 1, {}};
  s.flag.assign(std::size_t(s.nx) * s.ny, 0);
  return s;
}

class NeuralPaths : public ::testing::TestWithParam<std::int32_t> {};

// Each strategy code runs over all four pockets; SCOPED_TRACE names the pocket in any failure.
TEST_P(NeuralPaths, MotionsKeepTheirLevelsWallsCoverageAndStep) {
  const std::int32_t code = GetParam();
  for (const Pocket& pocket : Pockets()) {
    SCOPED_TRACE(pocket.name + " code " + std::to_string(code));
    const NeuralInput input = InputOf(pocket, code);
    NeuralDerived d;
    std::string error;
    ASSERT_TRUE(DeriveNeuralValues(input, d, error)) << error;
    NeuralAnalysis analysis;
    const PlannerRun run = Generate(input, analysis);
    ASSERT_EQ(run.result, 1) << (run.errors.empty() ? "" : run.errors[0]);
    ASSERT_GE(run.moves.size(), 10u);
    // A log line starting with "*** " fails the case; rfind with position 0 only tests for that
    // prefix.
    for (const std::string& line : run.log) EXPECT_NE(line.rfind("*** ", 0), 0u) << line;

    // The floor lies at -20 and the first and last moves at the top, 20 + 3 above it, at 3.
    const double zFloor = -20, top = zFloor + 20 + 3, tol = 1e-3;
    const float table = 600 / 60.0f, rapid = 12000 / 60.0f;
    EXPECT_NEAR(run.moves.front().Z, top, tol);
    EXPECT_NEAR(run.moves.back().Z, top, tol);
    // A level is a whole number of hLevel steps above the floor, below levels; with hLevel 5, z =
    // -10 gives j = 2.
    auto onLevel = [&](double z) {
      const double j = (z - zFloor) / d.hLevel;
      return std::abs(j - std::round(j)) * d.hLevel < tol && std::round(j) < d.levels;
    };
    Geometry g{input.Contour};
    // The walls may come up to two layer-2 cells nearer than the tool radius.
    const double keep = d.R - 2 / d.s2;
    Samples bottom = Box(g, 0.5);
    std::size_t bottomMoves = 0;
    for (std::size_t i = 0; i < run.moves.size(); ++i) {
      const TMotionRecord& m = run.moves[i];
      ASSERT_EQ(m.Kind, kLineMotion);
      ASSERT_TRUE(m.Feed == table || m.Feed == rapid) << m.Feed;
      ASSERT_GE(m.Z, zFloor - tol);
      if (i == 0) continue;
      const TMotionRecord& p = run.moves[i - 1];
      const bool flat = std::abs(m.Z - p.Z) < tol;
      if (flat && m.Feed == table) {
        ASSERT_TRUE(onLevel(m.Z)) << i << " z " << m.Z;
      }
      // Every move inside the material keeps the tool off the walls.
      if (std::max(m.Z, p.Z) < zFloor + 20 - tol) {
        // Each move below the top of the material is sampled every 0.1 mm, at least once, both
        // ends included.
        const double len = std::hypot(m.X - p.X, m.Y - p.Y);
        const int steps = std::max(1, int(std::ceil(len / 0.1)));
        for (int k = 0; k <= steps; ++k) {
          const double x = p.X + (m.X - p.X) * k / steps, y = p.Y + (m.Y - p.Y) * k / steps;
          ASSERT_TRUE(g.Inside(x, y)) << i << " at " << x << ", " << y;
          ASSERT_GE(g.Clearance(x, y), keep) << i << " at " << x << ", " << y;
        }
      }
      // Flat cutting moves on the floor sweep a disc of radius R, marking the floor the tool has
      // cut.
      if (flat && std::abs(m.Z - zFloor) < tol && m.Feed == table) {
        bottom.Stamp(p.X, p.Y, m.X, m.Y, d.R);
        ++bottomMoves;
      }
    }
    ASSERT_GT(bottomMoves, 0u);

    // Reachable floor: within R of a centre at least R + 2/s2 clear of the walls; every
    // such centre lies within Ae + 2/s2 of the cutting path at the bottom level.
    Samples reach = Box(g, 0.5), step = Box(g, 0.5);
    // The band of Ae plus two layer-2 cells around each cutting move on the floor marks where a
    // tool centre may lie.
    for (std::size_t i = 1; i < run.moves.size(); ++i) {
      const TMotionRecord &m = run.moves[i], &p = run.moves[i - 1];
      if (std::abs(m.Z - zFloor) < tol && std::abs(p.Z - zFloor) < tol && m.Feed == table) {
        step.Stamp(p.X, p.Y, m.X, m.Y, d.Ae + 2 / d.s2);
      }
    }
    // Each centre point clear enough of the walls stamps its reachable disc; one outside the step
    // band counts as too far from the path.
    int farCentres = 0;
    for (int i = 0; i < reach.nx; ++i) {
      for (int j = 0; j < reach.ny; ++j) {
        const double x = reach.X(i), y = reach.Y(j);
        if (!g.Inside(x, y) || g.Clearance(x, y) < d.R + 2 / d.s2) continue;
        reach.Stamp(x, y, x, y, d.R);
        if (!step.At(i, j)) ++farCentres;
      }
    }
    int uncovered = 0;
    for (std::size_t k = 0; k < reach.flag.size(); ++k)
      uncovered += reach.flag[k] && !bottom.flag[k];
    // Each sample stands for 0.5 x 0.5 = 0.25 mm² of floor.
    EXPECT_EQ(uncovered * 0.25, 0.0) << "mm² of reachable floor left uncut";
    EXPECT_EQ(farCentres, 0) << "tool centres farther than Ae from the path";
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, NeuralPaths, ::testing::Values(-1, -2, -3));

TEST(NeuralPaths, DisplayAndReuseDoNotChangeTheMotions) {
  // Index 2 is the L pocket.
  const Pocket pocket = Pockets()[2];
  std::vector<std::vector<std::uint8_t>> fresh;
  for (std::int32_t code : {-1, -2, -3}) {
    NeuralAnalysis analysis;
    fresh.push_back(Generate(InputOf(pocket, code), analysis).bytes);
    ASSERT_FALSE(fresh.back().empty());
  }
  NeuralAnalysis shared;
  for (std::int32_t code : {-1, -2, -3}) {
    NeuralInput input = InputOf(pocket, code);
    input.VariableStepSpiralNext = true;
    input.Switches.ShowNetworkRun = true;
    input.Switches.ShowSpiral = true;
    input.Switches.ShowConnecting = true;
    input.Switches.ShowWaveExpansion = true;
    input.Switches.ShowExtremumLine = true;
    // -code - 1 maps codes -1, -2, -3 to fresh runs 0, 1, 2, so each run with all display switches
    // and the shared analysis must write the same bytes as its fresh one.
    EXPECT_EQ(Generate(input, shared).bytes, fresh[static_cast<std::size_t>(-code - 1)]) << code;
  }
}

}  // namespace
}  // namespace wb
