/*
 * Builds, converts and parses the bitmaps held in Dib. The constructor and Custom both end in
 * Allocate, which checks the size against kMaxBytes before setting any member, then gives zeroed
 * rows and, for 8 bits or fewer, a palette of 2^bits entries. ScanLine hides the storage order, so
 * ToBmp can always write rows from the bottom up by walking y down from the last row. FromBmp
 * checks the header and the length of the image before it builds a Dib of the matching format and
 * copies the rows in their stored order.
 */
#include "platform/avi/dib.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace avi {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

// Bits stored per pixel; 15 bits are stored in 16. Device, Custom and any other value give 0,
// which the constructor rejects.
int BitCountOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::Bits1:
      return 1;
    case PixelFormat::Bits4:
      return 4;
    case PixelFormat::Bits8:
      return 8;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16:
      return 16;
    case PixelFormat::Bits24:
      return 24;
    case PixelFormat::Bits32:
      return 32;
    default:
      return 0;
  }
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Little-endian reads; the caller makes sure at + 3 (or at + 1) lies inside the span.
std::uint32_t Get32(std::span<const std::uint8_t> in, std::size_t at) {
  return std::uint32_t{in[at]} | std::uint32_t{in[at + 1]} << 8 | std::uint32_t{in[at + 2]} << 16 |
         std::uint32_t{in[at + 3]} << 24;
}
std::uint16_t Get16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

// Bytes of one stored row: 4-byte aligned. Exact for any int width and up to 65535 bits.
std::int64_t RowBytes(std::int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Whether rows × height passes the limit, without forming a product that could overflow.
bool TooLarge(std::int64_t rowBytes, std::int64_t height) {
  // Height 0 never passes the limit. For integers, rowBytes × height > kMaxBytes holds exactly
  // when rowBytes > kMaxBytes / height with the division rounded down.
  return height != 0 && rowBytes > Dib::kMaxBytes / height;
}

}  // namespace

Dib::Dib(int width, int height, PixelFormat format, RowOrder order) {
  const int bits = BitCountOf(format);
  if (bits == 0) throw std::invalid_argument("not a standard device-independent format");
  format_ = format;
  // At 16 bits, red is in the top five bits, green in the next six and blue in the low five,
  // marked as bit fields. At 15 bits the compression stays Rgb and the masks only record the
  // five-bit layout.
  if (format == PixelFormat::Bits16) {
    compression_ = Compression::BitFields;
    masks_ = {0xF800, 0x7E0, 0x1F};
  } else if (format == PixelFormat::Bits15) {
    masks_ = {0x7C00, 0x3E0, 0x1F};
  }
  Allocate(width, height, bits, order);
  // Palette formats get an evenly spaced grey ramp: 2 entries give 0 and 255, and 16 entries give
  // steps of 17.
  if (bits <= 8) {
    const int count = 1 << bits;
    for (int i = 0; i < count; ++i) {
      const auto grey = static_cast<std::uint8_t>(i * 255 / (count - 1));
      palette_[i] = {grey, grey, grey, 0};
    }
  }
}

Dib Dib::Custom(int width, int height, int bitCount, Compression compression, BitMasks masks,
                RowOrder order) {
  // Only 16 and 32 bits are allowed, so a Custom bitmap never has a palette. The compression and
  // masks are kept as given.
  if (bitCount != 16 && bitCount != 32)
    throw std::invalid_argument("custom layouts are 16 or 32 bits");
  Dib dib;
  dib.format_ = PixelFormat::Custom;
  dib.compression_ = compression;
  dib.masks_ = masks;
  dib.Allocate(width, height, bitCount, order);
  return dib;
}

// Sets only the size. The rows and palette stay empty and the bit count stays 0, so ScanLine
// returns null and ToBmp writes no rows.
Dib Dib::DeviceDependent(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
  Dib dib;
  dib.width_ = width;
  dib.height_ = height;
  return dib;
}

