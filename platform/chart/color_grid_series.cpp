/*
 * Stores a colour grid's values and derives its palette. Cells live column by column in one dense
 * buffer with stride_ cells per column and columns_ columns allocated; that buffer can be larger
 * than the declared NumX × NumZ. Grow and Relayout enlarge the buffer, AddXYZ writes cells, and
 * Value and the column spans read them. The buffer starts as floats; Widen converts it to doubles
 * for good when a value is not exactly a float. The value range widens as cells are added and is
 * rescanned lazily after an overwrite.
 */
#include "platform/chart/color_grid_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t Cells(int columns, int rows) {
  return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

struct Stop {
  double at;
  Color color;
};

// Linear blend between the two stops around t, each channel rounded; t outside the stops clamps to
// the end colour. For t = 0.125 on the strong ramp, f = 0.5 between blue and aqua gives (0, 128,
// 255).
Color Interpolate(const std::vector<Stop>& stops, double t) {
  if (t <= stops.front().at) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const Stop& a = stops[i - 1];
      const Stop& b = stops[i];
      const double f = (t - a.at) / (b.at - a.at);
      auto mix = [f](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::nearbyint(p + (q - p) * f));
      };
      return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), 255};
    }
  }
  return stops.back().color;
}

// h is the 60-degree sector and x ramps within it. For 90 degrees, h = 1.5 and x = 0.5, which
// gives (128, 255, 0).
Color Hue(double degrees) {
  // Full saturation and value.
  const double h = std::fmod(degrees, 360.0) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  if (h < 1) {
    r = 1, g = x;
  } else if (h < 2) {
    r = x, g = 1;
  } else if (h < 3) {
    g = 1, b = x;
  } else if (h < 4) {
    g = x, b = 1;
  } else if (h < 5) {
    r = x, b = 1;
  } else {
    r = 1, b = x;
  }
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::nearbyint(v * 255)); };
  return {byte(r), byte(g), byte(b), 255};
}

}  // namespace

// Samples the style's ramp at evenly spaced points from 0 to 1, and a step count below 1 becomes
// 1. Rainbow runs the hue from 270 at the low end down to 0 (red) at the high end.
std::vector<Color> PaletteColors(PaletteStyle style, int steps) {
  steps = std::max(steps, 1);
  // The strong ramp halfway to white: low contrast, yet every level stands apart.
  static const std::vector<Stop> kPale = {{0.0, Color::Rgb(0x8080FF)},
                                          {0.25, Color::Rgb(0x80FFFF)},
                                          {0.5, Color::Rgb(0x80FF80)},
                                          {0.75, Color::Rgb(0xFFFF80)},
                                          {1.0, Color::Rgb(0xFF8080)}};
  static const std::vector<Stop> kStrong = {{0.0, Color::Rgb(0x0000FF)},
                                            {0.25, Color::Rgb(0x00FFFF)},
                                            {0.5, Color::Rgb(0x00FF00)},
                                            {0.75, Color::Rgb(0xFFFF00)},
                                            {1.0, Color::Rgb(0xFF0000)}};
  static const std::vector<Stop> kGray = {{0.0, colors::kBlack}, {1.0, colors::kWhite}};
  static const std::vector<Stop> kInvGray = {{0.0, colors::kWhite}, {1.0, colors::kBlack}};
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    // A single step takes the high end. Five steps give t = 0, 0.25, 0.5, 0.75 and 1, which hit
    // every pale or strong stop exactly.
    const double t = steps == 1 ? 1.0 : static_cast<double>(i) / (steps - 1);
    switch (style) {
      case PaletteStyle::Pale:
        out.push_back(Interpolate(kPale, t));
        break;
      case PaletteStyle::Strong:
        out.push_back(Interpolate(kStrong, t));
        break;
      case PaletteStyle::GrayScale:
        out.push_back(Interpolate(kGray, t));
        break;
      case PaletteStyle::InvertedGray:
        out.push_back(Interpolate(kInvGray, t));
        break;
      case PaletteStyle::Rainbow:
        out.push_back(Hue(270.0 * (1.0 - t)));
        break;
    }
  }
  return out;
}

ColorGridSeries::ColorGridSeries() : Series(SeriesKind::ColorGrid, colors::kWhite) {}

// The cell cap is checked against the current height before storage is touched. Storage grows only
// once a layout exists (stride_ > 0); otherwise only the count is recorded. Shrinking keeps the
// storage.
bool ColorGridSeries::SetNumXValues(int count) {
  count = std::clamp(count, 0, kMaxSide);
  if (Cells(count, numZ_) > kMaxCells) return false;
  if (count > 0 && stride_ > 0 && !Grow(count - 1, 0)) return false;
  numX_ = count;
  Changed();
  return true;
}

