#pragma once
// The height raster of the cutting emulation: the box round the pocket in cells, one byte
// per cell holding the height level of the material left in it (255 the top of the
// pocket, 0 its floor), the tool's disc stencil and the removal of material by one step.

#include <array>
#include <cstdint>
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
  std::span<const Run> Crescent(int di, int dj) const { return crescents_[(di + 1) * 3 + dj + 1]; }

 private:
  std::int32_t nD_;
  std::vector<std::uint8_t> disc_;  // ToolDisc, column by column
  std::vector<std::int32_t> low_, high_;
  std::int64_t crescent_ = 1;
  std::array<std::vector<Run>, 9> crescents_;
};

// What one step found in its disc: cells above the previous step's level, the sum of
// their heights above it, and whether any cell lay above the step's own level.
struct CutTally {
  std::int64_t Count = 0;
  std::int64_t Sum = 0;
  bool Changed = false;
};

// HeightRaster: nX columns of nY rows, column by column, every cell 255 at the start.
class HeightRaster {
 public:
  HeightRaster(std::int32_t nX, std::int32_t nY);
  std::int32_t NX() const { return nX_; }
  std::int32_t NY() const { return nY_; }
  std::uint8_t At(std::int64_t i, std::int64_t j) const { return cells_[Index(i, j)]; }
  std::span<const std::uint8_t> Cells() const { return cells_; }
  // Readers that walk many cells: cell (i, j) is Data()[ColumnOffset(i) + RowOffset(j)]
  // for 0 ≤ i < nX, 0 ≤ j < nY, whatever the layout.
  const std::uint8_t* Data() const { return cells_.data(); }
  std::size_t ColumnOffset(std::int64_t i) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nY_);
  }
  std::size_t RowOffset(std::int64_t j) const { return static_cast<std::size_t>(j); }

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

 private:
  std::size_t Index(std::int64_t i, std::int64_t j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nY_) +
           static_cast<std::size_t>(j);
  }
  template <typename Body>
  CutTally Tally(std::int64_t previousLevel, std::int64_t level, bool lower, Body&& body);

  std::int32_t nX_, nY_;
  std::vector<std::uint8_t> cells_;
};

}  // namespace wb
