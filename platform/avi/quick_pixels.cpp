/*
 * Reads and writes single pixels of a Dib at any supported depth. Attach records the bitmap's size
 * and picks a pair of per-depth get and set routines through SetBitsPerPixel. It also copies the
 * palette as red-green-blue entries and takes the address of the top row and the byte step to the
 * next one. Attach must therefore run again after the bitmap changes or is reallocated. In palette
 * depths, the setters match a color to its nearest palette entry and cache the last color with its
 * index.
 */
#include "platform/avi/quick_pixels.h"

#include <cstring>

namespace avi {
namespace {

std::uint8_t Red(Color c) { return c.Red(); }
std::uint8_t Green(Color c) { return c.Green(); }
std::uint8_t Blue(Color c) { return c.Blue(); }
// Channels above 255 are cut to their low byte.
Color Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return Color::FromChannels(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b));
}

// A 5-bit channel widened to 8 bits.
std::uint32_t Widen5(std::uint32_t c) { return (c * 135263) >> 14; }

// memcpy reads the two bytes at any alignment, in the machine's byte order.
std::uint16_t Word(const std::uint8_t* p) {
  std::uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}
void PutWord(std::uint8_t* p, std::uint16_t w) { std::memcpy(p, &w, 2); }

// The layout of a custom bitmap as one of the routines, or 0.
int CustomBitsPerPixel(const Dib& bitmap) {
  // Plain 16 bits and the 5-5-5 green mask map to the 15-bit routines, and the 5-6-5 green mask to
  // the 16-bit ones. 32 bits needs either no bit fields or a red mask of 0xFF0000. Every other
  // layout gives 0.
  const bool fields = bitmap.GetCompression() == Compression::BitFields;
  if (bitmap.BitCount() == 16) {
    if (!fields) return 15;
    if (bitmap.Masks()[1] == 0x7E0) return 16;
    if (bitmap.Masks()[1] == 0x3E0) return 15;
  } else if (bitmap.BitCount() == 32) {
    if (!fields || bitmap.Masks()[0] == 0xFF0000) return 32;
  }
  return 0;
}

}  // namespace

void TQuickPixels::Attach(Dib& bitmap) {
  // Reset first, so a failed attach is caught even after an earlier one succeeded.
  BitsPerPixel = 0;
  Bitmap = &bitmap;
  Width = bitmap.Width();
  Height = bitmap.Height();
  Format = bitmap.Format();
  switch (Format) {
    case PixelFormat::Bits1:
      SetBitsPerPixel(1);
      break;
    case PixelFormat::Bits4:
      SetBitsPerPixel(4);
      break;
    case PixelFormat::Bits8:
      SetBitsPerPixel(8);
      break;
    case PixelFormat::Bits15:
      SetBitsPerPixel(15);
      break;
    case PixelFormat::Bits16:
      SetBitsPerPixel(16);
      break;
    case PixelFormat::Bits24:
      SetBitsPerPixel(24);
      break;
    case PixelFormat::Bits32:
      SetBitsPerPixel(32);
      break;
    case PixelFormat::Custom:
      if (const int n = CustomBitsPerPixel(bitmap); n != 0) SetBitsPerPixel(n);
      break;
    case PixelFormat::Device:
      break;
  }
  // The throw comes after Bitmap and the sizes are set, but before the palette and row pointers
  // are.
  if (BitsPerPixel < 1) throw AssertionFailed("Bitmap format is not supported");

  palette_.clear();
  if (BitsPerPixel <= 8) {
    const auto entries = bitmap.Palette();
    // There are always 2^bits entries, so every index a pixel can hold has one; missing slots are
    // black.
    const std::size_t count = std::size_t{1} << BitsPerPixel;
    for (std::size_t i = 0; i < count; ++i) {
      const PaletteEntry e = i < entries.size() ? entries[i] : PaletteEntry{};
      palette_.push_back({e.Red, e.Green, e.Blue, 0});
    }
    // The palette may differ from the last bitmap's, so the cached color match is dropped.
    cachedColor_ = kNoCachedColor;
  }
  ScanLine0 = bitmap.ScanLine(0);
  // Bottom-up storage makes this step negative; with fewer than two rows it is 0.
  LineStride = Height >= 2 ? static_cast<std::int32_t>(bitmap.ScanLine(1) - ScanLine0) : 0;
}

void TQuickPixels::SetBitsPerPixel(int n) {
  BitsPerPixel = n;
  switch (n) {
    case 1:
      setPixel_ = &TQuickPixels::SetPixel1;
      getPixel_ = &TQuickPixels::GetPixel1;
      break;
    case 4:
      setPixel_ = &TQuickPixels::SetPixel4;
      getPixel_ = &TQuickPixels::GetPixel4;
      break;
    case 8:
      setPixel_ = &TQuickPixels::SetPixel8;
      getPixel_ = &TQuickPixels::GetPixel8;
      break;
    case 15:
      setPixel_ = &TQuickPixels::SetPixel15;
      getPixel_ = &TQuickPixels::GetPixel15;
      break;
    case 16:
      setPixel_ = &TQuickPixels::SetPixel16;
      getPixel_ = &TQuickPixels::GetPixel16;
      break;
    case 24:
      setPixel_ = &TQuickPixels::SetPixel24;
      getPixel_ = &TQuickPixels::GetPixel24;
      break;
    case 32:
      setPixel_ = &TQuickPixels::SetPixel32;
      getPixel_ = &TQuickPixels::GetPixel32;
      break;
    default:
      break;
  }
}

