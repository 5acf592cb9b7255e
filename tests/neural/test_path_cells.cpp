// Path cells: the swept marks and their lag, the straight line of cells and BridgeGap on
// small hand-made grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "neural/path_cells.h"
#include "neural/swept_border.h"

namespace wb {
namespace {

// Layer 2 drawn as text, one line per row, line k being Y = k: '.' admissible and
// passable, '#' not admissible but passable, 'o' admissible and not passable (zone 0).
struct Layer2 {
  explicit Layer2(const std::vector<std::string>& rows, double ae2 = 1.5) {
    const int ny = static_cast<int>(rows.size()), nx = static_cast<int>(rows[0].size());
    state.Allocate(nx, ny);
    zone.Allocate(nx, ny);
    for (int y = 0; y < ny; ++y) {
      for (int x = 0; x < nx; ++x) {
        const char c = rows[y][x];
        state.At(x, y) = c == '#' ? 0 : 1;
        zone.At(x, y) = c == 'o' ? 0 : 1;
      }
    }
    cells = std::make_unique<PathCells>(state, zone, charts, ae2);
  }
  // An open field of nx x ny admissible, passable cells.
  static std::vector<std::string> Field(int nx, int ny) {
    return std::vector<std::string>(ny, std::string(nx, '.'));
  }
  bool Has(int x, int y, std::int32_t bit) const { return (state.At(x, y) & bit) != 0; }
  int MaxZone() const {
    int m = 0;
    for (std::int32_t v : zone.Cells()) m = std::max(m, v);
    return m;
  }

  Grid<std::int32_t> state, zone;
  NeuralCharts charts;
  std::unique_ptr<PathCells> cells;
};

bool InDisc(int x, int y, CellXY centre, double radius) {
  const double dx = x - centre.X, dy = y - centre.Y;
  return dx * dx + dy * dy < radius * radius + 1e-12;
}

// Whether (x, y) lies in the disc of any of the cells, inside the interior of the grid.
bool Covered(const Grid<std::int32_t>& g, int x, int y, const std::vector<CellXY>& centres,
             double radius) {
  if (x < 1 || y < 1 || x > g.Nx() - 2 || y > g.Ny() - 2) return false;
  for (const CellXY& c : centres) {
    if (InDisc(x, y, c, radius)) return true;
  }
  return false;
}

void ExpectMarks(const Layer2& l, const std::vector<CellXY>& swept,
                 const std::vector<CellXY>& behind, double radius, const std::string& where) {
  for (int x = 0; x < l.state.Nx(); ++x) {
    for (int y = 0; y < l.state.Ny(); ++y) {
      EXPECT_EQ(l.Has(x, y, Layer2Bit::kSwept), Covered(l.state, x, y, swept, radius))
          << where << " swept at " << x << "," << y;
      EXPECT_EQ(l.Has(x, y, Layer2Bit::kSweptBehind), Covered(l.state, x, y, behind, radius))
          << where << " behind at " << x << "," << y;
    }
  }
}

TEST(PathCells, LaggedRecordingMarksSweptBehindOnlyOnceTheLagIsPassed) {
  // Ae2 2.3: a disc of side 7, so the lag is 6 records.
  const double ae2 = 2.3;
  Layer2 l(Layer2::Field(16, 9), ae2);
  ASSERT_EQ(l.cells->SweptLag(), 6);
  std::vector<CellXY> recorded;
  for (int x = 1; x <= 5; ++x) {
    l.cells->Record(x, 4, true);
    recorded.push_back({x, 4});
  }
  ExpectMarks(l, recorded, {}, ae2, "five lagged");
  l.cells->Record(6, 4, true);
  recorded.push_back({6, 4});
  ExpectMarks(l, recorded, {{1, 4}}, ae2, "six lagged");
  l.cells->Record(7, 5, true);
  recorded.push_back({7, 5});
  ExpectMarks(l, recorded, {{1, 4}, {2, 4}}, ae2, "seven lagged");

  // Unlagged recording marks its own disc swept behind at once, and no lagged one.
  l.cells->Record(14, 7, false);
  recorded.push_back({14, 7});
  ExpectMarks(l, recorded, {{1, 4}, {2, 4}, {14, 7}}, ae2, "then unlagged");
  EXPECT_EQ(l.cells->LastRecorded(), (CellXY{14, 7}));
  EXPECT_EQ(l.cells->Cells(), recorded);
  EXPECT_EQ(l.cells->Position(), recorded.size());
}

TEST(PathCells, MarksOfAWanderingPathAreTheUnionOfItsDiscs) {
  // Steps of one cell, jumps and returns, near the border ring too, lagged and not.
  const double ae2 = 3.6;
  Layer2 l(Layer2::Field(24, 20), ae2);
  std::mt19937 random(11);
  std::vector<CellXY> recorded, behind;
  CellXY at{12, 10};
  for (int n = 0; n < 300; ++n) {
    if (random() % 20 == 0) {
      at = {int(random() % 24), int(random() % 20)};
    } else {
      at = {std::clamp(at.X + int(random() % 3) - 1, 0, 23),
            std::clamp(at.Y + int(random() % 3) - 1, 0, 19)};
    }
    const bool lagged = random() % 4 != 0;
    l.cells->Record(at, lagged);
    recorded.push_back(at);
    const std::size_t lag = l.cells->SweptLag();
    if (!lagged) behind.push_back(at);
    if (lagged && recorded.size() >= lag) behind.push_back(recorded[recorded.size() - lag]);
  }
  ExpectMarks(l, recorded, behind, ae2, "wandering");
}

TEST(PathCells, MarksIgnoreAdmissibilityAndStayOffTheBorderRing) {
  Layer2 l({"######", "#....#", "#.####", "######"}, 3);
  l.cells->Record(1, 1, false);
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 4; ++y) {
      const bool interior = x >= 1 && x <= 4 && y >= 1 && y <= 2;
      EXPECT_EQ(l.Has(x, y, Layer2Bit::kSwept), interior && InDisc(x, y, {1, 1}, 3)) << x << y;
    }
  }
  EXPECT_TRUE(l.Has(3, 2, Layer2Bit::kSweptBehind));  // not admissible, marked all the same
  EXPECT_FALSE(l.Has(3, 2, Layer2Bit::kAdmissible));
}

