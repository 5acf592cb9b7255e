/*
 * Decodes the byte blocks stored with a strategy's results into chart series and screen bitmaps.
 * The readers take only whole records and wrap their additions in an Updating bracket; the two
 * grid readers check their dimensions with GridFits before sizing the series. For pictures,
 * FitPictureRect centres a bitmap in a target size and FittedPicture samples it nearest-neighbour
 * into opaque ARGB.
 */
#include "app/pages/result_streams.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "model/byte_io.h"
#include "platform/avi/dib.h"
#include "simulation/spectrum_grid.h"

namespace wb {

namespace {

constexpr std::size_t kGridHeader = 9;  // NumX, NumZ, flag

// The bracket of one series' update: the chart hears of the points once.
class Updating {
 public:
  // EndUpdate in the destructor closes the bracket on every exit.
  explicit Updating(chart::Series& s) : s_(s) { s_.BeginUpdate(); }
  ~Updating() { s_.EndUpdate(); }
  Updating(const Updating&) = delete;
  Updating& operator=(const Updating&) = delete;

 private:
  chart::Series& s_;
};

// Whether a grid of nx × nz cells of `cellBytes` each fits the bytes after `offset`.
bool GridFits(std::span<const std::uint8_t> bytes, std::size_t offset, std::int32_t nx,
              std::int32_t nz, std::uint64_t cellBytes) {
  // Sides or cell counts above the series limits are rejected; the product is taken in 64 bits,
  // and the offset is checked before it is subtracted. Example: 3 × 4 cells of 4 bytes after
  // offset 9 need at least 57 bytes.
  if (nx <= 0 || nz <= 0) return false;
  if (nx > chart::ColorGridSeries::kMaxSide || nz > chart::ColorGridSeries::kMaxSide) {
    return false;
  }
  const std::uint64_t cells = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(nz);
  if (cells > chart::ColorGridSeries::kMaxCells) return false;
  return bytes.size() >= offset && cells * cellBytes <= bytes.size() - offset;
}

}  // namespace

void ReadColorGridData(std::span<const std::uint8_t> bytes, chart::ColorGridSeries& series) {
  // Cells follow the header x-major, 4 bytes each, read as signed unless the flag byte is nonzero.
  if (bytes.size() <= kGridHeader) return;
  const auto nx = GetLE<std::int32_t>(bytes, 0);
  const auto nz = GetLE<std::int32_t>(bytes, 4);
  const bool unsignedValues = bytes[8] != 0;
  // A grid that does not fit adds no points, yet the series is still activated below.
  if (GridFits(bytes, kGridHeader, nx, nz, 4)) {
    const Updating bracket(series);
    series.SetNumXValues(nx);
    series.SetNumZValues(nz);
    std::size_t at = kGridHeader;
    for (std::int32_t x = 0; x < nx; ++x) {
      for (std::int32_t z = 0; z < nz; ++z, at += 4) {
        const double v = unsignedValues ? static_cast<double>(GetLE<std::uint32_t>(bytes, at))
                                        : static_cast<double>(GetLE<std::int32_t>(bytes, at));
        series.AddXYZ(x, v, z);
      }
    }
  }
  series.SetActive(true);
}

void ReadArrowSeriesData(std::span<const std::uint8_t> bytes, chart::ArrowSeries& series) {
  // Arrows are 16 bytes of four int32; a trailing remainder is ignored.
  const std::size_t count = bytes.size() / 16;
  {
    const Updating bracket(series);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = i * 16;
      series.AddArrow(GetLE<std::int32_t>(bytes, at), GetLE<std::int32_t>(bytes, at + 4),
                      GetLE<std::int32_t>(bytes, at + 8), GetLE<std::int32_t>(bytes, at + 12));
    }
  }
  if (count > 0) series.SetActive(true);
}

void ReadSeriesInt(std::span<const std::uint8_t> bytes, chart::XYSeries& series) {
  const std::size_t count = bytes.size() / 8;
  const Updating bracket(series);
  // Points are appended after those already in the series, and this reader does not activate it.
  series.Reserve(series.Count() + count);
  for (std::size_t i = 0; i < count; ++i) {
    series.Add(GetLE<std::int32_t>(bytes, i * 8), GetLE<std::int32_t>(bytes, i * 8 + 4));
  }
}

void ReadSeriesSingle(std::span<const std::uint8_t> bytes, chart::XYSeries& series) {
  // Same 8-byte layout with two floats, but the series is activated when any point was read.
  const std::size_t count = bytes.size() / 8;
  {
    const Updating bracket(series);
    series.Reserve(series.Count() + count);
    for (std::size_t i = 0; i < count; ++i) {
      series.Add(GetLE<float>(bytes, i * 8), GetLE<float>(bytes, i * 8 + 4));
    }
  }
  if (count > 0) series.SetActive(true);
}

