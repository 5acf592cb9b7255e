/*
 * Checks the spectrum pipeline piece by piece: window weights for a record, the log-spaced band
 * layout, band amplitudes computed from a complex transform, the Spectrogram that collects one
 * column of band values per window, and the byte grid that packs it. The grid is a 32-byte header
 * followed by one quantised byte per value. LogBandSpectrum must be prepared with settings,
 * transform length and time step before Compute, and a failed Prepare leaves zero rows. The grid
 * tests encode, read back, store in an operation's result stream and decode, including truncated
 * grids and refused grids read from the test data directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>

#include "model/byte_io.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "simulation/spectrum_bands.h"
#include "simulation/spectrum_grid.h"
#include "simulation/spectrum_model.h"
#include "simulation/spectrum_windows.h"

namespace wb {
namespace {

// Non-finite values are used both as manual band limits and as grid values, and must be kept out
// of the grid's value range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Window functions --------------------------------------------------------------------

TEST(WindowFunction, WeightsAtKnownPoints) {
  // The method is an int so that values outside the enumeration, such as 9 and −1, can be cast and
  // checked to give a flat window of ones.
  struct Case {
    int method;
    std::size_t n, i;
    double w;
  };
  // The expected weights trace the formulas at N = 8. Hann 0.5(1 − cos(2πi/N)) gives 0.5 at i = 2
  // and 1 at i = 4, and Hamming 0.54 − 0.46·cos gives 0.08 at i = 0. At i = N/2 every cosine term
  // is cos π = −1, so the listed sums are the coefficients added with one sign.
  const Case cases[] = {
      {0, 8, 3, 1.0},
      {7, 8, 0, 0.0},  // Hann
      {7, 8, 4, 1.0},
      {7, 8, 2, 0.5},
      {6, 8, 0, 0.08},  // Hamming
      {6, 8, 4, 1.0},
      {3, 8, 0, 0.0},  // Blackman: 0.42 − 0.5 + 0.08 (rounding aside)
      {3, 8, 4, 0.42 + 0.5 + 0.08},
      {4, 8, 4, 0.422323 + 0.49755 + 0.07922},
      {5, 8, 4, (7938.0 + 9240 + 1430) / 18608},
      {2, 8, 4, 0.21557895 + 0.41663158 + 0.277263158 + 0.083578947 + 0.006947368},
      {8, 8, 0, 0.0},  // triangle 1 − |2i − N| / N
      {8, 8, 4, 1.0},
      {8, 8, 2, 0.5},
      {8, 5, 1, 1 - 3.0 / 5},
      {9, 8, 0, 1.0},  // outside the list: no window
      {-1, 8, 0, 1.0},
  };
  for (const auto& c : cases) {
    // Each call must return exactly N weights, and the 1e-12 tolerance allows only for rounding in
    // the cosine terms.
    const auto w = WindowFunction(static_cast<WindowMethod>(c.method), c.n);
    ASSERT_EQ(w.size(), c.n);
    EXPECT_NEAR(w[c.i], c.w, 1e-12) << "method " << c.method << " i " << c.i;
  }
}

TEST(WindowFunction, CosineTaperRisesOverATenthAtEachEnd) {
  // N = 4 (and 1, 2): Round(N/10) = 0, no taper.
  for (std::size_t n : {1u, 2u, 4u}) {
    for (double w : WindowFunction(WindowMethod::kCosineTapered, n)) EXPECT_EQ(w, 1.0) << n;
  }
  // N = 25: m = Round(2.5) = 2 (halves to even).
  const auto w25 = WindowFunction(WindowMethod::kCosineTapered, 25);
  EXPECT_EQ(w25[0], 0.0);
  EXPECT_NEAR(w25[1], 0.5, 1e-15);
  // With m = 2 the rise is 0, 0.5, then a flat 1 from i = m onward.
  EXPECT_EQ(w25[2], 1.0);
  EXPECT_EQ(w25[22], 1.0);
  EXPECT_EQ(w25[23], 1.0);  // i = N − m: 0.5 (1 − cos π)
  // The tail is not the mirror of the head: the last weight is 0.5, not 0, so the falling ramp
  // stops one step short of zero.
  EXPECT_NEAR(w25[24], 0.5, 1e-15);
  // N = 20: m = 2, symmetric but for the ends (w[0] = 0, w[N − 1] > 0).
  const auto w20 = WindowFunction(WindowMethod::kCosineTapered, 20);
  EXPECT_EQ(w20[0], 0.0);
  EXPECT_NEAR(w20[1], 0.5, 1e-15);
  EXPECT_NEAR(w20[19], 0.5, 1e-15);
  // The middle of the record is untapered.
  EXPECT_EQ(w20[10], 1.0);
}

// Entries 6 and 8 name the Hamming and triangle windows tested above as methods 6 and 8, so the
// list follows the method numbering.
TEST(WindowFunction, NamesAreTheListItems) {
  EXPECT_EQ(kWindowMethodNames[0], "нет предварительной обработки");
  EXPECT_EQ(kWindowMethodNames[5], "уточненное окно Блэкмана (Exac Blackman)");
  EXPECT_EQ(kWindowMethodNames[6], "окно Хемминга (Namming)");
  EXPECT_EQ(kWindowMethodNames[8], "треугольное окно (Triangle)");
}

// ---- Band spectrum -----------------------------------------------------------------------

TEST(LogBandSpectrum, DefaultLayoutOfTwoSecondWindows) {
  LogBandSpectrum bands;
  // Prepare returns an empty string on success. With M = 2048 and dt = 2/2048 s the record spans 2
  // s, so the bin width 1/(M·dt) is 0.5 Hz.
  ASSERT_EQ(bands.Prepare(BandSettings{}, 2048, 2.0 / 2048), "");
  EXPECT_DOUBLE_EQ(bands.BinWidth(), 0.5);
  // Edge j sits at 10^((BandBase + j)/PointsPerDecade): base −77 at 128 per decade gives
  // 10^(−77/128) ≈ 0.25029 Hz, just above half the bin width.
  EXPECT_EQ(bands.BandBase(), -77);
  EXPECT_EQ(bands.PointsPerDecade(), 128);
  // The 426 rows are indices −77 through 348 inclusive; the last row holds the top edge, which is
  // checked as edge 425.
  EXPECT_EQ(bands.RowCount(), 426u);
  EXPECT_NEAR(bands.Edges()[0], 0.25029, 5e-6);
  EXPECT_NEAR(bands.Edges()[425], std::pow(10.0, 348.0 / 128), 1e-9);
}

TEST(LogBandSpectrum, OneBandPerDecadeHasWholePowersOfTenAsEdges) {
  LogBandSpectrum bands;
  BandSettings settings;
  settings.PointsPerDecade = 1;
  // M = 1024, dt = 1 ms: df = 0.9765625 Hz; limits 0.49 Hz and 500.9 Hz round to 10^0, 10^3:
  // four bands, five edges.
  ASSERT_EQ(bands.Prepare(settings, 1024, 0.001), "");
  // With one band per decade every edge is a whole power of ten, so the edges can be compared
  // exactly.
  EXPECT_EQ(bands.BandBase(), 0);
  ASSERT_EQ(bands.RowCount(), 5u);
  const double expected[] = {1, 10, 100, 1000, 10000};
  for (int j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(bands.Edges()[j], expected[j]);
}

TEST(LogBandSpectrum, BandIsTheOverlapWeightedMeanAmplitude) {
  // 64 rows at dt 1/64 s: df = 1 Hz, h = 32. Bin k covers [k − 0.5, k + 0.5) Hz.
  const std::size_t size = 64;
  TComplexArray y(size);
  // Amplitude 1 in every bin 1..31 (split over both directions), 1 in bin 32; bin 5 gets 3.
  for (std::size_t k = 1; k < size; ++k) y[k] = {0.5, 0};
  y[32] = {1, 0};
  // Bin 5 holds 2.5 and its mirror bin 59 holds 0.5, so its amplitude is 3, two above the rest.
  y[5] = {2.5, 0};
  y[0] = {1000, 0};  // the mean force never counts

  BandSettings settings;
  settings.PointsPerDecade = 10;
  settings.MinFreqAuto = false;
  settings.MinFreq = 1;
  settings.MaxFreqAuto = false;
  settings.MaxFreq = 30;
  LogBandSpectrum bands;
  ASSERT_EQ(bands.Prepare(settings, size, 1.0 / 64), "");
  // MinFreq 1 Hz gives base 0, so the first edge is 10^0 = 1 Hz and each further edge is 10^(1/10)
  // times the one before.
  ASSERT_EQ(bands.BandBase(), 0);
  std::vector<double> values(bands.RowCount());
  bands.Compute(y, values);

  for (std::size_t j = 0; j + 1 < values.size(); ++j) {
    const double lo = bands.Edges()[j], hi = bands.Edges()[j + 1];
    // Amplitude 1 from 0.5 Hz up to the end of bin 32 at 32.5 Hz, 2 more on [4.5, 5.5).
    const double covered = std::max(0.0, std::min(hi, 32.5) - std::max(lo, 0.5));
    const double extra = std::max(0.0, std::min(hi, 5.5) - std::max(lo, 4.5)) * 2;
    EXPECT_NEAR(values[j], (covered + extra) / (hi - lo), 1e-12) << "band " << j << " " << lo;
  }
  // Compute writes no band into the final row, since there is no edge above it.
  EXPECT_EQ(values.back(), 0);  // the upper edge row
}

TEST(LogBandSpectrum, BandsAboveTheHighestBinAreZero) {
  // 16 rows at dt 1/16 s: df = 1 Hz, and the highest bin h = 8 ends at 8.5 Hz.
  TComplexArray y(16, TComplex{1, 1});
  BandSettings settings;
  settings.PointsPerDecade = 4;
  settings.MaxFreqAuto = false;
  settings.MaxFreq = 1000;  // far above (h + 0.5)·df = 8.5 Hz
  LogBandSpectrum bands;
  ASSERT_EQ(bands.Prepare(settings, 16, 1.0 / 16), "");
  std::vector<double> values(bands.RowCount());
  bands.Compute(y, values);
  for (std::size_t j = 0; j + 1 < values.size(); ++j) {
    // A band starting at or above 8.5 Hz overlaps no bin and reads 0, while every lower band
    // overlaps bins of nonzero amplitude.
    if (bands.Edges()[j] >= 8.5) {
      EXPECT_EQ(values[j], 0) << j;
    } else {
      EXPECT_GT(values[j], 0) << j;
    }
  }
}

TEST(LogBandSpectrum, ManualLimitsThatAreNotFrequenciesFallBackToAutomatic) {
  LogBandSpectrum automatic;
  ASSERT_EQ(automatic.Prepare(BandSettings{}, 2048, 2.0 / 2048), "");
  // NaN, zero, negative and infinite limits are not usable frequencies. Prepare then treats both
  // limits as automatic, so the layout must match the default one.
  for (double bad : {kNaN, 0.0, -5.0, kInf}) {
    BandSettings settings;
    settings.MinFreqAuto = settings.MaxFreqAuto = false;
    settings.MinFreq = settings.MaxFreq = bad;
    LogBandSpectrum bands;
    ASSERT_EQ(bands.Prepare(settings, 2048, 2.0 / 2048), "") << bad;
    EXPECT_EQ(bands.BandBase(), automatic.BandBase()) << bad;
    EXPECT_EQ(bands.RowCount(), automatic.RowCount()) << bad;
  }
}

TEST(LogBandSpectrum, RefusesLayoutsThatCannotBeDrawn) {
  struct Case {
    const char* what;
    BandSettings settings;
    double dt;
    const char* message;
  };
  BandSettings upperBelowLower;
  upperBelowLower.MinFreqAuto = upperBelowLower.MaxFreqAuto = false;
  upperBelowLower.MinFreq = 50;
  upperBelowLower.MaxFreq = 20;
  BandSettings tooFine;
  tooFine.PointsPerDecade = 1'000'000;
  BandSettings tooLow;
  tooLow.MinFreqAuto = false;
  // From 1e-300 Hz up is about 303 decades, which at 1024 per decade is roughly 310,000 bands;
  // this gets the same message as a very fine spacing.
  tooLow.MinFreq = 1e-300;
  tooLow.PointsPerDecade = 1024;
  BandSettings none;
  none.PointsPerDecade = 0;
  // One band, but its log-frequency index is beyond a 32-bit number.
  BandSettings indexOutOfRange;
  // At 2·10⁹ per decade, 100 Hz sits at index 2·10⁹ × 2 = 4·10⁹, past the largest signed 32-bit
  // value, so the layout is refused even though it has one band.
  indexOutOfRange.PointsPerDecade = 2'000'000'000;
  indexOutOfRange.MinFreqAuto = indexOutOfRange.MaxFreqAuto = false;
  indexOutOfRange.MinFreq = indexOutOfRange.MaxFreq = 100;
  const Case cases[] = {
      {"upper below lower", upperBelowLower, 2.0 / 2048,
       "*** Ошибка: Верхняя граница анализируемой частотной полосы ниже нижней."},
      {"too many bands", tooFine, 2.0 / 2048, "*** Ошибка: Слишком много полос спектра"},
      {"too low a limit", tooLow, 2.0 / 2048, "*** Ошибка: Слишком много полос спектра"},
      {"no bands per decade", none, 2.0 / 2048, "*** Ошибка: Неверная дискретность спектра."},
      {"band index out of range", indexOutOfRange, 2.0 / 2048,
       "*** Ошибка: Неверная дискретность спектра."},
      {"no time step", BandSettings{}, 0.0, "*** Ошибка: Неверный шаг дискретизации"},
  };
  // The message only has to start with the expected text (rfind at position 0), and a refused
  // layout must keep no rows.
  for (const auto& c : cases) {
    LogBandSpectrum bands;
    const std::string error = bands.Prepare(c.settings, 2048, c.dt);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(bands.RowCount(), 0u) << c.what;
  }
}

TEST(LogBandSpectrum, TransformOfOneRowHasNoBands) {
  LogBandSpectrum bands;
  // A one-row transform is not an error: Prepare succeeds with zero rows, so callers have to
  // handle an empty layout.
  EXPECT_EQ(bands.Prepare(BandSettings{}, 1, 1.0), "");
  EXPECT_EQ(bands.RowCount(), 0u);
}

// ---- Spectrogram and grid ----------------------------------------------------------------

Spectrogram MakeSpectrogram(std::initializer_list<std::vector<double>> windows) {
  Spectrogram s;
  // Base −20 at 10 per decade, the values the grid header tests read back.
  s.SetBands(-20, 10);
  for (const auto& w : windows) s.AddWindow(w);
  return s;
}

TEST(Spectrogram, KeepsWindowsInOrderWithTheirRange) {
  // The NaN in the second window is ignored by Smallest and Largest, which come out as −1 and 2
  // over both windows.
  const Spectrogram s = MakeSpectrogram({{0.5, 2, 0}, {1, kNaN, -1}});
  EXPECT_EQ(s.WindowCount(), 2u);
  EXPECT_EQ(s.RowCount(), 3u);
  EXPECT_EQ(s.At(1, 0), 1);
  EXPECT_EQ(s.Smallest(), -1);
  EXPECT_EQ(s.Largest(), 2);
  Spectrogram t = s;
  // The first window fixed the row count at 3, so a 2-row window throws logic_error. The window is
  // added to the copy t, which leaves s intact.
  EXPECT_THROW(t.AddWindow(std::vector<double>{1, 2}), std::logic_error);
}

TEST(SpectrumGrid, HeaderAndOneRoundedByteEachInOrder) {
  // Step 63.75 / 255 = 0.25 exactly.
  const Spectrogram s = MakeSpectrogram({{0, 63.75, 25}, {0.25, 0.375, 0.625}});
  const auto image = EncodeSpectrumGrid(s);
  // The grid is 32 header bytes plus one byte per value: 2 windows × 3 rows.
  ASSERT_EQ(image.size(), 32u + 6);
  const auto header = ReadSpectrumGridHeader(image);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->BandBase, -20);
  EXPECT_EQ(header->PointsPerDecade, 10);
  EXPECT_EQ(header->WindowCount, 2);
  EXPECT_EQ(header->RowCount, 3);
  EXPECT_EQ(header->Min, 0);
  EXPECT_EQ(header->Step, 0.25);
  // Round halves to even: 1.5 → 2, 2.5 → 2.
  const std::uint8_t expected[] = {0, 255, 100, 1, 2, 2};
  // Bytes run window by window: the first three are the rows of window 0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image[32 + i], expected[i]) << i;
}

TEST(SpectrumGrid, EqualDeflectionsGiveStepZeroAndZeroBytes) {
  // When max equals min there is no spread to divide by 255, so step is 0 and every value encodes
  // as 0.
  const auto image = EncodeSpectrumGrid(MakeSpectrogram({{0.3, 0.3}, {0.3, 0.3}}));
  const auto header = ReadSpectrumGridHeader(image);
  EXPECT_EQ(header->Min, 0.3);
  EXPECT_EQ(header->Step, 0);
  for (std::size_t i = 32; i < image.size(); ++i) EXPECT_EQ(image[i], 0);
}

TEST(SpectrumGrid, ValuesThatAreNotFiniteAreByteZeroAndLeftOutOfTheRange) {
  // NaN and infinity are left out of the range, so 1 and 3.55 set min and step, and both
  // non-finite values are written as byte 0.
  const auto image = EncodeSpectrumGrid(MakeSpectrogram({{1, kNaN, kInf, 3.55}}));
  const auto header = ReadSpectrumGridHeader(image);
  EXPECT_EQ(header->Min, 1);
  EXPECT_DOUBLE_EQ(header->Step, 2.55 / 255);
  const std::uint8_t expected[] = {0, 0, 0, 255};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(image[32 + i], expected[i]) << i;
}

TEST(SpectrumGrid, EmptySpectrogramIsAHeaderOnly) {
  // A spectrogram with bands but no windows encodes to the 32-byte header only, with zero counts
  // and step 0.
  Spectrogram s;
  s.SetBands(-77, 128);
  const auto image = EncodeSpectrumGrid(s);
  ASSERT_EQ(image.size(), 32u);
  const auto header = ReadSpectrumGridHeader(image);
  EXPECT_EQ(header->WindowCount, 0);
  EXPECT_EQ(header->RowCount, 0);
  EXPECT_EQ(header->Step, 0);
}

TEST(SpectrumGrid, StoredInTheOperationAndReadBack) {
  TPocketData pocket{};
  auto operation = NewOperation(&pocket, 0);
  std::vector<double> column(200);
  Spectrogram s;
  s.SetBands(-77, 128);
  for (int w = 0; w < 3; ++w) {
    // Value j of window w is 0.001(w + 1)j, so the minimum is 0 and the largest value is 0.003 ×
    // 199 = 0.597.
    for (std::size_t j = 0; j < column.size(); ++j) column[j] = 0.001 * (w + 1) * j;
    s.AddWindow(column);
  }
  StoreSpectrumGrid(s, *operation);
  // 632 bytes: compressed storage, the content as written.
  EXPECT_EQ(operation->SpectrumGridStream->Level(), ResultStream::kCompressed);
  const StreamSnapshot bytes(*operation->SpectrumGridStream);
  // 632 bytes = 32 header bytes + 3 windows × 200 rows.
  EXPECT_EQ(bytes.Bytes().size(), 32u + 600);

  Spectrogram loaded;
  ASSERT_TRUE(DecodeSpectrumGrid(bytes.Bytes(), loaded));
  EXPECT_EQ(loaded.BandBase(), -77);
  EXPECT_EQ(loaded.WindowCount(), 3u);
  EXPECT_EQ(loaded.RowCount(), 200u);
  // Min is 0, so the step is Largest/255. Rounding to a byte moves a value by at most half a step,
  // plus slack for floating-point error.
  const double step = s.Largest() / 255;
  for (std::size_t w = 0; w < 3; ++w) {
    for (std::size_t j = 0; j < 200; ++j) {
      EXPECT_NEAR(loaded.At(w, j), s.At(w, j), step / 2 + 1e-15) << w << " " << j;
    }
  }
  // A small grid stays plain; a cut stream loads no points.
  StoreSpectrumGrid(MakeSpectrogram({{1, 2}}), *operation);
  EXPECT_EQ(operation->SpectrumGridStream->Level(), ResultStream::kPlain);
  const auto image = EncodeSpectrumGrid(s);
  // Dropping the last byte leaves fewer value bytes than the header promises. Decode returns
  // false, and loaded is left with no windows, while its band base from the earlier load stays
  // −77.
  EXPECT_FALSE(DecodeSpectrumGrid(std::span(image).first(image.size() - 1), loaded));
  EXPECT_EQ(loaded.WindowCount(), 0u);
  EXPECT_EQ(loaded.BandBase(), -77);
}

TEST(SpectrumGrid, WidestFiniteRangeKeepsAFiniteStep) {
  // 1e308 − (−1e308) overflows a double to infinity, yet the step must still come out finite, with
  // the ends at bytes 0 and 255 and zero near the middle.
  const auto image = EncodeSpectrumGrid(MakeSpectrogram({{-1e308, 1e308, 0}}));
  const auto header = ReadSpectrumGridHeader(image);
  ASSERT_TRUE(header);
  EXPECT_TRUE(std::isfinite(header->Step));
  EXPECT_EQ(image[32], 0);
  EXPECT_EQ(image[33], 255);
  EXPECT_NEAR(image[34], 127.5, 0.5);  // halfway, whichever way the last bit falls
  Spectrogram loaded;
  EXPECT_TRUE(DecodeSpectrumGrid(image, loaded));
}

TEST(SpectrumGrid, BadStoredGridsAreRefusedWithTheirReason) {
  const std::filesystem::path dir = std::filesystem::path(WB_TEST_DATA_DIR) / "bad-inputs/spectrum";
  int seen = 0;
  // Each .bin file is a grid that must be refused, and the first line of the .error file beside it
  // is the reason CheckSpectrumGrid must return.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".bin") continue;
    ++seen;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::ifstream errorFile(std::filesystem::path(entry.path()).replace_extension(".error"));
    std::string expected;
    std::getline(errorFile, expected);
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(CheckSpectrumGrid(bytes), expected) << name;
    Spectrogram loaded;
    // Decode must refuse the same bytes and leave no windows.
    EXPECT_FALSE(DecodeSpectrumGrid(bytes, loaded)) << name;
    EXPECT_EQ(loaded.WindowCount(), 0u) << name;
  }
  // Fails the test if the folder holds no .bin files, which would otherwise pass without checking
  // anything.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace wb
