/*
 * Tests the complex FFT against a direct DFT with a positive exponent and a 1/√M scale, computed
 * in long double. It also checks how FftSize picks a power-of-two length from a row count, and a
 * few exact results. It checks that the wide and portable kernels give identical bits, and that an
 * empty input leaves the output untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "simulation/fft.h"

namespace wb {
namespace {

// Values in [−1, 1) for both parts from a fixed seed, so each size's input can be rebuilt.
TComplexArray RandomRows(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1, 1);
  TComplexArray rows(n);
  for (auto& row : rows) row = {value(random), value(random)};
  return rows;
}

// Y[k] = (1/√M) Σ x[n] e^(+2πi nk/M) over the first min(n, M) rows, from a table of roots.
class NaiveDft {
 public:
  // Roots e^(2πit/M) for t = 0 … M − 1, worked out in long double and stored as doubles.
  explicit NaiveDft(std::size_t size) : size_(size), roots_(size) {
    for (std::size_t t = 0; t < size; ++t) {
      const long double angle = 2 * std::numbers::pi_v<long double> * t / size;
      roots_[t] = {static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
    }
  }
  // The root for row n and bin k is taken at (n · k) mod M, since the root repeats every M steps.
  // Rows past M are left out, and a shorter input acts as if padded with zeros.
  TComplex Bin(const TComplexArray& x, std::size_t k) const {
    long double re = 0, im = 0;
    const std::size_t rows = std::min(x.size(), size_);
    for (std::size_t n = 0; n < rows; ++n) {
      const TComplex w = roots_[(n * k) % size_];
      re += static_cast<long double>(x[n].re) * w.re - static_cast<long double>(x[n].im) * w.im;
      im += static_cast<long double>(x[n].re) * w.im + static_cast<long double>(x[n].im) * w.re;
    }
    const long double scale = 1 / std::sqrt(static_cast<long double>(size_));
    return {static_cast<double>(re * scale), static_cast<double>(im * scale)};
  }

 private:
  std::size_t size_;
  std::vector<TComplex> roots_;
};

TEST(ComplexFft, SizeIsCutOrPaddedToAPowerOfTwo) {
  struct Case {
    std::size_t rows, size;
  };
  // Lengths below a power of two are padded up to it (3 → 4, 4095 → 4096). A length a little above
  // a power is cut back to it (1034 → 1024, 4138 → 4096), while one row more goes up to the next
  // power (1035 → 2048, 4139 → 8192).
  const Case cases[] = {{1, 1},       {2, 2},       {3, 4},       {5, 8},       {1024, 1024},
                        {1030, 1024}, {1034, 1024}, {1035, 2048}, {1040, 2048}, {4095, 4096},
                        {4096, 4096}, {4097, 4096}, {4138, 4096}, {4139, 8192}, {131072, 131072}};
  for (const auto& c : cases) EXPECT_EQ(FftSize(c.rows), c.size) << c.rows << " rows";
}

// At each power of two from 1 to 4096, every bin must agree with the direct sum within 1e-9.
TEST(ComplexFft, MatchesNaiveDftAtEveryPowerOfTwoUpTo4096) {
  ComplexFft fft;
  for (std::size_t size = 1; size <= 4096; size *= 2) {
    const TComplexArray x = RandomRows(size, static_cast<unsigned>(size));
    TComplexArray y;
    fft.Transform(x, y);
    ASSERT_EQ(y.size(), size);
    const NaiveDft dft(size);
    for (std::size_t k = 0; k < size; ++k) {
      const TComplex expected = dft.Bin(x, k);
      ASSERT_NEAR(y[k].re, expected.re, 1e-9) << "size " << size << " bin " << k;
      ASSERT_NEAR(y[k].im, expected.im, 1e-9) << "size " << size << " bin " << k;
    }
  }
}

TEST(ComplexFft, MatchesNaiveDftForEveryInputLengthUpTo4096) {
  // Every length, with the rows past the transform size ignored or zeros appended; a few
  // bins per length keep this quick, all bins of each size are checked above.
  ComplexFft fft;
  std::mt19937 random(7);
  std::size_t lastSize = 0;
  std::unique_ptr<NaiveDft> dft;
  for (std::size_t n = 1; n <= 4096; ++n) {
    const TComplexArray x = RandomRows(n, static_cast<unsigned>(n) + 1000);
    TComplexArray y;
    fft.Transform(x, y);
    const std::size_t size = FftSize(n);
    ASSERT_EQ(y.size(), size) << n;
    // The table of roots is rebuilt only when the transform size changes, which happens just after
    // each power of two.
    if (size != lastSize) dft = std::make_unique<NaiveDft>(lastSize = size);
    // Bin 0, the last bin, the middle bin and two random ones.
    const std::size_t bins[] = {0, size - 1, size / 2, random() % size, random() % size};
    for (std::size_t k : bins) {
      const TComplex expected = dft->Bin(x, k);
      ASSERT_NEAR(y[k].re, expected.re, 1e-9) << "rows " << n << " bin " << k;
      ASSERT_NEAR(y[k].im, expected.im, 1e-9) << "rows " << n << " bin " << k;
    }
  }
}

TEST(ComplexFft, SizeTwoIsExact) {
  TComplexArray y;
  ComplexFFT(TComplexArray{{3, 1}, {1, -1}}, y);
  ASSERT_EQ(y.size(), 2u);
  const double s = 1 / std::sqrt(2.0);
  // With M = 2, y0 = (x0 + x1)/√2 = (4, 0)/√2 and y1 = (x0 − x1)/√2 = (2, 2)/√2.
  EXPECT_DOUBLE_EQ(y[0].re, 4 * s);
  EXPECT_DOUBLE_EQ(y[0].im, 0);
  EXPECT_DOUBLE_EQ(y[1].re, 2 * s);
  EXPECT_DOUBLE_EQ(y[1].im, 2 * s);
}

TEST(ComplexFft, ConstantInputHasExactlyZeroOutsideBinZero) {
  // The spectrum of a constant force must have no vibration at all, not rounding noise.
  for (std::size_t size : {8u, 32u, 2048u}) {
    TComplexArray y;
    // The value (100, −7) goes into every row.
    ComplexFFT(TComplexArray(size, TComplex{100, -7}), y);
    for (std::size_t k = 1; k < size; ++k) {
      ASSERT_EQ(y[k].re, 0) << size << " " << k;
      ASSERT_EQ(y[k].im, 0) << size << " " << k;
    }
  }
}

// x[n] = e^(−2πin/16); multiplied by the root of bin 1 every term is 1, so the sum is 16 and the
// 1/√16 scale gives 4. In bin 15 the terms turn twice round the circle and cancel.
TEST(ComplexFft, SignOfTheExponentIsPositive) {
  // With the positive exponent a vector turning clockwise once per window lands in bin 1.
  const std::size_t size = 16;
  TComplexArray x(size);
  for (std::size_t n = 0; n < size; ++n) {
    const double angle = -2 * std::numbers::pi * n / size;
    x[n] = {std::cos(angle), std::sin(angle)};
  }
  TComplexArray y;
  ComplexFFT(x, y);
  EXPECT_NEAR(y[1].re, 4, 1e-12);
  EXPECT_NEAR(std::hypot(y[size - 1].re, y[size - 1].im), 0, 1e-12);
}

// The default kernel and the portable one must match bit for bit, at powers of two and at lengths
// that are cut or padded.
TEST(ComplexFft, WideAndPortableKernelsGiveTheSameBits) {
  ComplexFft wide;
  ComplexFft portable(ComplexFft::Kernel::kPortable);
  for (std::size_t n : {1u, 2u, 4u, 8u, 16u, 32u, 1000u, 2048u, 16384u}) {
    const TComplexArray x = RandomRows(n, 99);
    TComplexArray a, b;
    wide.Transform(x, a);
    portable.Transform(x, b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      ASSERT_EQ(a[k].re, b[k].re) << n << " " << k;
      ASSERT_EQ(a[k].im, b[k].im) << n << " " << k;
    }
  }
}

// An empty input neither resizes nor overwrites y.
TEST(ComplexFft, EmptyInputLeavesTheOutput) {
  TComplexArray y{{1, 2}};
  ComplexFFT({}, y);
  ASSERT_EQ(y.size(), 1u);
  EXPECT_EQ(y[0].re, 1);
}

}  // namespace
}  // namespace wb