// Uses the squared distance over the three channels, and the strict less-than keeps the lowest
// index on ties. With a palette of black and white, color (100, 100, 100) gives 30000 against
// 72075, so index 0.
std::uint8_t TQuickPixels::NearestIndex(Color color) {
  if (color == cachedColor_) return cachedIndex_;
  cachedColor_ = color;
  // Counts only the lookups that missed the one-color cache.
  ++paletteLookups_;
  long best = -1;
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    const long dr = long{palette_[i].Red} - Red(color);
    const long dg = long{palette_[i].Green} - Green(color);
    const long db = long{palette_[i].Blue} - Blue(color);
    const long distance = dr * dr + dg * dg + db * db;
    if (best < 0 || distance < best) {
      best = distance;
      cachedIndex_ = static_cast<std::uint8_t>(i);
    }
  }
  return cachedIndex_;
}

Color TQuickPixels::PaletteColor(std::uint8_t index) const {
  // An index past the palette gives a default Color.
  if (index >= palette_.size()) return Color();
  const LogicalEntry& e = palette_[index];
  // The entry's flags go into the top byte of the color value.
  return Color(Rgb(e.Red, e.Green, e.Blue).Value() | std::uint32_t{e.Flags} << 24);
}

void TQuickPixels::SetPixel1(int x, int y, Color c) {
  std::uint8_t& byte = Row(y)[x / 8];
  // The leftmost pixel is the byte's high bit: x = 9 is bit 0x40 of byte 1. Any index other than 0
  // sets the bit.
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  byte = NearestIndex(c) != 0 ? (byte | bit) : (byte & ~bit);
}

void TQuickPixels::SetPixel4(int x, int y, Color c) {
  std::uint8_t& byte = Row(y)[x / 2];
  const std::uint8_t index = NearestIndex(c) & 0xF;
  // Even x goes to the high nibble, odd x to the low one.
  byte = x % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | index << 4)
                    : static_cast<std::uint8_t>((byte & 0xF0) | index);
}

void TQuickPixels::SetPixel8(int x, int y, Color c) { Row(y)[x] = NearestIndex(c); }

void TQuickPixels::SetPixel15(int x, int y, Color c) {
  // Keeps the top five bits of each channel, with red at bit 10.
  PutWord(Row(y) + 2 * x,
          static_cast<std::uint16_t>((Red(c) >> 3) << 10 | (Green(c) >> 3) << 5 | Blue(c) >> 3));
}

void TQuickPixels::SetPixel16(int x, int y, Color c) {
  PutWord(Row(y) + 2 * x,
          static_cast<std::uint16_t>((Red(c) >> 3) << 11 | (Green(c) >> 2) << 5 | Blue(c) >> 3));
}

void TQuickPixels::SetPixel24(int x, int y, Color c) {
  std::uint8_t* p = Row(y) + 3 * x;
  p[0] = Blue(c);
  p[1] = Green(c);
  p[2] = Red(c);
}

void TQuickPixels::SetPixel32(int x, int y, Color c) {
  std::uint8_t* p = Row(y) + 4 * x;
  p[0] = Blue(c);
  p[1] = Green(c);
  p[2] = Red(c);
  p[3] = 0;
}

Color TQuickPixels::GetPixel1(int x, int y) const {
  return PaletteColor((Row(y)[x / 8] & (0x80 >> (x % 8))) != 0 ? 1 : 0);
}

Color TQuickPixels::GetPixel4(int x, int y) const {
  const std::uint8_t byte = Row(y)[x / 2];
  return PaletteColor(x % 2 == 0 ? byte >> 4 : byte & 0xF);
}

Color TQuickPixels::GetPixel8(int x, int y) const { return PaletteColor(Row(y)[x]); }

Color TQuickPixels::GetPixel15(int x, int y) const {
  const std::uint16_t w = Word(Row(y) + 2 * x);
  // Widen5 stretches 0..31 to 0..255: 31 × 135263 >> 14 gives 255, and 0 gives 0.
  return Rgb(Widen5((w >> 10) & 0x1F), Widen5((w >> 5) & 0x1F), Widen5(w & 0x1F));
}

Color TQuickPixels::GetPixel16(int x, int y) const {
  const std::uint16_t w = Word(Row(y) + 2 * x);
  // The same factor over 6 bits, with a shift one larger: 63 gives 260, hence the clamp to 255.
  std::uint32_t green = (((w >> 5) & 0x3F) * 135263u) >> 15;
  if (green > 255) green = 255;
  return Rgb(Widen5((w >> 11) & 0x1F), green, Widen5(w & 0x1F));
}

Color TQuickPixels::GetPixel24(int x, int y) const {
  const std::uint8_t* p = Row(y) + 3 * x;
  return Rgb(p[2], p[1], p[0]);
}

Color TQuickPixels::GetPixel32(int x, int y) const {
  // Bytes are blue, green, red; the fourth is ignored.
  const std::uint8_t* p = Row(y) + 4 * x;
  return Rgb(p[2], p[1], p[0]);
}

}  // namespace avi
