/*
 * Tests for the capture of a bitmap into an AVI frame. QueryDibSizes gives the header and image
 * sizes a caller must allocate; CaptureDib fills those buffers with a 40-byte bitmap header, any
 * palette after it, and the pixel rows bottom-up in blue-green-red order with rows padded to 4
 * bytes. Formats of 15, 16 and 32 bits are written as 24-bit, while 1, 4 and 8 bits keep their
 * indices and carry the palette.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/avi/dib_capture.h"
#include "platform/avi/quick_pixels.h"
#include "tests/clips/avi_probe.h"

namespace {

using avi::PixelFormat;
using clip_test::U32;

struct SizeCase {
  PixelFormat format;
  std::size_t header, image;
  std::uint16_t bitsWritten;
  std::uint32_t coloursUsed;
};

TEST(DibCapture, SizesOfA304By104Frame) {
  // For 304 px: 24-bit rows are 912 bytes × 104 = 94848; 8-bit 304 × 104 = 31616 with 40 + 256 × 4
  // = 1064 of header; 4-bit 152 × 104 = 15808 with 40 + 16 × 4 = 104; 1-bit 38 bytes padded to 40
  // × 104 = 4160 with 40 + 2 × 4 = 48.
  const SizeCase cases[] = {
      {PixelFormat::Bits24, 40, 94848, 24, 0}, {PixelFormat::Bits8, 1064, 31616, 8, 256},
      {PixelFormat::Bits4, 104, 15808, 4, 16}, {PixelFormat::Bits1, 48, 4160, 1, 2},
      {PixelFormat::Bits15, 40, 94848, 24, 0}, {PixelFormat::Bits16, 40, 94848, 24, 0},
      {PixelFormat::Bits32, 40, 94848, 24, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const avi::Dib frame(304, 104, c.format);
    const avi::DibSizes sizes = avi::QueryDibSizes(frame);
    EXPECT_EQ(sizes.HeaderSize, c.header);
    EXPECT_EQ(sizes.ImageSize, c.image);

    std::vector<std::uint8_t> header(sizes.HeaderSize), image(sizes.ImageSize);
    ASSERT_TRUE(avi::CaptureDib(frame, header, image));
    EXPECT_EQ(U32(header, 0), 40u);
    EXPECT_EQ(U32(header, 4), 304u);
    EXPECT_EQ(U32(header, 8), 104u);  // positive: bottom-up
    EXPECT_EQ(header[12], 1);         // planes
    EXPECT_EQ(header[14], c.bitsWritten);
    EXPECT_EQ(U32(header, 16), 0u);  // no compression
    // Offset 20 holds the image size, offset 32 the number of colours used.
    EXPECT_EQ(U32(header, 20), c.image);
    EXPECT_EQ(U32(header, 32), c.coloursUsed);
  }
}

// A 3 × 2 picture with six different pixels, rows top-down in memory.
avi::Dib Picture(PixelFormat format, avi::RowOrder order) {
  // Pixels are set through TQuickPixels so the same colours reach every format and row order.
  avi::Dib dib(3, 2, format, order);
  avi::TQuickPixels px;
  px.Attach(dib);
  const bgr::Color colors[2][3] = {{bgr::kRed, bgr::Color{0x00FF00}, bgr::kBlue},
                                   {bgr::kWhite, bgr::kGray, bgr::kBlack}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) px.SetPixel(x, y, colors[y][x]);
  return dib;
}

TEST(DibCapture, RowsGoBottomUpAsBlueGreenRedWhateverTheSourceLayout) {
  // Row 0 of the image is the picture's bottom row; 9 bytes of pixels and 3 of padding.
  const std::vector<std::uint8_t> expected = {
      0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0, 0, 0,
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0,
  };
  for (PixelFormat format : {PixelFormat::Bits24, PixelFormat::Bits32})
    for (avi::RowOrder order : {avi::RowOrder::TopDown, avi::RowOrder::BottomUp}) {
      SCOPED_TRACE(static_cast<int>(format) * 10 + static_cast<int>(order));
      const avi::Dib dib = Picture(format, order);
      // The image starts filled with 0xEE, so the zero padding in the expected bytes shows that
      // the capture writes it.
      std::vector<std::uint8_t> header(40), image(24, 0xEE);
      ASSERT_TRUE(avi::CaptureDib(dib, header, image));
      EXPECT_EQ(image, expected);
    }
}

TEST(DibCapture, SixteenBitPixelsAreWidenedTo24) {
  // 565: 0xF800 is full red, 0x07E0 full green; white stays white.
  for (PixelFormat format : {PixelFormat::Bits15, PixelFormat::Bits16}) {
    // Row 0 of the image is the bottom row, starting with white; bytes 12–14 are the top-left red
    // pixel as blue, green, red.
    const avi::Dib dib = Picture(format, avi::RowOrder::TopDown);
    std::vector<std::uint8_t> header(40), image(24);
    ASSERT_TRUE(avi::CaptureDib(dib, header, image));
    EXPECT_EQ(header[14], 24);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 3),
              (std::vector<std::uint8_t>{255, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 12, image.begin() + 15),
              (std::vector<std::uint8_t>{0, 0, 255}));
  }
}

TEST(DibCapture, PaletteGoesIntoTheHeaderAndIndicesStay) {
  avi::Dib dib(2, 1, PixelFormat::Bits8);
  // The entry is blue 10, green 20, red 30 and a reserved 99 that the capture must not copy.
  dib.Palette()[7] = {10, 20, 30, 99};
  dib.ScanLine(0)[0] = 7;
  dib.ScanLine(0)[1] = 255;
  // 1064 is 40 + 256 × 4; two 8-bit pixels pad to a 4-byte row.
  std::vector<std::uint8_t> header(1064), image(4);
  ASSERT_TRUE(avi::CaptureDib(dib, header, image));
  EXPECT_EQ(header[40 + 4 * 7], 10);      // blue
  EXPECT_EQ(header[40 + 4 * 7 + 2], 30);  // red
  EXPECT_EQ(header[40 + 4 * 7 + 3], 0);   // reserved written as 0
  EXPECT_EQ(image[0], 7);
  EXPECT_EQ(image[1], 255);
}

TEST(DibCapture, RefusesShortBuffersAndBitmapsWithoutPixels) {
  const avi::Dib dib(4, 4, PixelFormat::Bits24);
  // A 4 × 4 24-bit frame needs 12 bytes × 4 rows = 48, so one byte less on either buffer is
  // refused.
  std::vector<std::uint8_t> header(40), image(48);
  EXPECT_TRUE(avi::CaptureDib(dib, header, image));
  std::vector<std::uint8_t> shortImage(47), shortHeader(39);
  EXPECT_FALSE(avi::CaptureDib(dib, header, shortImage));
  EXPECT_FALSE(avi::CaptureDib(dib, shortHeader, image));

  // A device-dependent bitmap has no pixels to read, so its image size is 0 and the capture fails.
  const avi::Dib device = avi::Dib::DeviceDependent(4, 4);
  EXPECT_EQ(avi::QueryDibSizes(device).ImageSize, 0u);
  EXPECT_FALSE(avi::CaptureDib(device, header, image));
}

}  // namespace
