// Readers of stored result streams and the fit of the emulation picture: sizes declared in a
// stream are never trusted, a grid that does not fit whole adds nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/pages/result_streams.h"
#include "model/byte_io.h"
#include "platform/avi/dib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Grows the buffer by sizeof(T) before writing, so the span handed to wb::PutLE already covers the
// new bytes; an int32_t appended to an empty buffer fills offsets 0 to 3, little-endian.
template <class T>
void Append(Bytes& b, T v) {
  const std::size_t at = b.size();
  b.resize(at + sizeof(T));
  wb::PutLE(std::span(b), at, v);
}

// Lays out the 32-byte head of a spectrum stream: band base and points per decade, the nx and nz
// counts as int32, then min and step as doubles; point bytes follow it.
Bytes SpectrumHeader(std::int32_t nx, std::int32_t nz, double min, double step) {
  Bytes b;
  Append<std::int32_t>(b, -2);  // band base
  Append<std::int32_t>(b, 16);  // points per decade
  Append(b, nx);
  Append(b, nz);
  Append(b, min);
  Append(b, step);
  return b;
}

TEST(SpectrumGridReader, WholeGridRestoresValuesAndItsOwnColourScale) {
  Bytes b = SpectrumHeader(2, 3, 0.5, 0.25);
  // Six bytes for the 2 × 3 points, each read back as min + byte × step: byte 2 at (0, 2) gives
  // 0.5 + 2 × 0.25 = 1.0, and byte 8 at (1, 2) gives 0.5 + 8 × 0.25 = 2.5.
  for (std::uint8_t v : {0, 1, 2, 3, 4, 8}) b.push_back(v);
  chart::ColorGridSeries grid;
  std::int32_t base = 0, perDecade = 0;
  ASSERT_TRUE(wb::ReadSpectrumGrid(b, grid, base, perDecade));
  EXPECT_EQ(base, -2);
  EXPECT_EQ(perDecade, 16);
  EXPECT_DOUBLE_EQ(grid.Value(0, 0), 0.5);
  EXPECT_DOUBLE_EQ(grid.Value(0, 2), 1.0);  // x-major: x = 0 holds z = 0, 1, 2
  EXPECT_DOUBLE_EQ(grid.Value(1, 2), 2.5);
  // The palette spans this grid's largest value, whatever an earlier analysis left.
  EXPECT_DOUBLE_EQ(grid.PaletteStep(), 2.5 / grid.PaletteSteps());
}

TEST(SpectrumGridReader, DeclaredSizesBeyondTheBytesAddNothing) {
  struct Case {
    const char* what;
    std::int32_t nx, nz;
    std::size_t pointBytes;
  };
  // Each case declares more points than the bytes hold, or a count no grid can have: 4 × 4 needs
  // 16 point bytes against 15, and 0x10000 × 0x10001 does not fit in 32 bits.
  const Case cases[] = {
      {"65536 × 65536 with a few bytes", 65536, 65536, 5},
      {"one point short", 4, 4, 15},
      {"negative count", -1, 4, 64},
      {"product overflows 32 bits", 0x10000, 0x10001, 64},
      {"no bytes after the header", 1, 1, 0},
  };
  for (const Case& c : cases) {
    Bytes b = SpectrumHeader(c.nx, c.nz, 0, 1);
    b.resize(b.size() + c.pointBytes, 7);
    chart::ColorGridSeries grid;
    std::int32_t base = 0, perDecade = 0;
    EXPECT_FALSE(wb::ReadSpectrumGrid(b, grid, base, perDecade)) << c.what;
    EXPECT_EQ(grid.Count(), 0u) << c.what;
    EXPECT_EQ(base, -2) << c.what << ": the header fields are taken all the same";
  }
}

// The stream is two int32 fields, a flag byte and two int32 values, 17 bytes in all; flag 0 reads
// the values as signed, flag 1 as unsigned, so the bytes of -1 become 4294967295.
TEST(ColorGridReader, SignedOrUnsignedByFlagAndNothingWhenCutShort) {
  auto grid = [](std::uint8_t flag, std::size_t keep) {
    Bytes b;
    b.reserve(17);  // GCC 12 sees the growth of an empty vector as out of bounds in Release
    Append<std::int32_t>(b, 1);
    Append<std::int32_t>(b, 2);
    b.push_back(flag);
    Append<std::int32_t>(b, -1);
    Append<std::int32_t>(b, 5);
    b.resize(keep);
    return b;
  };
  chart::ColorGridSeries s;
  s.SetActive(false);
  wb::ReadColorGridData(grid(0, 17), s);
  EXPECT_DOUBLE_EQ(s.Value(0, 0), -1);
  EXPECT_DOUBLE_EQ(s.Value(0, 1), 5);
  s.Clear();
  wb::ReadColorGridData(grid(1, 17), s);
  EXPECT_DOUBLE_EQ(s.Value(0, 0), 4294967295.0);

  chart::ColorGridSeries cut;
  // Switched off first, so the check at the end shows the reader turning the series on.
  cut.SetActive(false);
  // Sixteen bytes cut the second value short, so no grid is added, yet the 9-byte head (4 + 4 + 1)
  // is all there.
  wb::ReadColorGridData(grid(0, 16), cut);
  EXPECT_EQ(cut.Count(), 0u);
  EXPECT_TRUE(cut.Active()) << "a stream longer than 9 bytes shows the series, even empty";
}