TEST(PathCells, StraightLineOfCells) {
  struct Case {
    CellXY from, to;
    std::vector<CellXY> cells;
  };
  const std::vector<Case> cases = {
      {{2, 2}, {2, 2}, {}},
      {{2, 2}, {5, 5}, {{3, 3}, {4, 4}, {5, 5}}},          // equal axes step along X
      {{2, 2}, {3, 4}, {{2, 3}, {3, 4}}},                  // along Y; 2.5 rounds to 2
      {{2, 2}, {6, 3}, {{3, 2}, {4, 2}, {5, 3}, {6, 3}}},  // 2.5 rounds to 2, 2.75 to 3
      {{7, 6}, {4, 5}, {{6, 6}, {5, 5}, {4, 5}}},          // backwards in both axes
      {{4, 1}, {4, 5}, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
  };
  for (const Case& c : cases) {
    Layer2 l(Layer2::Field(10, 8));
    l.cells->DrawCellLine(c.from.X, c.from.Y, c.to.X, c.to.Y, kLineRecord);
    EXPECT_EQ(l.cells->Cells(), c.cells) << c.to.X << "," << c.to.Y;
    EXPECT_EQ(l.charts[NeuralSeries::SpiralSeries1].Points.size(), c.cells.size());

    // Shown only: nothing recorded, nothing marked.
    Layer2 shown(Layer2::Field(10, 8));
    shown.cells->DrawCellLine(c.from.X, c.from.Y, c.to.X, c.to.Y, kLineShow);
    EXPECT_TRUE(shown.cells->Cells().empty());
    const auto& points = shown.charts[NeuralSeries::SpiralSeries2].Points;
    ASSERT_EQ(points.size(), c.cells.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].X, c.cells[i].X);
      EXPECT_EQ(points[i].Y, c.cells[i].Y);
    }
    EXPECT_FALSE(shown.Has(c.to.X, c.to.Y, Layer2Bit::kSwept));
  }
}

// A bridge's chain: each cell a 4-neighbour of the one before, from a 4-neighbour of
// `from` to a 4-neighbour of `to`, admissible and passable, the ends not included.
void ExpectChain(const Layer2& l, const std::vector<CellXY>& chain, CellXY from, CellXY to) {
  ASSERT_FALSE(chain.empty());
  CellXY at = from;
  for (const CellXY& c : chain) {
    EXPECT_EQ(std::abs(c.X - at.X) + std::abs(c.Y - at.Y), 1) << c.X << "," << c.Y;
    EXPECT_TRUE(l.Has(c.X, c.Y, Layer2Bit::kAdmissible)) << c.X << "," << c.Y;
    EXPECT_NE(c, from);
    EXPECT_NE(c, to);
    at = c;
  }
  EXPECT_EQ(std::abs(at.X - to.X) + std::abs(at.Y - to.Y), 1);
}

