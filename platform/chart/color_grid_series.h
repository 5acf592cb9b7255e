#pragma once
// A colour grid: one value per cell (x, z), x = 0 .. NumX - 1, z = 0 .. NumZ - 1, shown
// as a coloured cell from a palette. X runs on the horizontal axis and Z on the vertical
// one; the values pick the colours. Cells are stored densely, x-major (all z of x = 0
// first), which is the point order readers iterate; a cell never set reads NaN.
//
// Storage is single precision while every value set is exactly a float (whole numbers up
// to 2^24, for example), and double precision from the first value that is not, so the
// values read back are always the values added.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/chart/grid_store.h"
#include "platform/chart/series.h"

namespace chart {

// The order is that of the settings that select it (0 pale .. 4 rainbow).
enum class PaletteStyle { Pale, Strong, GrayScale, InvertedGray, Rainbow };

// Colours by value: entry i covers [min + i·step, min + (i + 1)·step); values below the
// first entry take its colour, values above the last the last colour.
struct Palette {
  double min = 0;
  double step = 1;
  std::vector<Color> colors;

  // Inline: drawing looks up every cell.
  std::size_t IndexOf(double value) const {
    if (colors.size() <= 1 || !(step > 0) || std::isnan(value)) return 0;
    const double f = std::floor((value - min) / step);
    if (!(f > 0)) return 0;
    if (f >= static_cast<double>(colors.size() - 1)) return colors.size() - 1;
    return static_cast<std::size_t>(f);
  }
  Color ColorOf(double value) const { return colors[IndexOf(value)]; }
  friend bool operator==(const Palette&, const Palette&) = default;
};

// `steps` colours of a style, from the low end to the high end.
std::vector<Color> PaletteColors(PaletteStyle style, int steps);

class ColorGridSeries : public Series {
 public:
  static constexpr int kMaxSide = 1 << 16;
  // The most cells a grid stores.
  static constexpr std::size_t kMaxCells = std::size_t{1} << 26;

  ColorGridSeries();

  // Declared grid size; storage for it is made at once. Points beyond it grow the grid.
  // A size whose grid would hold more than kMaxCells cells is refused (false, unchanged).
  int NumXValues() const { return numX_; }
  int NumZValues() const { return numZ_; }
  bool SetNumXValues(int count);
  bool SetNumZValues(int count);

  // Sets cell (x, z) to y. x and z are rounded to whole cells; a cell outside
  // 0 .. kMaxSide - 1, or one that would grow the grid beyond kMaxCells, is refused (false).
  bool AddXYZ(double x, double y, double z);
  double Value(int x, int z) const;
  void Clear() override;
  // Cells of the grid (NumX × NumZ), set or not.
  std::size_t Count() const override {
    return static_cast<std::size_t>(numX_) * static_cast<std::size_t>(numZ_);
  }
  // Smallest and largest value set.
  Range ValueRange() const;

  bool SinglePrecision() const { return !wide_; }
  std::size_t StorageBytes() const;
  // The NumZ values of column x (valid x only), in the storage's precision: for drawing
  // and writing without a call per cell. NaN marks cells never set.
  std::span<const float> SingleColumn(int x) const;
  std::span<const double> DoubleColumn(int x) const;

  PaletteStyle GetPaletteStyle() const { return paletteStyle_; }
  void SetPaletteStyle(PaletteStyle style);
  // A settings index 0..4; any other index gives the strong palette.
  void SetPaletteStyleIndex(int index);
  int PaletteSteps() const { return paletteSteps_; }
  void SetPaletteSteps(int steps);
  // Value span of one palette entry; 0 spreads the entries over the value range.
  double PaletteStep() const { return paletteStep_; }
  void SetPaletteStep(double step);
  // Smooth colour transitions when the cells are drawn larger than a pixel.
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool smoothing);
  // The palette in use for the current values.
  Palette MakePalette() const;

  bool HasFill() const override { return true; }
  SeriesExtent Extent() const override;

 private:
  // Room for cell (x, z) and the declared size; false when that passes kMaxCells.
  bool Grow(int x, int z);
  void Relayout(int newStride);
  void Widen();

  int numX_ = 0, numZ_ = 0;  // grid size
  int stride_ = 0;           // cells stored per x
  int columns_ = 0;          // columns allocated
  bool wide_ = false;
  GridStore<float> single_;
  GridStore<double> double_;
  mutable Range range_;
  mutable bool rangeDirty_ = false;
  PaletteStyle paletteStyle_ = PaletteStyle::Strong;
  int paletteSteps_ = 32;
  double paletteStep_ = 0;
  bool smoothing_ = false;
};

}  // namespace chart