void Dib::Allocate(int width, int height, int bitCount, RowOrder order) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
  // Width 3 at 24 bits gives a stride of (72 + 31) / 32 × 4 = 12 bytes; width 1 at 1 bit gives 4.
  const std::int64_t stride = RowBytes(width, bitCount);
  if (TooLarge(stride, height)) throw std::length_error("bitmap too large");
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  order_ = order;
  stride_ = static_cast<std::int32_t>(stride);
  bits_.assign(static_cast<std::size_t>(stride * height), 0);
  palette_.assign(bitCount <= 8 ? std::size_t{1} << bitCount : 0, PaletteEntry{});
}

std::uint8_t* Dib::ScanLine(int y) {
  // Reuses the const overload and drops const from its result, which points into this object's own
  // rows.
  return const_cast<std::uint8_t*>(std::as_const(*this).ScanLine(y));
}

const std::uint8_t* Dib::ScanLine(int y) const {
  if (bits_.empty()) return nullptr;
  // Bottom-up storage keeps the top row last: with height 4, y = 0 is stored row 3. y must lie in
  // [0, height).
  const std::size_t stored = order_ == RowOrder::TopDown ? y : height_ - 1 - y;
  return bits_.data() + stored * static_cast<std::size_t>(stride_);
}

void Dib::Fill24(bgr::Color color) {
  // Other depths are left as they are. Only the pixel bytes of each row are written, not its
  // padding.
  if (bitCount_ != 24) return;
  const std::uint8_t bytes[3] = {color.Blue(), color.Green(), color.Red()};
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* row = ScanLine(y);
    for (int x = 0; x < width_; ++x) std::memcpy(row + 3 * x, bytes, 3);
  }
}

std::vector<std::uint8_t> Dib::ToBmp() const {
  const bool fields = compression_ == Compression::BitFields;
  // Pixels start after the 14-byte file header, the 40-byte information header, 12 bytes of masks
  // for bit fields and 4 bytes per palette entry: at 8 bits, 14 + 40 + 1024 = 1078.
  const std::size_t offset =
      kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + palette_.size() * 4;
  std::vector<std::uint8_t> out;
  out.reserve(offset + bits_.size());
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(offset + bits_.size()));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(offset));
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(width_));
  Put32(out, static_cast<std::uint32_t>(height_));  // positive: rows from the bottom up
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bitCount_));
  // Bits15 is written as Rgb even though masks_ is set, and FromBmp reads 16-bit Rgb back as
  // Bits15.
  Put32(out, static_cast<std::uint32_t>(compression_));
  Put32(out, static_cast<std::uint32_t>(bits_.size()));
  Put32(out, 0);
  Put32(out, 0);
  // Colors used is the palette length: 2^bits for 8 bits or fewer, 0 otherwise.
  Put32(out, static_cast<std::uint32_t>(palette_.size()));
  Put32(out, 0);
  if (fields) {
    for (std::uint32_t mask : masks_) Put32(out, mask);
  }
  for (const PaletteEntry& e : palette_) {
    out.insert(out.end(), {e.Blue, e.Green, e.Red, e.Reserved});
  }
  if (!bits_.empty()) {
    // Walking y down from the last picture row writes the bottom row first, whatever order the
    // rows are kept in, to match the positive height above.
    for (int y = height_ - 1; y >= 0; --y) {
      const std::uint8_t* row = ScanLine(y);
      out.insert(out.end(), row, row + stride_);
    }
  }
  return out;
}

