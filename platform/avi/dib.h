#pragma once
// A device-independent bitmap held in our own memory: 1, 4, 8, 15, 16, 24 or 32 bits per
// pixel, a palette for 8 bits or fewer, rows stored top-down or bottom-up with a 4-byte
// aligned stride, and the standard bitmap file image (file header, information header,
// bit fields, palette, rows from the bottom up). Frames of AVI clips are made of these.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/bgr_color.h"

namespace avi {

// The formats a bitmap can have, as the drawing library names them. Device stands for a
// device-dependent bitmap: it has no pixel memory of its own that we could address.
enum class PixelFormat : std::uint8_t {
  Device,
  Bits1,
  Bits4,
  Bits8,
  Bits15,
  Bits16,
  Bits24,
  Bits32,
  Custom
};

// biCompression of the information header.
enum class Compression : std::uint32_t { Rgb = 0, BitFields = 3 };

enum class RowOrder : std::uint8_t { BottomUp, TopDown };

// One palette slot as a bitmap stores it (blue, green, red, reserved).
struct PaletteEntry {
  std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// Red, green and blue masks of a bit-field layout.
using BitMasks = std::array<std::uint32_t, 3>;

// A bitmap image that cannot be read.
struct BadBitmap : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Dib {
 public:
  // An empty device-dependent bitmap.
  Dib() = default;
  // A bitmap of a standard format (not Device or Custom), filled with zeros; a palette
  // format gets a grey ramp, like a fresh bitmap of the drawing library. Sizes are
  // checked: std::length_error beyond kMaxBytes, std::invalid_argument when negative.
  Dib(int width, int height, PixelFormat format, RowOrder order = RowOrder::BottomUp);
  // A 16- or 32-bit layout given by its bit count, compression and masks (format Custom).
  static Dib Custom(int width, int height, int bitCount, Compression compression, BitMasks masks,
                    RowOrder order = RowOrder::BottomUp);
  // A device-dependent bitmap of that size: no addressable pixels.
  static Dib DeviceDependent(int width, int height);
  // Reads a bitmap file image (uncompressed or bit fields; 1 to 32 bits). BadBitmap when
  // the image is cut short, not a bitmap, beyond kMaxBytes, or has rows without width (or
  // width without rows).
  static Dib FromBmp(std::span<const std::uint8_t> image);

  static constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int BitCount() const { return bitCount_; }  // bits per stored pixel (15 bits store 16)
  Compression GetCompression() const { return compression_; }
  const BitMasks& Masks() const { return masks_; }
  RowOrder Order() const { return order_; }
  std::int32_t Stride() const { return stride_; }  // bytes per stored row

  // Row y of the picture, 0 being the top row, whatever the storage order.
  std::uint8_t* ScanLine(int y);
  const std::uint8_t* ScanLine(int y) const;
  std::span<std::uint8_t> Bits() { return bits_; }
  std::span<const std::uint8_t> Bits() const { return bits_; }
  std::span<PaletteEntry> Palette() { return palette_; }
  std::span<const PaletteEntry> Palette() const { return palette_; }

  // Every pixel of every row, for 24 bits.
  void Fill24(bgr::Color color);

  // Bytes of the pixel rows (stride × height): the size of the device-independent image.
  std::size_t ImageSize() const { return bits_.size(); }
  // The standard bitmap file image, rows from the bottom up.
  std::vector<std::uint8_t> ToBmp() const;

 private:
  void Allocate(int width, int height, int bitCount, RowOrder order);

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Device;
  int bitCount_ = 0;
  Compression compression_ = Compression::Rgb;
  BitMasks masks_{};
  RowOrder order_ = RowOrder::BottomUp;
  std::int32_t stride_ = 0;
  std::vector<std::uint8_t> bits_;
  std::vector<PaletteEntry> palette_;
};

}  // namespace avi
