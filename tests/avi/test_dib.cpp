/*
 * Checks Dib against the BMP layout. Row strides are padded to four bytes, and ScanLine(0) is the
 * top row whatever the storage order. ToBmp writes the headers and the rows bottom-up. FromBmp
 * reads back every pixel format with its palette, masks and padding bytes. Malformed files must
 * throw BadBitmap, impossible sizes std::length_error and invalid arguments std::invalid_argument,
 * and each listed bad-input file must give its exact message.
 */
#include <gtest/gtest.h>

#include "platform/avi/dib.h"
#include "tests/bad_inputs.h"

namespace avi {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Reads a little-endian 32-bit field at byte `at`. The top byte is widened to uint32 first, so
  // that shifting a byte of 0x80 or more by 24 stays unsigned.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

TEST(Dib, RowsArePaddedToFourBytes) {
  struct Case {
    int width;
    PixelFormat format;
    std::int32_t stride;
  };
  // Stride is the row's bits rounded up to whole four-byte words. For example, 33 one-bit pixels
  // take 5 bytes, padded to 8, and 5 pixels of 24 bits take 15 bytes, padded to 16.
  const Case cases[] = {
      {1, PixelFormat::Bits1, 4},   {33, PixelFormat::Bits1, 8},  {9, PixelFormat::Bits4, 8},
      {5, PixelFormat::Bits8, 8},   {3, PixelFormat::Bits15, 8},  {2, PixelFormat::Bits16, 4},
      {3, PixelFormat::Bits24, 12}, {5, PixelFormat::Bits24, 16}, {3, PixelFormat::Bits32, 12}};
  for (const auto& c : cases) {
    const Dib dib(c.width, 3, c.format);
    EXPECT_EQ(dib.Stride(), c.stride) << "width " << c.width << " bits " << dib.BitCount();
    EXPECT_EQ(dib.ImageSize(), std::size_t(c.stride) * 3);
  }
}

TEST(Dib, RowZeroIsTheTopRowInEitherStorageOrder) {
  Dib bottomUp(2, 3, PixelFormat::Bits8, RowOrder::BottomUp);
  Dib topDown(2, 3, PixelFormat::Bits8, RowOrder::TopDown);
  // Bottom-up storage keeps the top row last in the buffer, here two strides in.
  EXPECT_EQ(bottomUp.ScanLine(0), bottomUp.Bits().data() + 2 * bottomUp.Stride());
  EXPECT_EQ(bottomUp.ScanLine(2), bottomUp.Bits().data());
  EXPECT_EQ(topDown.ScanLine(0), topDown.Bits().data());
  EXPECT_EQ(topDown.ScanLine(2), topDown.Bits().data() + 2 * topDown.Stride());
}

TEST(Dib, TwentyFourBitBitmapFileImageRunsFromTheBottomRow) {
  Dib dib(3, 2, PixelFormat::Bits24, RowOrder::TopDown);
  dib.ScanLine(0)[0] = 0x11;  // top row, first byte
  dib.ScanLine(1)[0] = 0x22;  // bottom row
  const auto bmp = dib.ToBmp();
  // Two headers of 14 and 40 bytes come first, then two rows of 3 × 3 = 9 pixel bytes, each padded
  // to 12.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 54u);                           // pixels after the two headers
  EXPECT_EQ(U32(bmp, 14), 40u);                           // information header
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 22)), 2);  // positive: bottom-up
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(U32(bmp, 30), 0u);  // uncompressed
  EXPECT_EQ(U32(bmp, 34), 24u);
  // The file's first row is the bottom one (0x22), and the top one follows a stride later.
  EXPECT_EQ(bmp[54], 0x22);
  EXPECT_EQ(bmp[54 + 12], 0x11);
}

TEST(Dib, BitmapFileImageReadsBackInEveryFormat) {
  const PixelFormat formats[] = {PixelFormat::Bits1,  PixelFormat::Bits4,  PixelFormat::Bits8,
                                 PixelFormat::Bits15, PixelFormat::Bits16, PixelFormat::Bits24,
                                 PixelFormat::Bits32};
  for (const PixelFormat format : formats) {
    for (const RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
      Dib dib(5, 3, format, order);
      for (std::size_t i = 0; i < dib.Bits().size(); ++i) dib.Bits()[i] = std::uint8_t(i * 37 + 1);
      if (!dib.Palette().empty()) dib.Palette()[1] = {1, 2, 3, 0};
      const Dib back = Dib::FromBmp(dib.ToBmp());
      EXPECT_EQ(back.Format(), format);
      EXPECT_EQ(back.Width(), 5);
      EXPECT_EQ(back.Height(), 3);
      EXPECT_EQ(back.Masks(), dib.Masks());
      EXPECT_TRUE(std::ranges::equal(back.Palette(), dib.Palette()));
      for (int y = 0; y < 3; ++y) {
        // Whole strides are compared, so the padding bytes filled by the pattern above must
        // survive the round trip too.
        EXPECT_TRUE(std::equal(dib.ScanLine(y), dib.ScanLine(y) + dib.Stride(), back.ScanLine(y)))
            << "bits " << dib.BitCount() << " row " << y;
      }
    }
  }
  const Dib custom = Dib::Custom(2, 2, 32, Compression::BitFields, {0xFF, 0xFF00, 0xFF0000});
  const Dib back = Dib::FromBmp(custom.ToBmp());
  EXPECT_EQ(back.Format(), PixelFormat::Custom);
  EXPECT_EQ(back.Masks(), custom.Masks());
}

TEST(Dib, BadImagesAndSizesAreRefused) {
  auto bmp = Dib(4, 4, PixelFormat::Bits24).ToBmp();
  bmp.resize(bmp.size() - 1);
  EXPECT_THROW(Dib::FromBmp(bmp), BadBitmap);
  EXPECT_THROW(Dib::FromBmp(std::vector<std::uint8_t>(60, 0)), BadBitmap);
  // A header that promises more rows than the image holds, far beyond any bitmap we make.
  auto huge = Dib(1, 1, PixelFormat::Bits24).ToBmp();
  for (const std::size_t at : {18u, 22u}) {
    // Offsets 18 and 22 are the width and height fields. Setting both to 40000 promises 4.8
    // billion pixel bytes from a file that holds a single row.
    huge[at] = 0x40;
    huge[at + 1] = 0x9C;  // 40000
    huge[at + 2] = huge[at + 3] = 0;
  }
  EXPECT_THROW(Dib::FromBmp(huge), BadBitmap);
  EXPECT_THROW(Dib(100000, 100000, PixelFormat::Bits24), std::length_error);
  // Sizes whose byte count does not fit in 64 bits.
  EXPECT_THROW(Dib(INT32_MAX, INT32_MAX, PixelFormat::Bits16), std::length_error);
  EXPECT_THROW(Dib::Custom(INT32_MAX, INT32_MAX, 32, Compression::Rgb, {}), std::length_error);
  EXPECT_THROW(Dib(-1, 2, PixelFormat::Bits24), std::invalid_argument);
  EXPECT_THROW(Dib(1, 1, PixelFormat::Device), std::invalid_argument);
}

TEST(Dib, BadBitmapFilesGiveTheirError) {
  for (const wbtest::BadInput& input : wbtest::BadInputs("bitmap")) {
    SCOPED_TRACE(input.file);
    // Each file must throw BadBitmap with its listed text. A file that is accepted is recorded as
    // a failure, and any other exception fails the test.
    try {
      Dib::FromBmp(input.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const BadBitmap& e) {
      EXPECT_EQ(std::string(e.what()), input.expected);
    }
  }
}

}  // namespace
}  // namespace avi
