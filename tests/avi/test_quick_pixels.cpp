/*
 * Checks TQuickPixels attached to a Dib. Attach records ScanLine0, the address of row 0, and
 * LineStride, the signed step from one row to the next, and it chooses the pixel routines from the
 * bitmap's bit count and masks. SetPixel and GetPixel then pack and unpack a Color in each format.
 * Palette formats map a colour to an index through a search that PaletteLookups counts. Layouts
 * Attach cannot handle make it throw AssertionFailed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/avi/quick_pixels.h"

namespace avi {
namespace {

using bgr::kWhite;

TEST(QuickPixels, OneRowBitmapHasNoStride) {
  Dib dib(4, 1, PixelFormat::Bits24);
  TQuickPixels pixels;
  pixels.Attach(dib);
  // With a single row there is no next row, so the step is 0.
  EXPECT_EQ(pixels.LineStride, 0);
  EXPECT_EQ(pixels.ScanLine0, dib.ScanLine(0));
  pixels.SetPixel(3, 0, Color{0x123456});
  EXPECT_EQ(pixels.GetPixel(3, 0), Color{0x123456});
}

TEST(QuickPixels, StrideFollowsTheStorageOrder) {
  Dib bottomUp(4, 3, PixelFormat::Bits24, RowOrder::BottomUp);
  Dib topDown(4, 3, PixelFormat::Bits24, RowOrder::TopDown);
  TQuickPixels a, b;
  a.Attach(bottomUp);
  b.Attach(topDown);
  // Four 24-bit pixels fill 12 bytes with no padding. Bottom-up rows lie lower in memory, hence
  // the negative step.
  EXPECT_EQ(a.LineStride, -12);
  EXPECT_EQ(b.LineStride, 12);
  a.SetPixel(1, 2, bgr::kRed);
  // Column 1 holds bytes 3 to 5 in blue, green, red order, so red lands in byte 5.
  EXPECT_EQ(bottomUp.ScanLine(2)[5], 0xFF);
}

TEST(QuickPixels, TwentyFourBitsStoreBlueGreenRed) {
  Dib dib(2, 2, PixelFormat::Bits24);
  TQuickPixels pixels;
  pixels.Attach(dib);
  pixels.SetPixel(1, 1, Color::FromChannels(10, 20, 30));
  const std::uint8_t* p = dib.ScanLine(1) + 3;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
}

TEST(QuickPixels, OneBitWhiteSetsTheBitAndRunsOfAColorSearchOnce) {
  Dib dib(9, 2, PixelFormat::Bits1);  // palette black, white
  TQuickPixels pixels;
  pixels.Attach(dib);
  pixels.SetPixel(0, 0, kWhite);
  pixels.SetPixel(8, 0, kWhite);
  // Column 0 is the high bit of byte 0, and column 8 the high bit of byte 1.
  EXPECT_EQ(dib.ScanLine(0)[0], 0x80);
  EXPECT_EQ(dib.ScanLine(0)[1], 0x80);
  // The second white reuses the first search's answer, so two sets cost one lookup. A different
  // colour, set below, costs another.
  EXPECT_EQ(pixels.PaletteLookups(), 1);
  EXPECT_EQ(pixels.GetPixel(8, 0), kWhite);
  pixels.SetPixel(0, 0, Color{0x101010});  // nearer black
  EXPECT_EQ(dib.ScanLine(0)[0], 0x00);
  EXPECT_EQ(pixels.PaletteLookups(), 2);
}

TEST(QuickPixels, FourBitsPutEvenColumnsInTheHighNibble) {
  Dib dib(3, 1, PixelFormat::Bits4);  // grey ramp of 16
  TQuickPixels pixels;
  pixels.Attach(dib);
  pixels.SetPixel(0, 0, kWhite);           // index 15
  pixels.SetPixel(1, 0, Color{0x111111});  // index 1
  // White's index 15 goes in the high nibble and index 1 in the low nibble, giving 0xF1.
  EXPECT_EQ(dib.ScanLine(0)[0], 0xF1);
  EXPECT_EQ(pixels.GetPixel(1, 0), Color{0x111111});
}

TEST(QuickPixels, SixteenBitChannelsWidenToWhite) {
  Dib d15(1, 1, PixelFormat::Bits15), d16(1, 1, PixelFormat::Bits16);
  const std::uint16_t w15 = 0x7FFF, w16 = 0xFFFF;
  std::memcpy(d15.ScanLine(0), &w15, 2);
  std::memcpy(d16.ScanLine(0), &w16, 2);
  TQuickPixels p15, p16;
  p15.Attach(d15);
  p16.Attach(d16);
  EXPECT_EQ(p15.GetPixel(0, 0), kWhite);
  EXPECT_EQ(p16.GetPixel(0, 0), kWhite);
  p16.SetPixel(0, 0, Color{0x00FF00});  // green: 6 bits
  std::uint16_t word;
  std::memcpy(&word, d16.ScanLine(0), 2);
  // Six bits of green sit at bits 5 to 10: 0x3F << 5 = 0x7E0.
  EXPECT_EQ(word, 0x7E0);
}

TEST(QuickPixels, EveryFormatReadsBackWhatItCanHold) {
  const Color color{0x40C080};  // R 0x80, G 0xC0, B 0x40: exact in 5 and 6 bits
  struct Case {
    PixelFormat format;
    int bits;
    Color expected;
  };
  // 24 and 32 bits hold the colour exactly. 15 and 16 bits keep fewer bits of each channel and
  // read back a widened value, so red 0x80 comes back as 0x84.
  const Case cases[] = {{PixelFormat::Bits15, 15, Color{0x42C684}},
                        {PixelFormat::Bits16, 16, Color{0x42C684}},
                        {PixelFormat::Bits24, 24, color},
                        {PixelFormat::Bits32, 32, color}};
  for (const auto& c : cases) {
    Dib dib(3, 2, c.format);
    TQuickPixels pixels;
    pixels.Attach(dib);
    EXPECT_EQ(pixels.BitsPerPixel, c.bits);
    pixels.SetPixel(2, 1, color);
    EXPECT_EQ(pixels.GetPixel(2, 1), c.expected) << "bits " << c.bits;
  }
}

TEST(QuickPixels, CustomLayoutsAreRecognisedFromTheirMasks) {
  struct Case {
    int bitCount;
    Compression compression;
    BitMasks masks;
    int bits;  // 0: not supported
  };
  // 16 bits with no masks is the 15-bit layout. Of these cases, the 5-6-5 and 5-5-5 masks at 16
  // bits and the red, green, blue byte masks at 32 bits are accepted. The other mask layouts are
  // refused, marked by bits 0.
  const Case cases[] = {{16, Compression::Rgb, {}, 15},
                        {16, Compression::BitFields, {0xF800, 0x7E0, 0x1F}, 16},
                        {16, Compression::BitFields, {0x7C00, 0x3E0, 0x1F}, 15},
                        {16, Compression::BitFields, {0xF, 0xF0, 0xF00}, 0},
                        {32, Compression::Rgb, {}, 32},
                        {32, Compression::BitFields, {0xFF0000, 0xFF00, 0xFF}, 32},
                        {32, Compression::BitFields, {0xFF, 0xFF00, 0xFF0000}, 0}};
  for (const auto& c : cases) {
    Dib dib = Dib::Custom(2, 2, c.bitCount, c.compression, c.masks);
    TQuickPixels pixels;
    if (c.bits == 0) {
      EXPECT_THROW(pixels.Attach(dib), AssertionFailed);
    } else {
      pixels.Attach(dib);
      EXPECT_EQ(pixels.BitsPerPixel, c.bits);
    }
  }
}

TEST(QuickPixels, UnknownBitCountIsRecordedButKeepsTheRoutines) {
  Dib dib(2, 1, PixelFormat::Bits24);
  TQuickPixels pixels;
  pixels.Attach(dib);
  // Only the recorded count changes; the pixel routines chosen by Attach stay in use.
  pixels.SetBitsPerPixel(7);
  EXPECT_EQ(pixels.BitsPerPixel, 7);
  pixels.SetPixel(1, 0, Color::FromChannels(10, 20, 30));  // still the 24-bit routine
  EXPECT_EQ(dib.ScanLine(0)[3], 30);
  EXPECT_EQ(pixels.GetPixel(1, 0), Color::FromChannels(10, 20, 30));
}

TEST(QuickPixels, DeviceDependentBitmapCannotBeAttached) {
  Dib device = Dib::DeviceDependent(4, 4);
  TQuickPixels pixels;
  try {
    pixels.Attach(device);
    FAIL() << "attached";
  } catch (const AssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Bitmap format is not supported");
  }
  // The failed Attach leaves BitsPerPixel at 0.
  EXPECT_EQ(pixels.BitsPerPixel, 0);
}

}  // namespace
}  // namespace avi
