// The end of the neural path on hand-made cells: the retract cell, staircase thinning,
// cutting flags against the coverage, merging into runs, and the motions of the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "neural/path_assembly.h"

namespace wb {
namespace {

Grid<std::int32_t> Filled(int nx, int ny, std::int32_t value, int x0, int y0, int x1, int y1) {
  Grid<std::int32_t> g;
  g.Allocate(nx, ny);
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) g.At(x, y) = value;
  }
  return g;
}

// The labelling as written: whole-grid sweeps until one changes nothing.
Grid<std::int32_t> ReferenceLabels(Grid<std::int32_t> s, int w) {
  for (std::int32_t& v : s.Cells()) v = (v & 3) == 3 ? 1 : 0;
  for (int k = 1; k < w; ++k) {
    bool changed = false;
    for (int x = 1; x < s.Nx() - 1; ++x) {
      for (int y = 1; y < s.Ny() - 1; ++y) {
        if (s.At(x + 1, y) >= k && s.At(x, y + 1) >= k && s.At(x - 1, y) >= k &&
            s.At(x, y - 1) >= k && s.At(x, y) != k + 1) {
          s.At(x, y) = k + 1;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  return s;
}

TEST(FindRetractCell, DeepestCellNearestToTheLastCuttingCell) {
  // Cut square 2..17 (admissible and swept); its corner is the last cutting cell.
  Grid<std::int32_t> state = Filled(20, 20, 3, 2, 2, 17, 17);
  EXPECT_EQ(FindRetractCell(state, {2, 2}, 3), (CellXY{4, 4}));
  EXPECT_EQ(state.At(3, 3), 2);
  EXPECT_EQ(state.At(2, 9), 1);
  EXPECT_EQ(state.At(0, 0), 0);
}

TEST(FindRetractCell, SweptAdmissibleCellsCountAndAnEmptyWindowKeepsTheLastCell) {
  // Swept but not admissible (2), admissible but not swept (1): neither is cut.
  for (std::int32_t value : {1, 2, 4, 6}) {
    Grid<std::int32_t> state = Filled(20, 20, value, 2, 2, 17, 17);
    EXPECT_EQ(FindRetractCell(state, {9, 9}, 3), (CellXY{9, 9})) << value;
    for (std::int32_t v : state.Cells()) ASSERT_EQ(v, 0);
  }
  // A lone inadmissible cell inside the cut area is labelled 2 by the first sweep.
  Grid<std::int32_t> state = Filled(20, 20, 7, 2, 2, 17, 17);
  state.At(9, 9) = 0;
  FindRetractCell(state, {9, 9}, 2);
  EXPECT_EQ(state.At(9, 9), 2);
}

TEST(FindRetractCell, WindowLabelsMatchWholeGridSweeps) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int nx = 30 + round % 7, ny = 25 + round % 5, w = 2 + round % 6;
    Grid<std::int32_t> state;
    state.Allocate(nx, ny);
    for (int x = 1; x < nx - 1; ++x) {
      for (int y = 1; y < ny - 1; ++y) state.At(x, y) = (random() % 9 == 0) ? 1 : 3;
    }
    const CellXY last{int(random() % nx), int(random() % ny)};
    const Grid<std::int32_t> reference = ReferenceLabels(state, w);
    const CellXY found = FindRetractCell(state, last, w);
    CellXY expected = last;
    long long best = -1;
    for (int d = w; d >= 1 && best < 0; --d) {
      for (int x = std::max(1, last.X - w); x <= std::min(nx - 2, last.X + w); ++x) {
        for (int y = std::max(1, last.Y - w); y <= std::min(ny - 2, last.Y + w); ++y) {
          const long long sq =
              1LL * (x - last.X) * (x - last.X) + 1LL * (y - last.Y) * (y - last.Y);
          if (reference.At(x, y) == d && (best < 0 || sq < best)) {
            best = sq;
            expected = {x, y};
          }
        }
      }
    }
    EXPECT_EQ(found, expected) << round;
  }
}

TEST(ThinStaircases, DropsCornersOfARepeatedDiagonalOnly) {
  struct Case {
    std::vector<CellXY> in, out;
  };
  const std::vector<Case> cases = {
      // A staircase becomes its diagonal; the cell after a dropped corner stays.
      {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}}, {{0, 0}, {1, 1}, {2, 2}, {3, 2}}},
      // One corner whose diagonal does not recur stays.
      {{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      // Straight and short lists stay.
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<CellXY> cells = c.in;
    PathAssembly::ThinStaircases(cells);
    EXPECT_EQ(cells, c.out);
  }
}

class AssemblyTest : public ::testing::Test {
 protected:
  AssemblyTest() { coverage.Allocate(40, 20); }
  // Cells along a row, inclusive, in the direction given.
  static std::vector<CellXY> Row(int x0, int x1, int y) {
    std::vector<CellXY> cells;
    for (int x = x0;; x += x1 >= x0 ? 1 : -1) {
      cells.push_back({x, y});
      if (x == x1) break;
    }
    return cells;
  }
  Grid<std::int32_t> coverage;
  // Scale 2 cells per mm, cell 0 at -1 mm.
  PathAssembly assembly{coverage, 2.9, 2.5, 2, 2, 0};
  std::vector<TPathPoint> out;
};

TEST_F(AssemblyTest, StraightRunOfOneFlagIsItsLastCell) {
  std::vector<CellXY> cells = Row(5, 30, 10);
  cells.insert(cells.begin() + 3, cells[3]);  // a repeat counts once
  assembly.AssemblePart(cells, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].X, 14);
  EXPECT_DOUBLE_EQ(out[0].Y, 5);
  EXPECT_EQ(out[0].Cutting, 1);
  // Back over the same cells: all covered, one rapid run.
  out.clear();
  assembly.AssemblePart(Row(30, 5, 10), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].X, 1.5);
  EXPECT_EQ(out[0].Cutting, 0);
}

