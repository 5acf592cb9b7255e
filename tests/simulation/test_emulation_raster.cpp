/*
 * Tests the raster layer of the emulation: how RasterGeometry maps millimetre points to cells and
 * back, how ToolStencil lays out a disc of tool cells and the crescent a one-cell move adds, and
 * how HeightRaster's scans cut that disc into a grid of byte heights. The scan tests run two
 * copies of one random raster side by side, one through the plain square scan and one through a
 * faster path. After every step they must report the same count, sum and changed flag. At the end
 * the two rasters must hold the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "simulation/raster.h"

namespace wb {
namespace {

TEST(RasterGeometry, PointToCellRoundsHalvesToEven) {
  // A 4 × 4 mm box of 16 cells: k = 1, no offsets.
  const RasterGeometry g = RasterGeometry::Make(0, 4, 0, 4, 0, 255, 16);
  // The box is 4 mm each way and 16 cells make a 4 × 4 grid, so there is one cell per millimetre
  // and a point's coordinate is its cell index before rounding.
  ASSERT_DOUBLE_EQ(g.K, 1);
  ASSERT_DOUBLE_EQ(g.OffX, 0);
  ASSERT_DOUBLE_EQ(g.ZScale, 1);
  struct Case {
    double v;
    std::int64_t cell;
  };
  // Each value goes to all three axes; halves go to the even neighbour (1.5 → 2, 2.5 → 2, −1.5 →
  // −2), while 2.51 is past the half and goes up to 3.
  const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.51, 3}};
  for (const auto& c : cases) {
    const Cell cell = g.PointToCell({c.v, c.v, c.v});
    EXPECT_EQ(cell.i, c.cell) << c.v;
    EXPECT_EQ(cell.j, c.cell) << c.v;
    EXPECT_EQ(cell.h, c.cell) << c.v;
  }
  const Vec3 back = g.CellPoint({3, 1, 7});
  EXPECT_DOUBLE_EQ(back.x, 3);
  EXPECT_DOUBLE_EQ(back.z, 7);
}

TEST(RasterGeometry, CentresTheBoxAndKeepsAtLeastOneCellEachWay) {
  const RasterGeometry g = RasterGeometry::Make(-2.2, 42.2, -2.2, 22.2, 0, 10, 1048576);
  // Rounding each side to whole cells can gain or lose up to a row or column, so the product may
  // miss the requested count by about NX + NY either way.
  EXPECT_NEAR(g.NX * g.NY, 1048576, 2 * (g.NX + g.NY));
  // The box's middle lies at the grid's middle.
  EXPECT_NEAR(20 * g.K + g.OffX, g.NX / 2, 1e-9);
  EXPECT_NEAR(10 * g.K + g.OffY, g.NY / 2, 1e-9);
  // A box almost zero wide still gets one column.
  const RasterGeometry thin = RasterGeometry::Make(0, 1e-9, 0, 1e6, 0, 10, 1048576);
  EXPECT_GE(thin.NX, 1);
}

TEST(ToolStencil, SmallDiscsAndTheirDiagonalCrescent) {
  struct Case {
    std::int32_t nD;
    int cells;
    std::int64_t crescent;
  };
  // nD 1: one cell, C at least 1; nD 2 and 3: the whole square (corners within nD / 2).
  const Case cases[] = {{1, 1, 1}, {2, 4, 3}, {3, 9, 5}};
  // Crescent counts are the disc's cells minus those it shares with itself moved one cell
  // diagonally: 1 − 0 = 1, 4 − 1 = 3, 9 − 4 = 5.
  for (const auto& c : cases) {
    const ToolStencil disc(c.nD);
    int inside = 0;
    for (int a = 0; a < c.nD; ++a) {
      for (int b = 0; b < c.nD; ++b) inside += disc.Inside(a, b);
    }
    EXPECT_EQ(inside, c.cells) << c.nD;
    EXPECT_EQ(disc.DiagonalCrescent(), c.crescent) << c.nD;
  }
}

TEST(ToolStencil, LargeDiscIsRoundAndItsCrescentsAreTheNewCells) {
  const ToolStencil disc(40);
  int inside = 0;
  for (int a = 0; a < 40; ++a) {
    for (int b = 0; b < 40; ++b) {
      inside += disc.Inside(a, b);
      EXPECT_EQ(disc.Inside(a, b), disc.Inside(b, a));
      // Each row's inside cells form one unbroken run from Low(a) to High(a), which is what lets
      // the disc be walked as runs rather than cell by cell.
      EXPECT_EQ(disc.Inside(a, b), b >= disc.Low(a) && b <= disc.High(a));
    }
  }
  // A disc 40 cells across should cover about π · 20² ≈ 1257 cells.
  EXPECT_NEAR(inside, 3.14159 * 400, 40);
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      std::int64_t expected = 0;  // cells of the moved disc outside the old one
      for (int a = 0; a < 40; ++a) {
        for (int b = 0; b < 40; ++b) {
          const int oa = a + di, ob = b + dj;
          // A cell (a, b) counts as old when its counterpart (a + di, b + dj) lies inside the grid
          // and the disc; only the total of new cells is compared with the listed runs, not where
          // they are.
          const bool old = oa >= 0 && oa < 40 && ob >= 0 && ob < 40 && disc.Inside(oa, ob);
          expected += disc.Inside(a, b) && !old;
        }
      }
      std::int64_t listed = 0;
      // Runs are inclusive at both ends, so each one adds Last − First + 1 cells.
      for (const auto& run : disc.Crescent(di, dj)) listed += run.Last - run.First + 1;
      EXPECT_EQ(listed, expected) << di << " " << dj;
    }
  }
  // DiagonalCrescent must equal the total of the runs that Crescent(1, 1) lists.
  EXPECT_EQ(disc.DiagonalCrescent(), [&] {
    std::int64_t n = 0;
    for (const auto& run : disc.Crescent(1, 1)) n += run.Last - run.First + 1;
    return n;
  }());
}

// A raster of random heights with a few cut holes.
HeightRaster RandomRaster(std::mt19937& random, std::int32_t nX, std::int32_t nY) {
  // The raster starts at 255 in every cell, and the 60 cuts of a 5-cell disc lower it to random
  // levels, some centred up to three cells past the border.
  HeightRaster raster(nX, nY);
  const ToolStencil disc(5);
  std::uniform_int_distribution<int> column(-3, nX + 2), row(-3, nY + 2), level(0, 254);
  for (int k = 0; k < 60; ++k) {
    raster.ScanDisc(disc, {column(random), row(random), level(random)}, 300, true);
  }
  return raster;
}

// Compares ScanDisc with ScanSquare on identical copies over many random steps and requires the
// same tally and the same bytes at the end.
TEST(HeightRaster, DiscWalkEqualsTheLiteralSquareScan) {
  std::mt19937 random(7);
  // (raster columns, rows, tool cells): discs that cover whole blocks and cross the
  // border, and a raster too thin for blocks.
  const std::array<std::int32_t, 3> cases[] = {
      {50, 40, 1}, {50, 40, 2}, {50, 40, 7}, {50, 40, 16}, {50, 40, 33}, {75, 81, 40}, {4, 200, 9}};
  for (const auto& [nX, nY, nD] : cases) {
    const ToolStencil disc(nD);
    HeightRaster a = RandomRaster(random, nX, nY);
    // b is a copy of a, so both scans start from the same heights.
    HeightRaster b = a;
    // Centres reach nD cells past each border, and previous levels run from −300 to 400, past both
    // ends of the 0–254 range of levels.
    std::uniform_int_distribution<int> column(-nD, nX + nD), row(-nD, nY + nD), level(0, 254),
        previous(-300, 400);
    for (int k = 0; k < 200; ++k) {
      const Cell step{column(random), row(random), level(random)};
      const std::int64_t before = previous(random);
      // Every third step scans without lowering, so the tally is checked both with and without the
      // cut being applied.
      const bool lower = k % 3 != 0;
      const CutTally literal = a.ScanSquare(disc, step, before, lower);
      const CutTally walked = b.ScanDisc(disc, step, before, lower);
      ASSERT_EQ(literal.Count, walked.Count) << nD << " step " << k;
      ASSERT_EQ(literal.Sum, walked.Sum) << nD << " step " << k;
      ASSERT_EQ(literal.Changed, walked.Changed) << nD << " step " << k;
    }
    EXPECT_TRUE(a.ColumnMajor() == b.ColumnMajor());
  }
}

// A cell's byte is found by adding a column offset to a row offset; the sorted offsets must hold
// no duplicate, so no two cells share a byte, whether the raster has full blocks, partial ones or
// none.
TEST(HeightRaster, EveryCellHasAByteOfItsOwnInEveryLayout) {
  // Blocked rasters, ones with partial blocks at both ends, and ones too thin for blocks.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1},   {8, 8},   {65, 17},
                                                         {3, 300}, {300, 2}, {64, 64}};
  for (const auto& [nX, nY] : sizes) {
    const HeightRaster raster(nX, nY);
    std::vector<std::size_t> offsets;
    for (std::int64_t i = 0; i < nX; ++i) {
      for (std::int64_t j = 0; j < nY; ++j) {
        offsets.push_back(raster.ColumnOffset(i) + raster.RowOffset(j));
        // A fresh raster holds 255 in every cell.
        ASSERT_EQ(raster.At(i, j), 255);
      }
    }
    std::ranges::sort(offsets);
    EXPECT_EQ(std::ranges::adjacent_find(offsets), offsets.end()) << nX << " x " << nY;
    // ColumnMajor gives one byte per cell, nX · nY in all, each still 255.
    EXPECT_EQ(raster.ColumnMajor(), std::vector<std::uint8_t>(offsets.size(), 255));
  }
}

// Checks that ScanCrescent, which looks only at the cells a move adds, gives the same tally and
// raster as a full ScanSquare from the previous level.
TEST(HeightRaster, CrescentEqualsTheFullScanAfterACut) {
  std::mt19937 random(11);
  // (raster columns, rows, tool cells): blocked rasters whose discs cross blocks at every
  // corner, and a raster too thin for blocks.
  const std::array<std::int32_t, 3> cases[] = {{60, 45, 1},  {60, 45, 3},  {60, 45, 12},
                                               {60, 45, 25}, {90, 70, 33}, {3, 300, 3}};
  // Each case with the crescent's cells one by one, and a block at a time where the
  // processor can.
  for (int c = 0; c < 2 * static_cast<int>(std::size(cases)); ++c) {
    const auto& [nX, nY, nD] = cases[c / 2];
    const ToolStencil disc(nD);
    HeightRaster a = RandomRaster(random, nX, nY);
    HeightRaster b = a;
    b.SetBlockScan(c % 2 == 1);
    std::uniform_int_distribution<int> column(-nD, nX + nD), row(-nD, nY + nD), level(0, 200),
        near(-1, 1), far(-40, 40), rise(0, 3);
    Cell previous{column(random), row(random), level(random)};
    // Both rasters first get the whole disc cut at the starting point, so the crescent later has a
    // cut disc to build on.
    a.ScanSquare(disc, previous, 255, true);
    b.ScanSquare(disc, previous, 255, true);
    for (int k = 0; k < 300; ++k) {
      // Mostly neighbours, sometimes a jump; the level never drops.
      const bool jump = k % 17 == 0;
      // Every 17th step jumps up to 40 cells; the others move at most one cell each way. Every
      // fifth step the level may rise by 0 to 3, capped at 254, and the centre is clamped into the
      // raster.
      Cell step{previous.i + (jump ? far(random) : near(random)),
                previous.j + (jump ? far(random) : near(random)),
                std::min<std::int64_t>(previous.h + (k % 5 == 0 ? rise(random) : 0), 254)};
      step.i = std::clamp<std::int64_t>(step.i, 0, nX - 1);
      step.j = std::clamp<std::int64_t>(step.j, 0, nY - 1);
      const bool lower = k % 4 != 0;
      // The reference always lowers, scanning the whole square against the previous level.
      const CutTally full = a.ScanSquare(disc, step, previous.h, true);
      // Every fourth step the crescent is scanned without lowering.
      const CutTally fast = b.ScanCrescent(disc, step, previous, lower);
      // When a scan that did not lower finds a change, the lowering pass follows so b's raster
      // keeps up with a's before the next step.
      if (!lower && fast.Changed) b.ScanCrescent(disc, step, previous, true);
      ASSERT_EQ(full.Count, fast.Count) << nD << " step " << k;
      ASSERT_EQ(full.Sum, fast.Sum) << nD << " step " << k;
      ASSERT_EQ(full.Changed, fast.Changed) << nD << " step " << k;
      previous = step;
    }
    // The rasters must match byte for byte after all 300 steps.
    EXPECT_TRUE(a.ColumnMajor() == b.ColumnMajor()) << nD;
  }
}

}  // namespace
}  // namespace wb