TEST(PointReaders, WholeRecordsOnlyAndActivityAsTheReaderSays) {
  Bytes ints;
  for (std::int32_t v : {1, 2, 3, 4}) Append(ints, v);
  ints.push_back(9);  // a partial record at the end is left out
  chart::PointSeries points;
  points.SetActive(false);
  // Two int32 per point: sixteen bytes give two points with Y(1) = 4, and the trailing byte makes
  // no third.
  wb::ReadSeriesInt(ints, points);
  ASSERT_EQ(points.Count(), 2u);
  EXPECT_DOUBLE_EQ(points.Y(1), 4);
  EXPECT_FALSE(points.Active()) << "integer points leave the activity to the caller";

  Bytes singles;
  for (float v : {0.5f, 1.5f}) Append(singles, v);
  chart::LineSeries line;
  line.SetActive(false);
  wb::ReadSeriesSingle(singles, line);
  ASSERT_EQ(line.Count(), 1u);
  EXPECT_DOUBLE_EQ(line.Y(0), 1.5);
  EXPECT_TRUE(line.Active());

  chart::ArrowSeries arrows;
  arrows.SetActive(false);
  // Fifteen zero bytes hold no whole arrow record, so nothing is added and the series stays off.
  wb::ReadArrowSeriesData(Bytes(15, 0), arrows);
  EXPECT_EQ(arrows.Count(), 0u);
  EXPECT_FALSE(arrows.Active());
}

TEST(PictureFit, CentredAndScaledWithHalvesToEven) {
  struct Case {
    int iw, ih, bw, bh;
    wb::PictureRect want;
  };
  // Each picture is scaled by the smaller ratio and centred: 200 × 100 in 403 × 200 scales by 2 to
  // 400 × 200, leaving (403 - 400) / 2 = 1.5 on the left; 50 × 50 in 100 × 300 scales by 2 and
  // sits 100 from the top.
  const Case cases[] = {
      {403, 200, 200, 100, {2, 0, 402, 200}},  // left 1.5 rounds to 2
      {401, 200, 200, 100, {0, 0, 400, 200}},  // left 0.5 rounds to 0
      {100, 300, 50, 50, {0, 100, 100, 200}},
      {10, 10, 0, 5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wb::FitPictureRect(c.iw, c.ih, c.bw, c.bh), c.want) << c.iw << "×" << c.ih;
  }
}

TEST(PictureFit, StretchesIntoBlackAndHidesMalformedPictures) {
  // A 2 × 1 picture in 8 × 8 scales by 4 to 8 × 4 and starts at row 2; 0xFF in the first byte is
  // the blue of the left pixel in BMP order, so columns 0 to 3 of row 2 are blue.
  avi::Dib dib(2, 1, avi::PixelFormat::Bits24);
  dib.ScanLine(0)[0] = 0xFF;  // left pixel blue, right pixel black
  const Bytes bmp = dib.ToBmp();
  const vcl::Bitmap fitted = wb::FittedEmulationPicture(bmp, 8, 8);
  ASSERT_EQ(fitted.width, 8);
  EXPECT_EQ(fitted.argb[0], 0xFF000000u) << "above the picture: black";
  EXPECT_EQ(fitted.argb[2 * 8 + 1], 0xFF0000FFu) << "left half of the picture row";
  EXPECT_EQ(fitted.argb[2 * 8 + 6], 0xFF000000u);

  Bytes cut = bmp;
  cut.resize(cut.size() / 2);
  // Half a file and a bare signature both come back as an empty bitmap.
  EXPECT_EQ(wb::FittedEmulationPicture(cut, 8, 8).width, 0);
  EXPECT_EQ(wb::FittedEmulationPicture(Bytes{'B', 'M'}, 8, 8).width, 0);
}

}  // namespace