TEST(PathCells, BridgeFindsTheWayRoundWallsAndLeavesNoLabels) {
  Layer2 l({
      "..........",
      "..........",
      ".####o....",
      "....#.....",
      "..........",
      "..........",
  });
  const CellXY from{2, 3}, to{2, 1};
  ASSERT_TRUE(l.cells->BridgeGap(from, to, kBridgeThroughMiddle));
  ExpectChain(l, l.cells->Cells(), from, to);
  // Over the wall's far end and round its foot (the border ring is never expanded): the
  // shortest way through passable admissible cells is 12 steps, 11 cells between the ends.
  EXPECT_EQ(l.cells->Cells().size(), 11u);
  EXPECT_EQ(l.charts[NeuralSeries::SpiralSeries3].Points.size(), 11u);
  EXPECT_LE(l.MaxZone(), 1);
  EXPECT_EQ(l.zone.At(5, 2), 0);  // the unpassable cell kept its mark
}

// The waves against a plain breadth-first search from `to` over admissible, passable cells
// that expands only interior cells: a bridge exists exactly when the search reaches `from`,
// and records one cell fewer than its distance.
TEST(PathCells, BridgeLengthIsThePlainSearchDistance) {
  const std::vector<std::vector<std::string>> shapes = {
      // An island of inadmissible cells with an unpassable rim.
      {"...........", "...........", "...ooooo...", "...o###o...", "...o###o...", "...ooooo...",
       "...........", "..........."},
      // Two rooms joined by a slot one cell wide.
      {"....#....", "....#....", ".........", "....#....", "....#....", "#####....", "....#...."},
      // Cells along the grid's edge ring, reached but never expanded.
      {".....", ".ooo.", ".o.o.", ".ooo.", "....."},
  };
  std::mt19937 random(9);
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const auto& rows = shapes[k];
    std::vector<CellXY> open;
    for (int y = 0; y < int(rows.size()); ++y) {
      for (int x = 0; x < int(rows[0].size()); ++x) {
        if (rows[y][x] == '.') open.push_back({x, y});
      }
    }
    for (int pair = 0; pair < 40; ++pair) {
      const CellXY from = open[random() % open.size()], to = open[random() % open.size()];
      SCOPED_TRACE(testing::Message() << "shape " << k << " from " << from.X << "," << from.Y
                                      << " to " << to.X << "," << to.Y);
      Layer2 l(rows);
      const int nx = l.zone.Nx(), ny = l.zone.Ny();
      std::vector<int> dist(static_cast<std::size_t>(nx * ny), -1);
      std::vector<CellXY> queue{to};
      dist[to.X * ny + to.Y] = 0;
      for (std::size_t q = 0; q < queue.size(); ++q) {
        const CellXY c = queue[q];
        if (c.X < 1 || c.Y < 1 || c.X > nx - 2 || c.Y > ny - 2 || c == from) continue;
        for (const CellXY n : {CellXY{c.X + 1, c.Y}, CellXY{c.X, c.Y + 1}, CellXY{c.X - 1, c.Y},
                               CellXY{c.X, c.Y - 1}}) {
          if (dist[n.X * ny + n.Y] < 0 && rows[n.Y][n.X] == '.') {
            dist[n.X * ny + n.Y] = dist[c.X * ny + c.Y] + 1;
            queue.push_back(n);
          }
        }
      }
      const int d = dist[from.X * ny + from.Y];
      const bool expected = d > 0;
      ASSERT_EQ(l.cells->BridgeGap(from, to, kBridgeThroughMiddle), expected);
      if (expected) {
        EXPECT_EQ(l.cells->Cells().size(), static_cast<std::size_t>(d - 1));
        if (d > 1) ExpectChain(l, l.cells->Cells(), from, to);
      }
      EXPECT_LE(l.MaxZone(), 1);
    }
  }
}

TEST(PathCells, BridgeRefusesWhenThereIsNoWay) {
  const std::vector<std::vector<std::string>> pictures = {
      {"..#...", "..#...", "..#...", "..#..."},  // a wall of inadmissible cells
      {"..o...", "..o...", "..o...", "..o..."},  // a wall of cells outside the zone
      {"......", ".#....", "#.#...", ".#...."},  // only a diagonal way out
  };
  for (const auto& picture : pictures) {
    Layer2 l(picture);
    const Grid<std::int32_t> before = l.state;
    EXPECT_FALSE(l.cells->BridgeGap({1, 2}, {4, 2}, kBridgeThroughMiddle)) << picture[0];
    EXPECT_TRUE(l.cells->Cells().empty());
    EXPECT_EQ(l.state, before);
    EXPECT_LE(l.MaxZone(), 1);
  }
}

