#pragma once
// The spectrum grid stream of an operation: a 32-byte header and one byte per point of
// the spectrogram. Little endian, no padding:
//   0 int32 band base, 4 int32 bands per decade, 8 int32 NX (windows), 12 int32 NZ (band
//   rows), 16 double min (smallest deflection), 24 double step ((largest − min) / 255),
//   32 NX × NZ bytes, window after window, band 0 first: Round((y − min) / step), all 0
//   when step is 0. A reader restores byte × step + min.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wb {

class Spectrogram;
struct TOperationData;

inline constexpr std::size_t kSpectrumGridHeaderSize = 32;

struct SpectrumGridHeader {
  std::int32_t BandBase = 0;
  std::int32_t PointsPerDecade = 0;
  std::int32_t WindowCount = 0;  // NX
  std::int32_t RowCount = 0;     // NZ
  double Min = 0;
  double Step = 0;
};

// The stream image of a spectrogram. Values that are not finite are left out of min and
// step and stored as byte 0.
std::vector<std::uint8_t> EncodeSpectrumGrid(const Spectrogram& spectrogram);

// Replaces the operation's spectrum grid stream, its storage chosen from the image size.
void StoreSpectrumGrid(const Spectrogram& spectrogram, TOperationData& operation);

// The header of a stored grid; nothing when the bytes are shorter than it.
std::optional<SpectrumGridHeader> ReadSpectrumGridHeader(std::span<const std::uint8_t> bytes);

// "" when the bytes hold a whole grid with points, a finite min and a finite step of at least
// 0; else what is wrong with them.
std::string CheckSpectrumGrid(std::span<const std::uint8_t> bytes);

// Loads a stored grid into a spectrogram (cleared first; its bands set from the header).
// The points are loaded only when CheckSpectrumGrid finds nothing wrong; returns whether
// they were.
bool DecodeSpectrumGrid(std::span<const std::uint8_t> bytes, Spectrogram& spectrogram);

}  // namespace wb