bool ColorGridSeries::SetNumZValues(int count) {
  count = std::clamp(count, 0, kMaxSide);
  if (Cells(numX_, count) > kMaxCells) return false;
  if (count > 0) {
    // With no column stored yet, the height only sets the stride, so later columns get full height
    // without relayouts. Otherwise storage grows to the new height, at least one column wide. A
    // count of 0 changes no storage.
    if (columns_ == 0 && numX_ == 0) {
      stride_ = std::max(stride_, count);  // layout chosen before any column exists
    } else if (!Grow(std::max(numX_, 1) - 1, count - 1)) {
      return false;
    }
  }
  numZ_ = count;
  Changed();
  return true;
}

// A huge-page hint where the platform defines MADV_HUGEPAGE; elsewhere it does nothing.
void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  madvise(data, bytes, MADV_HUGEPAGE);  // a hint: failure only costs speed
#else
  (void)data;
  (void)bytes;
#endif
}

std::size_t ColorGridSeries::StorageBytes() const {
  // Capacity, not size, so slack kept for growth is counted.
  return single_.capacity() * sizeof(float) + double_.capacity() * sizeof(double);
}

// Copies each allocated column into a buffer with newStride cells per column, keeping the first
// min(old, new) cells and filling the rest with NaN. For example, 3 columns going from stride 4 to
// 8 copy 4 cells each into 24. Only the current columns_ are moved; Grow appends new columns
// afterwards.
void ColorGridSeries::Relayout(int newStride) {
  const auto cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(newStride);
  const auto keep = static_cast<std::size_t>(std::min(stride_, newStride));
  auto move = [&](auto& values, auto fill) {
    std::remove_reference_t<decltype(values)> out;
    out.assign(cells, fill);
    for (std::size_t x = 0; x < static_cast<std::size_t>(columns_); ++x) {
      const auto* from = values.data() + x * static_cast<std::size_t>(stride_);
      std::copy(from, from + keep, out.data() + x * static_cast<std::size_t>(newStride));
    }
    values = std::move(out);
  };
  if (wide_) {
    move(double_, kNaN);
  } else {
    move(single_, std::numeric_limits<float>::quiet_NaN());
  }
  stride_ = newStride;
}

bool ColorGridSeries::Grow(int x, int z) {
  // Never fewer columns than allocated or declared. The stride shrinks only when doubling slack
  // must be given up to stay under kMaxCells.
  const int columns = std::max({columns_, x + 1, numX_});
  int rows = std::max(stride_, z + 1);
  if (Cells(columns, rows) > kMaxCells) {
    // Rows beyond the highest cell set are slack of an earlier doubling: give them up.
    rows = std::max(z + 1, numZ_);
    if (Cells(columns, rows) > kMaxCells) return false;
  }
  if (rows != stride_) {
    // Taller columns are doubled (a spectrum adds its bands one by one), up to the cap;
    // while there is at most one column a relayout is cheap: take the exact height.
    if (rows > stride_ && columns_ > 1) {
      const auto capRows = static_cast<int>(kMaxCells / static_cast<std::size_t>(columns));
      rows = std::max(rows, std::min(2 * stride_, capRows));
    }
    Relayout(rows);
  }
  // In x-major layout, new columns go at the end without a relayout and start as NaN.
  if (columns > columns_) {
    columns_ = columns;  // a declared width is allocated at once
    const std::size_t cells = Cells(columns_, stride_);
    if (wide_) {
      double_.resize(cells, kNaN);
    } else {
      single_.resize(cells, std::numeric_limits<float>::quiet_NaN());
    }
  }
  return true;
}

// Cell-for-cell copy with the same layout; only Clear returns the grid to floats.
void ColorGridSeries::Widen() {
  double_.assign(single_.size(), kNaN);
  std::copy(single_.data(), single_.data() + single_.size(), double_.data());
  single_.reset();
  wide_ = true;
}

namespace {
// The whole cell a coordinate names; false outside 0 .. kMaxSide - 1.
inline bool CellIndex(double v, int& cell) {
  // Whole in-range values pass straight through; anything else is rounded to nearest, with halves
  // to even under the default rounding mode (2.5 gives cell 2, 3.5 gives cell 4). NaN fails both
  // tests and is refused.
  if (v >= 0 && v < ColorGridSeries::kMaxSide) {
    const int i = static_cast<int>(v);
    if (i == v) {  // whole already: the usual case
      cell = i;
      return true;
    }
  }
  const double r = std::nearbyint(v);
  if (!(r >= 0 && r < ColorGridSeries::kMaxSide)) return false;
  cell = static_cast<int>(r);
  return true;
}
}  // namespace

