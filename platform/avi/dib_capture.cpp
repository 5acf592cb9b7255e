/*
 * Turns a Dib into the header and row buffers of a clip frame. FillDibInfoHeader chooses the
 * written depth (16 and 32 bits become 24) and derives the row bytes from it, and QueryDibSizes
 * adds the palette to the header size. CaptureDib checks the caller's buffers against those sizes,
 * then writes the header, the palette and the rows from the bottom up. Rows of the same depth are
 * copied as they are; the others are converted pixel by pixel through TQuickPixels.
 */
#include "platform/avi/dib_capture.h"

#include <algorithm>
#include <cstring>

#include "platform/avi/quick_pixels.h"

namespace avi {
namespace {

void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::size_t RowBytes(std::int64_t width, int bits) {
  return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

// Device bitmaps, and bitmaps with no width or height, give no frame.
bool HasPixels(const Dib& bitmap) {
  return bitmap.Format() != PixelFormat::Device && bitmap.BitCount() > 0 && bitmap.Width() > 0 &&
         bitmap.Height() > 0;
}

// Rows of a 15-, 16- or 32-bit bitmap as 24-bit rows, through the bitmap's own reading
// routine (which knows its masks).
void WriteAs24(const Dib& bitmap, std::span<std::uint8_t> image, std::size_t stride) {
  TQuickPixels pixels;
  pixels.Attach(const_cast<Dib&>(bitmap));  // only read
  const int height = bitmap.Height();
  for (int y = 0; y < height; ++y) {
    // Picture row y lands at stored row height − 1 − y, so the top row is written last.
    std::uint8_t* out = image.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Color c = pixels.GetPixel(x, y);
      out[3 * x] = c.Blue();
      out[3 * x + 1] = c.Green();
      out[3 * x + 2] = c.Red();
    }
    // The padding after the 3 × width pixel bytes is zeroed.
    std::fill(out + 3 * static_cast<std::size_t>(bitmap.Width()), out + stride, std::uint8_t{0});
  }
}

}  // namespace

void DibInfoHeader::WriteTo(std::span<std::uint8_t, kDibInfoHeaderSize> out) const {
  std::uint8_t* p = out.data();
  Put32(p, kDibInfoHeaderSize);
  Put32(p + 4, static_cast<std::uint32_t>(Width));
  Put32(p + 8, static_cast<std::uint32_t>(Height));
  Put16(p + 12, Planes);
  Put16(p + 14, BitCount);
  Put32(p + 16, Compression);
  Put32(p + 20, SizeImage);
  Put32(p + 24, static_cast<std::uint32_t>(XPelsPerMeter));
  Put32(p + 28, static_cast<std::uint32_t>(YPelsPerMeter));
  Put32(p + 32, ClrUsed);
  Put32(p + 36, ClrImportant);
}

DibInfoHeader FillDibInfoHeader(const Dib& bitmap) {
  DibInfoHeader header;
  header.Width = bitmap.Width();
  header.Height = bitmap.Height();
  if (!HasPixels(bitmap)) return header;
  const int bits = bitmap.BitCount();
  // A palette depth lists all 2^bits entries: 256 at 8 bits.
  header.ClrUsed = bits <= 8 ? std::uint32_t{1} << bits : 0;
  header.BitCount = static_cast<std::uint16_t>(bits == 16 || bits == 32 ? 24 : bits);
  // Width 10 written at 24 bits gives rows of (240 + 31) / 32 × 4 = 32 bytes.
  header.SizeImage =
      static_cast<std::uint32_t>(RowBytes(bitmap.Width(), header.BitCount) * bitmap.Height());
  return header;
}

DibSizes QueryDibSizes(const Dib& bitmap) {
  const DibInfoHeader header = FillDibInfoHeader(bitmap);
  DibSizes sizes;
  // At 8 bits this gives 40 + 4 × 256 = 1064; a device bitmap gives 40, with image size 0.
  sizes.HeaderSize = kDibInfoHeaderSize + (header.BitCount == 24 ? 0 : 4 * header.ClrUsed);
  sizes.ImageSize = header.SizeImage;
  return sizes;
}

bool CaptureDib(const Dib& bitmap, std::span<std::uint8_t> header, std::span<std::uint8_t> image) {
  if (!HasPixels(bitmap)) return false;
  const DibInfoHeader info = FillDibInfoHeader(bitmap);
  const DibSizes sizes = QueryDibSizes(bitmap);
  if (header.size() < sizes.HeaderSize || image.size() < sizes.ImageSize) return false;

  info.WriteTo(header.first<kDibInfoHeaderSize>());
  if (info.BitCount != 24) {
    const auto palette = bitmap.Palette();
    for (std::size_t i = 0; i < info.ClrUsed; ++i) {
      // Entries past the bitmap's palette are written black, and the reserved byte is always 0.
      const PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
      std::uint8_t* at = header.data() + kDibInfoHeaderSize + 4 * i;
      at[0] = e.Blue;
      at[1] = e.Green;
      at[2] = e.Red;
      at[3] = 0;
    }
  }

  const std::size_t stride = RowBytes(bitmap.Width(), info.BitCount);
  if (info.BitCount != bitmap.BitCount()) {
    // Attach throws AssertionFailed for a custom layout it cannot map. The header has already been
    // written when false comes back.
    try {
      WriteAs24(bitmap, image, stride);
    } catch (const AssertionFailed&) {
      return false;  // a custom layout nobody can read
    }
    return true;
  }
  const int height = bitmap.Height();
  // The depths are the same, so this equals stride; the min keeps the copy inside the source row.
  const std::size_t used = RowBytes(bitmap.Width(), bitmap.BitCount());
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = image.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    std::memcpy(out, bitmap.ScanLine(y), std::min<std::size_t>(used, bitmap.Stride()));
  }
  return true;
}

}  // namespace avi