TEST(PathCells, BridgeEndsThatAreNeighboursOrEqualOrUnusable) {
  struct Case {
    CellXY from, to;
    bool result;
    std::size_t recorded;
  };
  const std::vector<Case> cases = {
      {{3, 3}, {4, 3}, true, 0},    // neighbours: nothing to record
      {{3, 3}, {3, 3}, false, 0},   // one cell
      {{3, 3}, {4, 4}, true, 1},    // diagonal neighbours: the cell between
      {{-1, 3}, {4, 3}, false, 0},  // outside the grid
      {{3, 3}, {6, 2}, false, 0},   // `to` outside the zone
  };
  for (const Case& c : cases) {
    Layer2 l({".......", ".......", "......o", ".......", ".......", "......."});
    EXPECT_EQ(l.cells->BridgeGap(c.from, c.to, kBridgeThroughMiddle), c.result)
        << c.from.X << "," << c.from.Y << " " << c.to.X << "," << c.to.Y;
    EXPECT_EQ(l.cells->Cells().size(), c.recorded);
    EXPECT_LE(l.MaxZone(), 1);
  }
}

TEST(PathCells, BridgeWalkBackChoosesByTheReferenceSet) {
  const CellXY from{5, 5}, to{3, 3};
  // No swept region: every cell is equally far, the first of the neighbour order wins.
  {
    Layer2 l(Layer2::Field(9, 9));
    ASSERT_TRUE(l.cells->BridgeGap(from, to, kBridgeThroughMiddle));
    EXPECT_EQ(l.cells->Cells(), (std::vector<CellXY>{{4, 5}, {3, 5}, {3, 4}}));
  }
  // Mode 1 hugs the skipped cells; without any it cannot choose and records nothing.
  {
    Layer2 l(Layer2::Field(9, 9));
    l.cells->GapCells() = {{5, 3}};
    ASSERT_TRUE(l.cells->BridgeGap(from, to, kBridgeAlongGap));
    EXPECT_EQ(l.cells->Cells(), (std::vector<CellXY>{{5, 4}, {5, 3}, {4, 3}}));
    Layer2 none(Layer2::Field(9, 9));
    EXPECT_FALSE(none.cells->BridgeGap(from, to, kBridgeAlongGap));
    EXPECT_TRUE(none.cells->Cells().empty());
  }
  // Modes 2 and 3 keep away from the edge of the swept region, here a band along Y = 1 to
  // 3 whose upper edge is row 3: the walk climbs first. Mode 3 marks swept behind at once.
  for (int mode : {kBridgeThroughMiddle, kBridgeMiddleUnlagged}) {
    Layer2 l(Layer2::Field(9, 9), 0.5);
    for (int x = 1; x <= 7; ++x) {
      for (int y = 1; y <= 3; ++y) l.state.At(x, y) |= Layer2Bit::kSwept;
    }
    ASSERT_TRUE(l.cells->BridgeGap({3, 5}, {5, 3}, mode));
    EXPECT_EQ(l.cells->Cells(), (std::vector<CellXY>{{4, 5}, {5, 5}, {5, 4}})) << mode;
    EXPECT_EQ(l.Has(5, 4, Layer2Bit::kSweptBehind), mode == kBridgeMiddleUnlagged);
  }
}

// Swept cells drawn as text, line k being Y = k: 's' carries the swept bit (with admissible),
// '.' only admissible.
Grid<std::int32_t> SweptGrid(const std::vector<std::string>& rows) {
  Grid<std::int32_t> g;
  g.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < g.Ny(); ++y) {
    for (int x = 0; x < g.Nx(); ++x) g.At(x, y) = rows[y][x] == 's' ? 3 : 1;
  }
  return g;
}