TEST_F(AssemblyTest, FlagChangeEndsTheRunWithItsOldFlag) {
  for (int x = 1; x <= 15; ++x) {
    for (int y = 1; y <= 18; ++y) coverage.At(x, y) = 1;
  }
  assembly.AssemblePart(Row(5, 30, 10), out);
  // The margin disc (2.5 cells) first meets uncovered column 16 from cell 14.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0].X, (14 - 2) / 2.0);
  EXPECT_EQ(out[0].Cutting, 0);
  EXPECT_DOUBLE_EQ(out[1].X, (30 - 2) / 2.0);
  EXPECT_EQ(out[1].Cutting, 1);
}

TEST_F(AssemblyTest, BendsSplitRunsAndSmallPartsStayWhole) {
  std::vector<CellXY> cells = Row(5, 20, 5);
  for (int y = 6; y <= 15; ++y) cells.push_back({20, y});
  assembly.AssemblePart(cells, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0].X, 9);  // the corner cell (20, 5)
  EXPECT_DOUBLE_EQ(out[0].Y, 2.5);
  EXPECT_DOUBLE_EQ(out[1].Y, 7.5);

  out.clear();
  const std::vector<CellXY> one = {{7, 7}};
  assembly.AssemblePart(one, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].X, 2.5);
  out.clear();
  assembly.AssemblePart({}, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(AssemblyTest, ForcedCellsCutAndStampTheToolDiscInsideTheInterior) {
  EXPECT_EQ(assembly.CheckCuttingAndStamp(1, 1, true), 1);
  EXPECT_EQ(coverage.At(0, 0), 0);  // the border ring is never stamped
  EXPECT_EQ(coverage.At(1, 1), 1);
  EXPECT_EQ(coverage.At(3, 3), 1);  // 2² + 2² < 2.9²
  EXPECT_EQ(coverage.At(4, 1), 0);
}

// The check as written: the whole margin disc looked at, the whole tool disc stamped.
int PlainCheck(Grid<std::int32_t>& g, int x, int y, bool forced, double R2, double Rw2) {
  auto inDisc = [](int dx, int dy, double r) { return dx * dx + dy * dy < r * r + 1e-12; };
  int result = forced ? 1 : 0;
  const int m = int(std::ceil(Rw2));
  for (int i = -m; i <= m && !forced && result == 0; ++i) {
    for (int j = -m; j <= m; ++j) {
      const int cx = x + i, cy = y + j;
      if (cx < 1 || cy < 1 || cx > g.Nx() - 2 || cy > g.Ny() - 2 || !inDisc(i, j, Rw2)) continue;
      if (g.At(cx, cy) == 0) result = 1;
    }
  }
  const int t = int(std::ceil(R2));
  for (int i = -t; i <= t; ++i) {
    for (int j = -t; j <= t; ++j) {
      const int cx = x + i, cy = y + j;
      if (cx < 1 || cy < 1 || cx > g.Nx() - 2 || cy > g.Ny() - 2 || !inDisc(i, j, R2)) continue;
      g.At(cx, cy) = 1;
    }
  }
  return result;
}

TEST(PathAssembly, IncrementalDiscsJudgeAsTheWholeDiscs) {
  std::mt19937 random(3);
  for (const auto& [R2, Rw2] : {std::pair{2.9, 4.0}, std::pair{3.0, 5.5}, std::pair{6.2, 7.0}}) {
    Grid<std::int32_t> fast, plain;
    fast.Allocate(150, 120);
    plain.Allocate(150, 120);
    PathAssembly assembly(fast, R2, Rw2, 1, 0, 0);
    int x = 75, y = 60;
    for (int step = 0; step < 3000; ++step) {
      const int move = int(random() % 20);
      if (move == 0) {  // a jump anywhere, also off the interior
        x = int(random() % 154) - 2;
        y = int(random() % 124) - 2;
      } else {
        x = std::clamp(x + int(random() % 3) - 1, -2, 151);
        y = std::clamp(y + int(random() % 3) - 1, -2, 121);
      }
      const bool forced = random() % 10 == 0;
      ASSERT_EQ(assembly.CheckCuttingAndStamp(x, y, forced),
                PlainCheck(plain, x, y, forced, R2, Rw2))
          << step;
    }
    EXPECT_EQ(fast, plain);
  }
}

std::vector<TMotionRecord> Motions(const TOperationData& op) {
  const std::vector<std::uint8_t> bytes = op.MotionStream->PlainCopy();
  MotionReader reader(bytes);
  std::vector<TMotionRecord> moves;
  MotionMove move;
  while (reader.Next(move)) moves.push_back(move.Head);
  return moves;
}

TEST(WriteNeuralMotions, LevelsFromTheTopThenTheRetract) {
  TPocketData pocket;
  auto op = NewOperation(&pocket, 6);
  NeuralMotionPlan plan;
  plan.Levels = 2;
  plan.HLevel = 5;
  plan.ZFloor = -10;
  plan.Depth = 7;
  plan.SafetyDistance = 3;
  plan.TableFeed = 600;
  plan.Rapid = 6000;
  plan.Retract = {4, 4, 0};
  plan.RetractMoves = true;
  const std::vector<TPlungePoint> plunge = {{1, 0, 5}, {0, 1, 2.5}};
  const std::vector<TPathPoint> path = {{2, 0, 1}, {3, 0, 0}};
  const std::vector<TPathPoint> transition = {{1, 0, 0}};
  WriteNeuralMotions(*op, plan, plunge, path, transition);

  struct M {
    float feed, x, y, z;
  };
  const std::vector<M> expected = {
      {10, 1, 0, 0},    {10, 0, 1, -2.5}, {10, 2, 0, -5},   {100, 3, 0, -5}, {100, 1, 0, -5},
      {10, 0, 1, -7.5}, {10, 2, 0, -10},  {100, 3, 0, -10}, {100, 4, 4, -7}, {100, 4, 4, 0},
  };
  const std::vector<TMotionRecord> moves = Motions(*op);
  ASSERT_EQ(moves.size(), expected.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].Kind, kLineMotion);
    EXPECT_FLOAT_EQ(moves[i].Feed, expected[i].feed) << i;
    EXPECT_FLOAT_EQ(moves[i].X, expected[i].x) << i;
    EXPECT_FLOAT_EQ(moves[i].Y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(moves[i].Z, expected[i].z) << i;
  }

  // One level: the plunge from its first point, no transition, a vertical retract only.
  auto single = NewOperation(&pocket, 6);
  plan.Levels = 1;
  plan.RetractMoves = false;
  WriteNeuralMotions(*single, plan, plunge, path, transition);
  const std::vector<TMotionRecord> one = Motions(*single);
  ASSERT_EQ(one.size(), 5u);
  EXPECT_FLOAT_EQ(one[0].Z, -5);
  EXPECT_FLOAT_EQ(one[3].X, 3);
  EXPECT_FLOAT_EQ(one[4].Z, 0);
}

}  // namespace
}  // namespace wb
