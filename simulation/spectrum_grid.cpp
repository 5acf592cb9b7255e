/*
 * Turns a spectrogram into the grid stream image, stores that image in an operation and reads it
 * back. EncodeSpectrumGrid quantises every value to a byte between the finite extremes and puts
 * min and step in the header. StoreSpectrumGrid resets the operation's stream and writes the
 * image. DecodeSpectrumGrid reads the header, sets the bands and checks the bytes with
 * CheckSpectrumGrid before restoring byte × step + min window by window.
 */
#include "simulation/spectrum_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/byte_io.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "simulation/spectrum_model.h"

namespace wb {
namespace {

// The header fields are 32-bit, so larger counts are stored as the int32 maximum.
std::int32_t ClampToInt32(std::size_t n) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::vector<std::uint8_t> EncodeSpectrumGrid(const Spectrogram& spectrogram) {
  const std::span<const double> values = spectrogram.Values();
  // No points, no windows: the grid's X and Z counts are counts of distinct point values.
  const std::size_t windows = values.empty() ? 0 : spectrogram.WindowCount();
  const std::size_t rows = values.empty() ? 0 : spectrogram.RowCount();
  const double min = spectrogram.Smallest();
  // Spreads min..largest over levels 0..255; e.g. min 0.002 and largest 0.053 give step 0.0002,
  // and y = 0.0272 maps to level 126.
  double step = (spectrogram.Largest() - min) / 255;
  // A span wider than the largest double: the step from the two ends apart stays finite.
  const bool wide = std::isinf(step) && std::isfinite(min) && std::isfinite(spectrogram.Largest());
  // When largest − min overflows to infinity, e.g. min −1e308 and largest 1e308, dividing each end
  // by 255 first keeps the step finite. For the same reason the loop computes levels as y/step −
  // min/step.
  if (wide) step = spectrogram.Largest() / 255 - min / 255;

  std::vector<std::uint8_t> image(kSpectrumGridHeaderSize + values.size(), 0);
  const std::span<std::uint8_t> header(image.data(), kSpectrumGridHeaderSize);
  PutLE<std::int32_t>(header, 0, spectrogram.BandBase());
  PutLE<std::int32_t>(header, 4, spectrogram.PointsPerDecade());
  PutLE<std::int32_t>(header, 8, ClampToInt32(windows));
  PutLE<std::int32_t>(header, 12, ClampToInt32(rows));
  PutLE<double>(header, 16, min);
  PutLE<double>(header, 24, step);
  // A step of 0 (all finite values equal, or none) leaves every byte 0, so a reader restores min
  // everywhere.
  if (step > 0 && std::isfinite(step)) {
    std::uint8_t* cell = image.data() + kSpectrumGridHeaderSize;
    for (double y : values) {
      const double level = std::nearbyint(wide ? y / step - min / step : (y - min) / step);
      *cell++ = std::isfinite(level) ? static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0)) : 0;
    }
  }
  return image;
}

void StoreSpectrumGrid(const Spectrogram& spectrogram, TOperationData& operation) {
  const std::vector<std::uint8_t> image = EncodeSpectrumGrid(spectrogram);
  if (!operation.SpectrumGridStream) operation.SpectrumGridStream = NewResultStream();
  ResetResultStream(*operation.SpectrumGridStream, static_cast<std::int64_t>(image.size()));
  operation.SpectrumGridStream->Write(image);
}

std::optional<SpectrumGridHeader> ReadSpectrumGridHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSpectrumGridHeaderSize) return std::nullopt;
  SpectrumGridHeader header;
  header.BandBase = GetLE<std::int32_t>(bytes, 0);
  header.PointsPerDecade = GetLE<std::int32_t>(bytes, 4);
  header.WindowCount = GetLE<std::int32_t>(bytes, 8);
  header.RowCount = GetLE<std::int32_t>(bytes, 12);
  header.Min = GetLE<double>(bytes, 16);
  header.Step = GetLE<double>(bytes, 24);
  return header;
}

std::string CheckSpectrumGrid(std::span<const std::uint8_t> bytes) {
  const auto header = ReadSpectrumGridHeader(bytes);
  if (!header) return "shorter than the header";
  // A grid encoded from an empty spectrogram has zero counts and fails here.
  if (header->WindowCount <= 0 || header->RowCount <= 0) return "no points";
  if (!std::isfinite(header->Min)) return "the smallest value is not finite";
  if (!std::isfinite(header->Step) || header->Step < 0) {
    return "the step is not a finite number of at least 0";
  }
  const auto windows = static_cast<std::size_t>(header->WindowCount);
  const auto rows = static_cast<std::size_t>(header->RowCount);
  // Dividing, rather than multiplying windows by rows, cannot overflow; e.g. 10 rows and 95 point
  // bytes give 9, fewer than 10 windows.
  if ((bytes.size() - kSpectrumGridHeaderSize) / rows < windows) return "the points are cut short";
  return "";
}

bool DecodeSpectrumGrid(std::span<const std::uint8_t> bytes, Spectrogram& spectrogram) {
  spectrogram.Clear();
  const auto header = ReadSpectrumGridHeader(bytes);
  if (!header) return false;
  spectrogram.SetBands(header->BandBase, header->PointsPerDecade);
  // The bands are set before the check, so a grid that fails the check still leaves its band
  // layout in the spectrogram, with no points.
  if (!CheckSpectrumGrid(bytes).empty()) return false;
  const auto windows = static_cast<std::size_t>(header->WindowCount);
  const auto rows = static_cast<std::size_t>(header->RowCount);
  std::vector<double> column(rows);
  const std::uint8_t* cell = bytes.data() + kSpectrumGridHeaderSize;
  for (std::size_t x = 0; x < windows; ++x) {
    // The one column buffer is refilled for each window before AddWindow appends it.
    for (double& y : column) y = *cell++ * header->Step + header->Min;
    spectrogram.AddWindow(column);
  }
  return true;
}

}  // namespace wb
