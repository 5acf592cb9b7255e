#pragma once
// Readers that turn stored result streams back into chart series, and the fit of the
// emulation picture into its panel. They never trust the sizes a stream declares: products
// are taken in 64 bits and checked against the bytes present, and a grid that does not fit
// whole adds nothing.

#include <cstdint>
#include <span>

#include "platform/chart/arrow_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/xy_series.h"
#include "platform/vcl/components.h"

namespace avi {
class Dib;
}

namespace wb {

class ResultStream;

// Network colour grid: int32 NumX, int32 NumZ, a flag byte (non-zero: values unsigned), then
// NumX × NumZ 32-bit values, x-major. Active whenever the stream holds more than 9 bytes.
void ReadColorGridData(std::span<const std::uint8_t> bytes, chart::ColorGridSeries& series);
// Records {int32 x0, y0, x1, y1}; active when there is at least one.
void ReadArrowSeriesData(std::span<const std::uint8_t> bytes, chart::ArrowSeries& series);
// Records {int32 x, int32 y}; leaves the activity to the caller.
void ReadSeriesInt(std::span<const std::uint8_t> bytes, chart::XYSeries& series);
// Records {single x, single y}; active when there is at least one.
void ReadSeriesSingle(std::span<const std::uint8_t> bytes, chart::XYSeries& series);

// The spectrum grid (32-byte header, then one byte per point). The band base and points per
// decade are put out whenever the header is there; the points only when the whole grid is.
// Returns whether points were added.
bool ReadSpectrumGrid(std::span<const std::uint8_t> bytes, chart::ColorGridSeries& series,
                      std::int32_t& bandBase, std::int32_t& pointsPerDecade);

// Spreads the spectrogram's palette over its own values: one step per palette step up to the
// largest deflection (0 when there is none).
void SpreadSpectrumPalette(chart::ColorGridSeries& series, double largest);

// Where a picture of bw × bh goes in an image of iw × ih: scaled to fit without distortion
// and centred, every coordinate rounded half to even.
struct PictureRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};
PictureRect FitPictureRect(int imageWidth, int imageHeight, int bitmapWidth, int bitmapHeight);

// The emulation picture as stored (a bitmap file image) stretched into a black image of the
// given size; empty (0 × 0) when the stream holds no readable picture of positive size.
vcl::Bitmap FittedEmulationPicture(std::span<const std::uint8_t> bmp, int width, int height);
// A 24- or 32-bit picture stretched the same way; empty for any other or an empty size.
vcl::Bitmap FittedPicture(const avi::Dib& dib, int width, int height);
// The picture as it is, pixel for pixel.
vcl::Bitmap BitmapOf(const avi::Dib& dib);

}  // namespace wb