bool ReadSpectrumGrid(std::span<const std::uint8_t> bytes, chart::ColorGridSeries& series,
                      std::int32_t& bandBase, std::int32_t& pointsPerDecade) {
  const auto header = ReadSpectrumGridHeader(bytes);
  if (!header) return false;
  // Band base and points per decade are written out as soon as the header parses, even if the grid
  // is then rejected.
  bandBase = header->BandBase;
  pointsPerDecade = header->PointsPerDecade;
  const std::int32_t nx = header->WindowCount, nz = header->RowCount;
  if (!CheckSpectrumGrid(bytes).empty() || !GridFits(bytes, kSpectrumGridHeaderSize, nx, nz, 1)) {
    return false;
  }
  const Updating bracket(series);
  series.SetNumXValues(nx);
  series.SetNumZValues(nz);
  std::size_t at = kSpectrumGridHeaderSize;
  // Starting at 0, an all-negative grid yields a palette step of 0.
  double largest = 0;
  for (std::int32_t x = 0; x < nx; ++x) {
    for (std::int32_t z = 0; z < nz; ++z, ++at) {
      // One byte per cell scaled by the header: byte 200 with Step 0.5 and Min −10 gives 90.
      const double v = bytes[at] * header->Step + header->Min;
      largest = std::max(largest, v);
      series.AddXYZ(x, v, z);
    }
  }
  // The colours spread over this grid's own values, not over the last analysis shown.
  SpreadSpectrumPalette(series, largest);
  return true;
}

void SpreadSpectrumPalette(chart::ColorGridSeries& series, double largest) {
  // Largest 90 over 30 palette steps gives a step of 3; the divisor is at least 1, and a largest
  // of 0 or below gives 0.
  series.SetPaletteStep(largest > 0 ? largest / std::max(1, series.PaletteSteps()) : 0.0);
}

PictureRect FitPictureRect(int imageWidth, int imageHeight, int bitmapWidth, int bitmapHeight) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return {};
  // Example: a 200×100 bitmap in a 400×300 image scales by min(3, 2) = 2 to 400×200 at left 0, top
  // 50.
  const double s = std::min(static_cast<double>(imageHeight) / bitmapHeight,
                            static_cast<double>(imageWidth) / bitmapWidth);
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  PictureRect r;
  r.left = round((imageWidth - bitmapWidth * s) / 2);
  r.top = round((imageHeight - bitmapHeight * s) / 2);
  r.right = r.left + round(bitmapWidth * s);
  r.bottom = r.top + round(bitmapHeight * s);
  return r;
}

vcl::Bitmap FittedEmulationPicture(std::span<const std::uint8_t> bmp, int width, int height) {
  if (bmp.empty() || width <= 0 || height <= 0) return {};
  avi::Dib dib;
  try {
    dib = avi::Dib::FromBmp(bmp);
  } catch (const std::exception&) {
    return {};  // a malformed picture stays hidden
  }
  return FittedPicture(dib, width, height);
}

// Fitting to the picture's own size gives scale 1, so each pixel maps to itself.
vcl::Bitmap BitmapOf(const avi::Dib& dib) { return FittedPicture(dib, dib.Width(), dib.Height()); }

vcl::Bitmap FittedPicture(const avi::Dib& dib, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int bw = dib.Width(), bh = dib.Height();
  const int bytesPerPixel = dib.BitCount() / 8;
  if (bw <= 0 || bh <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4)) return {};

  vcl::Bitmap out;
  out.width = width;
  out.height = height;
  // Starts opaque black, so the margins outside the centred rectangle stay black.
  out.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
  const PictureRect r = FitPictureRect(width, height, bw, bh);
  const std::int64_t rw = r.right - r.left, rh = r.bottom - r.top;
  if (rw <= 0 || rh <= 0) return out;
  for (int y = std::max(0, r.top); y < std::min(height, r.bottom); ++y) {
    // Nearest row in 64-bit arithmetic, clamped to the last: stretching 100 rows over rh 200 uses
    // each source row twice.
    const auto sy = static_cast<int>((y - r.top) * static_cast<std::int64_t>(bh) / rh);
    const std::uint8_t* row = dib.ScanLine(std::min(sy, bh - 1));
    std::uint32_t* line = &out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    for (int x = std::max(0, r.left); x < std::min(width, r.right); ++x) {
      const auto sx = static_cast<int>((x - r.left) * static_cast<std::int64_t>(bw) / rw);
      const std::uint8_t* p =
          row + static_cast<std::ptrdiff_t>(std::min(sx, bw - 1)) * bytesPerPixel;
      // Pixel bytes are read blue, green, red, as BMP stores them, and packed with full alpha.
      line[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  return out;
}

}  // namespace wb
