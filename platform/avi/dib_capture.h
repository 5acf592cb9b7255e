#pragma once
// A bitmap in the device-independent form frames of a clip are written in: a 40-byte
// information header, a palette for 8 bits or fewer, and the pixel rows from the bottom
// up. 1, 4, 8 and 24 bits are written as they are; 15, 16 and 32 bits are written as 24.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/avi/dib.h"

namespace avi {

inline constexpr std::size_t kDibInfoHeaderSize = 40;

struct DibInfoHeader {
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // positive: rows from the bottom up
  std::uint16_t Planes = 1;
  std::uint16_t BitCount = 0;  // as written
  std::uint32_t Compression = 0;
  std::uint32_t SizeImage = 0;
  std::int32_t XPelsPerMeter = 0;
  std::int32_t YPelsPerMeter = 0;
  std::uint32_t ClrUsed = 0;
  std::uint32_t ClrImportant = 0;

  // The 40 bytes, little-endian.
  void WriteTo(std::span<std::uint8_t, kDibInfoHeaderSize> out) const;
};

// The header of the bitmap's device-independent form. A bitmap without addressable
// pixels (device-dependent) gives bit count 0 and image size 0.
DibInfoHeader FillDibInfoHeader(const Dib& bitmap);

struct DibSizes {
  std::size_t HeaderSize = 0;  // information header and palette
  std::size_t ImageSize = 0;   // pixel rows
};

DibSizes QueryDibSizes(const Dib& bitmap);

// Writes the header (with the bitmap's palette) and the rows into the buffers. False when
// the bitmap has no pixels or a buffer is smaller than QueryDibSizes asks for.
bool CaptureDib(const Dib& bitmap, std::span<std::uint8_t> header, std::span<std::uint8_t> image);

}  // namespace avi
