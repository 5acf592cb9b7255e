#pragma once
// The height raster of the cutting emulation: the box round the pocket in cells, one byte
// per cell holding the height level of the material left in it (255 the top of the
// pocket, 0 its floor), the tool's disc stencil and the removal of material by one step.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/arc_geometry.h"

namespace wb {

// A raster cell: column, row and height level. 64 bits, so that points far outside the
// box never overflow; steps clamp them onto the raster.
struct Cell {
  std::int64_t i = 0, j = 0, h = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The box and its grid: millimetres to cells and back.
struct RasterGeometry {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  double SpanX = 0, SpanY = 0;
  double Z0 = 0;          // floor: level 0
  double K = 0;           // cells per mm
  double NX = 0, NY = 0;  // columns and rows (whole numbers; doubles until checked)
  double OffX = 0, OffY = 0;
  double ZScale = 0, ZOff = 0;  // levels per mm and the level of z = 0

  // The grid for a box and a cell count: k = sqrt(cells / (spanX · spanY)), columns and
  // rows rounded (at least 1), offsets that centre the box on the grid.
  static RasterGeometry Make(double minX, double maxX, double minY, double maxY, double z0,
                             double depth, double cells);

  // PointToCell: (Round(x k + offX), Round(y k + offY), Round(z zScale + zOff)).
  Cell PointToCell(const Vec3& p) const;
  // The point of a cell.
  Vec3 CellPoint(const Cell& c) const;
};

// Round halves to even, into 64 bits (values beyond ±2^62 are held there).
std::int64_t RoundToInt64(double v);

// The tool's disc: nD × nD cells, (a, b) inside when within nD / 2 of ((nD − 1) / 2,
// (nD − 1) / 2). Each column of the disc is one run of rows, kept as [Low, High].
class ToolStencil {
 public:
  explicit ToolStencil(std::int32_t nD);
  std::int32_t Size() const { return nD_; }
  bool Inside(std::int32_t a, std::int32_t b) const { return disc_[std::size_t(a) * nD_ + b] != 0; }
  std::int32_t Low(std::int32_t a) const { return low_[a]; }
  std::int32_t High(std::int32_t a) const { return high_[a]; }
  // C: cells that a one-cell diagonal move of the disc newly covers, at least 1.
  std::int64_t DiagonalCrescent() const { return crescent_; }

  // The cells of the disc that a move by (di, dj), each −1, 0 or 1, newly covers: runs
  // [First, Last] of column A, all relative to the moved disc's square.
  struct Run {
    std::int32_t A, First, Last;
  };
  std::span<const Run> Crescent(int di, int dj) const { return runs_[MoveSlot(di, dj)]; }
  // Lists of runs by slot: a neighbour move's crescent (MoveSlot), or the whole disc.
  static constexpr int kSlots = 10;
  static constexpr int kWholeSlot = 9;
  static constexpr int MoveSlot(int di, int dj) { return (di + 1) * 3 + dj + 1; }
  std::span<const Run> Runs(int slot) const { return runs_[slot]; }

 private:
  std::int32_t nD_;
  std::vector<std::uint8_t> disc_;  // ToolDisc, column by column
  std::vector<std::int32_t> low_, high_;
  std::int64_t crescent_ = 1;
  std::array<std::vector<Run>, kSlots> runs_;
};

// What one step found in its disc: cells above the previous step's level, the sum of
// their heights above it, and whether any cell lay above the step's own level.
struct CutTally {
  std::int64_t Count = 0;
  std::int64_t Sum = 0;
  bool Changed = false;
};

// HeightRaster: nX columns of nY rows, every cell 255 at the start. Cells are stored in
// blocks of 8 × 8 (one cache line; a column's 8 cells of a block lie side by side), the
// blocks column by column, so that the crescent of a step along X and of a step along Y
// both touch few cache lines; rasters too thin for blocks keep one column after another.
// Every reader goes through At or the column and row offsets.
class HeightRaster {
 public:
  HeightRaster(std::int32_t nX, std::int32_t nY);
  HeightRaster(const HeightRaster& other);
  HeightRaster& operator=(const HeightRaster&) = delete;
  ~HeightRaster();