Dib Dib::FromBmp(std::span<const std::uint8_t> in) {
  if (in.size() < kFileHeaderSize + kInfoHeaderSize || in[0] != 'B' || in[1] != 'M') {
    throw BadBitmap("not a bitmap file image");
  }
  // The size check above covers every field read here, up to colors used at offset 46.
  const std::size_t pixelsAt = Get32(in, 10);
  const std::size_t headerSize = Get32(in, 14);
  const auto width = static_cast<std::int32_t>(Get32(in, 18));
  const auto rawHeight = static_cast<std::int32_t>(Get32(in, 22));
  const int bitCount = Get16(in, 28);
  const std::uint32_t compression = Get32(in, 30);
  const std::uint32_t colorsUsed = Get32(in, 46);
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (headerSize < kInfoHeaderSize || width < 0 || rawHeight == INT32_MIN) {
    throw BadBitmap("bad bitmap information header");
  }
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  const RowOrder order = topDown ? RowOrder::TopDown : RowOrder::BottomUp;
  // Bit fields count only at 16 or 32 bits. At any other depth, compression 3 falls to the next
  // check and is refused.
  const bool bitFields = compression == static_cast<std::uint32_t>(Compression::BitFields) &&
                         (bitCount == 16 || bitCount == 32);
  if (!bitFields && compression != static_cast<std::uint32_t>(Compression::Rgb)) {
    throw BadBitmap("compressed bitmaps are not supported");
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32) {
    throw BadBitmap("unsupported bits per pixel");
  }
  // No pixels along one side but rows along the other: nothing to show, and rows to walk.
  if ((width == 0) != (height == 0)) throw BadBitmap("bitmap with zero width or height");
  const std::int64_t rowBytes = RowBytes(width, bitCount);
  if (TooLarge(rowBytes, height)) throw BadBitmap("bitmap too large");
  // The rows must be in the image before anything is allocated for them: a header alone
  // must not make us reserve a gigabyte.
  if (pixelsAt > in.size() || rowBytes * height > static_cast<std::int64_t>(in.size() - pixelsAt)) {
    throw BadBitmap("bitmap cut short");
  }

  Dib dib;
  // Whatever follows the information header starts where its stated size ends, so larger headers
  // are stepped over.
  std::size_t at = kFileHeaderSize + headerSize;
  if (bitFields) {
    // The masks always sit right after the first 40 header bytes: inside a larger header, or as 12
    // extra bytes after a 40-byte one, which then also moves the palette start.
    std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    if (headerSize == kInfoHeaderSize) at += 12;
    if (in.size() < masksAt + 12) throw BadBitmap("bitmap cut short");
    const BitMasks masks{Get32(in, masksAt), Get32(in, masksAt + 4), Get32(in, masksAt + 8)};
    // Only the 5-6-5 masks at 16 bits map back to the standard Bits16 format. Any other masks, and
    // every 32-bit bit-field image, become Custom.
    if (bitCount == 16 && masks == BitMasks{0xF800, 0x7E0, 0x1F}) {
      dib = Dib(width, height, PixelFormat::Bits16, order);
    } else {
      dib = Custom(width, height, bitCount, Compression::BitFields, masks, order);
    }
  } else {
    // Bits32 is the fallback, reached here only at 32 bits; plain 16 bits become Bits15.
    PixelFormat format = PixelFormat::Bits32;
    switch (bitCount) {
      case 1:
        format = PixelFormat::Bits1;
        break;
      case 4:
        format = PixelFormat::Bits4;
        break;
      case 8:
        format = PixelFormat::Bits8;
        break;
      case 16:
        format = PixelFormat::Bits15;
        break;
      case 24:
        format = PixelFormat::Bits24;
        break;
      default:
        break;
    }
    dib = Dib(width, height, format, order);
  }
  // The constructor's grey ramp stays in every slot past colors used: an 8-bit image with colors
  // used 16 reads 16 entries and keeps grey in the other 240.
  if (!dib.palette_.empty()) {
    const std::size_t count = colorsUsed == 0
                                  ? dib.palette_.size()
                                  : std::min<std::size_t>(colorsUsed, dib.palette_.size());
    if (in.size() < at + 4 * count) throw BadBitmap("bitmap cut short");
    for (std::size_t i = 0; i < count; ++i, at += 4) {
      dib.palette_[i] = {in[at], in[at + 1], in[at + 2], in[at + 3]};
    }
  }
  // Checks the length again against the rows actually allocated, before copy_n copies them.
  if (pixelsAt > in.size() || in.size() - pixelsAt < dib.bits_.size()) {
    throw BadBitmap("bitmap cut short");
  }
  // Rows are copied in their stored order. The Dib was made with the order given by the height's
  // sign, so ScanLine maps them correctly.
  std::copy_n(in.begin() + pixelsAt, dib.bits_.size(), dib.bits_.begin());
  return dib;
}

}  // namespace avi