// The border and the nearest distance the plain way (every cell, every neighbour; every
// border cell) against the faster ones, at every cell of the grid and a few off it.
TEST(SweptBorder, BorderAndNearestDistanceMatchThePlainWay) {
  std::vector<Grid<std::int32_t>> grids = {
      // A swept ring round an unswept island.
      SweptGrid({"..........", ".ssssssss.", ".ssssssss.", ".ss....ss.", ".ss....ss.", ".ssssssss.",
                 ".ssssssss.", ".........."}),
      // A narrow slot: a swept band one cell wide between two swept rooms.
      SweptGrid({"...........", ".sss...sss.", ".sss...sss.", ".sssssssss.", ".sss...sss.",
                 "..........."}),
      // Swept up to and along the grid's edge ring, with a notch.
      SweptGrid({"sssssssss", "sssssssss", "sss...sss", "sss.s.sss", "sssssssss"}),
      // Nothing swept: no border, every distance 1e308.
      SweptGrid({"....", "....", "...."}),
  };
  std::mt19937 random(5);
  for (int k = 0; k < 30; ++k) {
    Grid<std::int32_t> g;
    g.Allocate(3 + int(random() % 60), 3 + int(random() % 60));
    const unsigned density = random() % 100;
    for (std::int32_t& cell : g.Cells()) cell = random() % 100 < density ? 3 : 1;
    grids.push_back(g);
  }
  for (std::size_t i = 0; i < grids.size(); ++i) {
    SCOPED_TRACE(i);
    const Grid<std::int32_t>& g = grids[i];
    std::vector<CellXY> plain;
    for (int x = 1; x < g.Nx() - 1; ++x) {
      for (int y = 1; y < g.Ny() - 1; ++y) {
        const auto swept = [&](int u, int v) { return (g.At(u, v) & Layer2Bit::kSwept) != 0; };
        if (swept(x, y) &&
            (!swept(x + 1, y) || !swept(x - 1, y) || !swept(x, y + 1) || !swept(x, y - 1))) {
          plain.push_back({x, y});
        }
      }
    }
    std::vector<CellXY> border{{-1, -1}};  // replaced
    CollectSweptBorder(g, Layer2Bit::kSwept, border);
    ASSERT_EQ(border, plain);

    NearestCellIndex index;
    index.Assign(border, g.Nx(), g.Ny());
    std::vector<CellXY> asked{{-3, 2}, {g.Nx() + 20, g.Ny() / 2}, {1, g.Ny() + 9}};
    for (int x = 0; x < g.Nx(); ++x) {
      for (int y = 0; y < g.Ny(); ++y) asked.push_back({x, y});
    }
    for (const CellXY& c : asked) {
      double best = 1e308;
      for (const CellXY& b : border) {
        const double dx = double(c.X) - b.X, dy = double(c.Y) - b.Y;
        best = std::min(best, dx * dx + dy * dy);
      }
      ASSERT_EQ(index.SquaredDistance(c.X, c.Y), best) << c.X << ", " << c.Y;
    }
  }
}

// The border kept up as recordings sweep more cells against a fresh scan after every few
// recordings, on an island, a narrow slot and cells reaching the grid's edge ring.
TEST(SweptBorder, KeptBorderEqualsAFreshScanAfterRecordings) {
  const std::vector<std::vector<std::string>> shapes = {
      {"..............", "..............", "....######....", "....######....", "..............",
       ".............."},
      {"......#.......", "......#.......", "..............", "......#.......", "......#......."},
      {"....", "....", "....", "...."},
  };
  std::mt19937 random(8);
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    for (double ae2 : {0.5, 1.5, 3.0}) {
      SCOPED_TRACE(testing::Message() << "shape " << k << " ae2 " << ae2);
      Layer2 l(shapes[k], ae2);
      const int nx = l.state.Nx(), ny = l.state.Ny();
      auto some = [&] {
        return CellXY{int(random() % unsigned(nx)), int(random() % unsigned(ny))};
      };
      l.cells->Record(some(), false);
      for (int round = 0; round < 12; ++round) {
        std::vector<CellXY> kept = l.cells->SweptBorder();
        std::vector<CellXY> plain;
        CollectSweptBorder(l.state, Layer2Bit::kSwept, plain);
        const auto order = [](const CellXY& a, const CellXY& b) {
          return a.X != b.X ? a.X < b.X : a.Y < b.Y;
        };
        std::sort(kept.begin(), kept.end(), order);
        ASSERT_EQ(kept, plain) << "round " << round;
        // A stretch of the path and a jump, lagged or not.
        const CellXY a = l.cells->LastRecorded(), b = some();
        l.cells->DrawCellLine(a.X, a.Y, b.X, b.Y, kLineRecord);
        l.cells->Record(some(), round % 2 == 0);
      }
    }
  }
}

}  // namespace
}  // namespace wb