  std::int32_t NX() const { return nX_; }
  std::int32_t NY() const { return nY_; }
  std::uint8_t At(std::int64_t i, std::int64_t j) const {
    return cells_[ColumnOffset(i) + RowOffset(j)];
  }
  // Readers that walk many cells: cell (i, j) is Data()[ColumnOffset(i) + RowOffset(j)]
  // for 0 ≤ i < nX, 0 ≤ j < nY, whatever the layout.
  const std::uint8_t* Data() const { return cells_; }
  std::size_t ColumnOffset(std::int64_t i) const {
    const auto u = static_cast<std::size_t>(i);
    return (u >> shift_) * columnStride_ + ((u & mask_) << shift_);
  }
  std::size_t RowOffset(std::int64_t j) const {
    const auto u = static_cast<std::size_t>(j);
    return ((u >> shift_) << (2 * shift_)) + (u & mask_);
  }
  // The cells column by column (nX columns of nY rows).
  std::vector<std::uint8_t> ColumnMajor() const;

  // The literal scan of the tool's square round the step's cell (columns outermost),
  // testing the disc cell by cell; lowers the cells above the level when lower is set.
  CutTally ScanSquare(const ToolStencil& disc, const Cell& step, std::int64_t previousLevel,
                      bool lower);
  // The same cells, walked as the disc's column runs.
  CutTally ScanDisc(const ToolStencil& disc, const Cell& step, std::int64_t previousLevel,
                    bool lower);
  // Only the cells of the step's disc outside the previous step's disc. Exact when the
  // previous step cut at previousLevel (so its disc is at or below it) and the step's
  // level is not below previousLevel.
  CutTally ScanCrescent(const ToolStencil& disc, const Cell& step, const Cell& previous,
                        bool lower);

  // Whether crescents are scanned a block at a time with 64-byte vectors, where the
  // processor has them (on by default); the cell-by-cell loop gives the same results.
  static bool BlockScanAvailable();
  void SetBlockScan(bool on) { blockScan_ = on && BlockScanAvailable(); }

 private:
  template <typename Body>
  CutTally Tally(std::int64_t previousLevel, std::int64_t level, bool lower, Body&& body);
  // Rows [first, last] of column i, cut to the raster's rows, in runs of adjacent bytes.
  template <typename Scanner>
  void ScanColumn(Scanner& scanner, std::int64_t i, std::int64_t first, std::int64_t last);
  // The crescent of a neighbour move as offsets of its cells from the block that holds
  // the square's corner, ascending, and the offsets of its cache lines; none when the
  // layout's offsets do not fit. In blocks of 8 × 8 a line is a block, and masks tells
  // which of each line's 64 bytes are cells of the crescent.
  struct CrescentCells {
    std::vector<std::uint32_t> cells, lines;
    std::vector<std::uint64_t> masks;
  };
  class CrescentTable;
  const CrescentCells* CrescentOffsets(const ToolStencil& disc, int slot, std::int64_t i0,
                                       std::int64_t j0);

  std::int32_t nX_, nY_;
  unsigned shift_ = 0;            // log2 of the block side (3, or 0 for one column a block)
  std::size_t mask_ = 0;          // block side − 1
  std::size_t columnStride_ = 0;  // bytes from one column of blocks to the next
  std::size_t size_ = 0;          // bytes held, padding included
  std::uint8_t* cells_ = nullptr;
  bool blockScan_ = BlockScanAvailable();
  // Crescent offsets for the stencil side last used, per move and corner within its block;
  // shared by every raster of the same layout and side (the passes of an operation, the
  // painter's copy).
  std::shared_ptr<CrescentTable> offsets_;
};

}  // namespace wb
