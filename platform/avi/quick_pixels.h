#pragma once
// Fast pixel access to a device-independent bitmap: single pixels are read and written in
// the bitmap's memory through a routine chosen once per attach from its bits per pixel.
// Coordinates are not checked; the caller keeps 0 ≤ x < Width and 0 ≤ y < Height.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/avi/dib.h"

namespace avi {

// Colours with red in the low byte, green in the second and blue in the third.
using Colour = std::uint32_t;

// An attach to a bitmap whose format has no routine.
struct AssertionFailed : std::logic_error {
  using std::logic_error::logic_error;
};

class TQuickPixels {
 public:
  static constexpr Colour kNoCachedColour = 0x7FFFFFF;

  // Binds to the bitmap (again whenever called). AssertionFailed "Bitmap format is not
  // supported" for a device-dependent bitmap or an unknown custom layout.
  void Attach(Dib& bitmap);
  // Records n and binds the routines for 1, 4, 8, 15, 16, 24 or 32 bits; other values leave
  // the routines as they are.
  void SetBitsPerPixel(int n);

  void SetPixel(int x, int y, Colour colour) { (this->*setPixel_)(x, y, colour); }
  Colour GetPixel(int x, int y) const { return (this->*getPixel_)(x, y); }

  // Start of pixel row y.
  std::uint8_t* Row(int y) const { return ScanLine0 + static_cast<std::ptrdiff_t>(y) * LineStride; }

  // How often a palette was searched for a nearest colour (runs of one colour search once).
  long PaletteLookups() const { return paletteLookups_; }

  Dib* Bitmap = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BitsPerPixel = 0;
  std::uint8_t* ScanLine0 = nullptr;
  std::int32_t LineStride = 0;
  PixelFormat Format = PixelFormat::Device;

 private:
  // A logical palette entry: red, green, blue, flags.
  struct LogicalEntry {
    std::uint8_t Red, Green, Blue, Flags;
  };

  std::uint8_t NearestIndex(Colour colour);
  Colour PaletteColour(std::uint8_t index) const;

  void SetPixel1(int x, int y, Colour c);
  void SetPixel4(int x, int y, Colour c);
  void SetPixel8(int x, int y, Colour c);
  void SetPixel15(int x, int y, Colour c);
  void SetPixel16(int x, int y, Colour c);
  void SetPixel24(int x, int y, Colour c);
  void SetPixel32(int x, int y, Colour c);
  Colour GetPixel1(int x, int y) const;
  Colour GetPixel4(int x, int y) const;
  Colour GetPixel8(int x, int y) const;
  Colour GetPixel15(int x, int y) const;
  Colour GetPixel16(int x, int y) const;
  Colour GetPixel24(int x, int y) const;
  Colour GetPixel32(int x, int y) const;
  void SetNothing(int, int, Colour) {}
  Colour GetNothing(int, int) const { return 0; }

  std::vector<LogicalEntry> palette_;  // the palette handle of this attach
  std::uint8_t cachedIndex_ = 0;
  Colour cachedColour_ = kNoCachedColour;
  long paletteLookups_ = 0;
  void (TQuickPixels::*setPixel_)(int, int, Colour) = &TQuickPixels::SetNothing;
  Colour (TQuickPixels::*getPixel_)(int, int) const = &TQuickPixels::GetNothing;
};

}  // namespace avi