bool ColorGridSeries::AddXYZ(double x, double y, double z) {
  int xi, zi;
  if (!CellIndex(x, xi) || !CellIndex(z, zi)) return false;
  // Grow runs before the offset is computed because it may change stride_.
  if ((xi >= columns_ || zi >= stride_) && !Grow(xi, zi)) return false;
  const std::size_t at = static_cast<std::size_t>(xi) * static_cast<std::size_t>(stride_) +
                         static_cast<std::size_t>(zi);
  if (!wide_) {
    const auto f = static_cast<float>(y);
    // A value stays single only if it converts back unchanged, or is NaN. Otherwise the whole grid
    // widens, and the write falls through to the double branch.
    if (static_cast<double>(f) == y || std::isnan(y)) {
      float& cell = single_[at];
      // Overwriting a set cell may remove an extreme, so the range must be rescanned. Until that
      // happens, each new value just widens the range.
      if (!std::isnan(cell)) rangeDirty_ = true;
      cell = f;
    } else {
      Widen();
    }
  }
  if (wide_) {
    double& cell = double_[at];
    if (!std::isnan(cell)) rangeDirty_ = true;
    cell = y;
  }
  // The declared size grows to cover the cell and never shrinks here.
  if (xi >= numX_) numX_ = xi + 1;
  if (zi >= numZ_) numZ_ = zi + 1;
  if (!rangeDirty_) range_.Include(y);
  Changed();
  return true;
}

double ColorGridSeries::Value(int x, int z) const {
  // The declared size can exceed storage, for example after SetNumXValues before any layout, so
  // both are checked.
  if (x < 0 || x >= numX_ || z < 0 || z >= numZ_ || z >= stride_ || x >= columns_) return kNaN;
  const std::size_t at =
      static_cast<std::size_t>(x) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(z);
  return wide_ ? double_[at] : static_cast<double>(single_[at]);
}

std::span<const float> ColorGridSeries::SingleColumn(int x) const {
  // Empty when the other precision is in use or x is out of range. The length is the declared
  // height capped at the stride.
  if (wide_ || x < 0 || x >= std::min(numX_, columns_)) return {};
  return {single_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(stride_),
          static_cast<std::size_t>(std::min(numZ_, stride_))};
}

std::span<const double> ColorGridSeries::DoubleColumn(int x) const {
  if (!wide_ || x < 0 || x >= std::min(numX_, columns_)) return {};
  return {double_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(stride_),
          static_cast<std::size_t>(std::min(numZ_, stride_))};
}

void ColorGridSeries::Clear() {
  // Clears the declared size and storage too, and returns to single precision.
  numX_ = numZ_ = stride_ = columns_ = 0;
  wide_ = false;
  single_.reset();
  double_.reset();
  range_ = {};
  rangeDirty_ = false;
  Changed();
}

Range ColorGridSeries::ValueRange() const {
  // Rescans every declared cell only after an overwrite; the cache is mutable, so a const read can
  // refresh it.
  if (rangeDirty_) {
    rangeDirty_ = false;
    range_ = {};
    for (int x = 0; x < numX_; ++x) {
      for (int z = 0; z < numZ_; ++z) range_.Include(Value(x, z));
    }
  }
  return range_;
}

void ColorGridSeries::SetPaletteStyle(PaletteStyle style) {
  paletteStyle_ = style;
  Changed();
}

void ColorGridSeries::SetPaletteStyleIndex(int index) {
  SetPaletteStyle(index >= 0 && index <= 4 ? static_cast<PaletteStyle>(index)
                                           : PaletteStyle::Strong);
}

void ColorGridSeries::SetPaletteSteps(int steps) {
  paletteSteps_ = std::clamp(steps, 1, 4096);
  Changed();
}

void ColorGridSeries::SetPaletteStep(double step) {
  // Zero, negative, infinite and NaN steps all become 0, which spreads the entries over the range.
  paletteStep_ = step > 0 && std::isfinite(step) ? step : 0;
  Changed();
}

void ColorGridSeries::SetSmoothing(bool smoothing) {
  smoothing_ = smoothing;
  Changed();
}

Palette ColorGridSeries::MakePalette() const {
  const Range r = ValueRange();
  Palette p;
  p.colors = PaletteColors(paletteStyle_, paletteSteps_);
  p.min = r.valid ? r.min : 0;
  const double span = r.valid ? r.max - r.min : 0;
  // Without a fixed step, the range is shared evenly among the colours: values 0..64 with 32
  // colours give step 2. An empty or flat range gives 0 and an infinite span gives infinity; both
  // become 1.
  p.step = paletteStep_ > 0 ? paletteStep_ : span / static_cast<double>(p.colors.size());
  if (!(p.step > 0) || !std::isfinite(p.step)) p.step = 1;
  return p;
}

// Cells are centred on whole coordinates, so the grid spans -0.5 to NumX - 0.5 and -0.5 to NumZ -
// 0.5. An empty grid returns the default extent.
SeriesExtent ColorGridSeries::Extent() const {
  SeriesExtent e;
  if (numX_ == 0 || numZ_ == 0) return e;
  e.horizontal.Include(-0.5);
  e.horizontal.Include(numX_ - 0.5);
  e.vertical.Include(-0.5);
  e.vertical.Include(numZ_ - 0.5);
  return e;
}

}  // namespace chart
