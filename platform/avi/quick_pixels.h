#pragma once
// Fast pixel access to a device-independent bitmap: single pixels are read and written in
// the bitmap's memory through a routine chosen once per attach from its bits per pixel.
// Coordinates are not checked; the caller keeps 0 ≤ x < Width and 0 ≤ y < Height.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/avi/dib.h"
#include "platform/bgr_color.h"

namespace avi {

// Pixels are read and written as the system's colours (red in the low byte); a color
// read from a palette carries the entry's flags in its high byte.
using Color = bgr::Color;

// An attach to a bitmap whose format has no routine.
struct AssertionFailed : std::logic_error {
  using std::logic_error::logic_error;
};

class TQuickPixels {
 public:
  static constexpr Color kNoCachedColor{0x7FFFFFF};

  // Binds to the bitmap (again whenever called). AssertionFailed "Bitmap format is not
  // supported" for a device-dependent bitmap or an unknown custom layout.
  void Attach(Dib& bitmap);
  // Records n and binds the routines for 1, 4, 8, 15, 16, 24 or 32 bits; other values leave
  // the routines as they are.
  void SetBitsPerPixel(int n);

  void SetPixel(int x, int y, Color color) { (this->*setPixel_)(x, y, color); }
  Color GetPixel(int x, int y) const { return (this->*getPixel_)(x, y); }

  // Start of pixel row y.
  std::uint8_t* Row(int y) const { return ScanLine0 + static_cast<std::ptrdiff_t>(y) * LineStride; }

  // How often a palette was searched for a nearest color (runs of one color search once).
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

  std::uint8_t NearestIndex(Color color);
  Color PaletteColor(std::uint8_t index) const;

  void SetPixel1(int x, int y, Color c);
  void SetPixel4(int x, int y, Color c);
  void SetPixel8(int x, int y, Color c);
  void SetPixel15(int x, int y, Color c);
  void SetPixel16(int x, int y, Color c);
  void SetPixel24(int x, int y, Color c);
  void SetPixel32(int x, int y, Color c);
  Color GetPixel1(int x, int y) const;
  Color GetPixel4(int x, int y) const;
  Color GetPixel8(int x, int y) const;
  Color GetPixel15(int x, int y) const;
  Color GetPixel16(int x, int y) const;
  Color GetPixel24(int x, int y) const;
  Color GetPixel32(int x, int y) const;
  void SetNothing(int, int, Color) {}
  Color GetNothing(int, int) const { return Color(); }

  std::vector<LogicalEntry> palette_;  // the palette handle of this attach
  std::uint8_t cachedIndex_ = 0;
  Color cachedColor_ = kNoCachedColor;
  long paletteLookups_ = 0;
  void (TQuickPixels::*setPixel_)(int, int, Color) = &TQuickPixels::SetNothing;
  Color (TQuickPixels::*getPixel_)(int, int) const = &TQuickPixels::GetNothing;
};

}  // namespace avi
