#include "simulation/fft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace wb {

// Stockham autosort: every pass reads four quarter streams of one buffer and writes the
// other buffer in order, so the result needs no bit-reversal pass and every access runs
// along the rows. Radix-4 passes (a four-point DFT and three twiddle products), then one
// radix-2 pass when log2 M is odd.
//
// The arithmetic runs on vectors of two complex rows. Each lane does exactly the scalar
// operations of the formula (no contraction, no reassociation), so the wide kernel that
// machines with AVX2 get and the portable one give the same bits.

namespace {

// The vectors never cross a call boundary that is not inlined, so the note about their
// calling convention without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double V4 __attribute__((vector_size(32)));  // two complex rows: re, im, re, im
typedef long long Lanes4 __attribute__((vector_size(32)));

#define WB_FFT_INLINE [[gnu::always_inline]] inline

WB_FFT_INLINE V4 Load2(const TComplex* p) {
  V4 v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
WB_FFT_INLINE void Store2(TComplex* p, const V4& v) {
  std::memcpy(static_cast<void*>(p), &v, sizeof v);
}
// Rows p and p + gap side by side; and back.
WB_FFT_INLINE V4 LoadApart(const TComplex* p, std::size_t gap) {
  return V4{p[0].re, p[0].im, p[gap].re, p[gap].im};
}
WB_FFT_INLINE void StoreApart(TComplex* p, std::size_t gap, const V4& v) {
  p[0] = {v[0], v[1]};
  p[gap] = {v[2], v[3]};
}
WB_FFT_INLINE V4 Swap(const V4& v) { return __builtin_shuffle(v, Lanes4{1, 0, 3, 2}); }
// i·(re, im) = (−im, re), in each row.
WB_FFT_INLINE V4 TimesI(const V4& v) { return Swap(v) * V4{-1, 1, -1, 1}; }

// A twiddle w is kept as the two factors of a product: a·w = a·(w.re, w.re) +
// swap(a)·(−w.im, w.im), that is (a.re·w.re − a.im·w.im, a.im·w.re + a.re·w.im).
struct Pass {
  std::size_t length = 0;  // n: points of each sub-transform of this pass
  // For k = 1, 2, 3 (W_n^kp): p → (re, re) in real[k - 1], (−im, im) in imag[k - 1].
  std::vector<double> real[3];
  std::vector<double> imag[3];
};

}  // namespace

struct ComplexFft::Tables {
  int order = 0;
  std::vector<Pass> passes;  // radix-4, in order; a radix-2 pass follows when order is odd
};

namespace {

// e^(+2πi·t/size).
TComplex UnitRoot(std::size_t t, std::size_t size) {
  if (t == 0) return {1, 0};
  const double angle = 2 * std::numbers::pi * static_cast<double>(t) / static_cast<double>(size);
  return {std::cos(angle), std::sin(angle)};
}

WB_FFT_INLINE V4 Mul(const V4& a, const V4& re, const V4& im) { return a * re + Swap(a) * im; }

// The four-point DFT of a, b, c, d (any two rows per vector) with its twiddles:
//   (a + c) + (b + d),  W^p·((a − c) + i(b − d)),  W^2p·((a + c) − (b + d)),
//   W^3p·((a − c) − i(b − d)).
struct Four {
  V4 y0, y1, y2, y3;
};
WB_FFT_INLINE Four Butterfly(const V4& a, const V4& b, const V4& c, const V4& d) {
  const V4 apc = a + c, amc = a - c, bpd = b + d, ibmd = TimesI(b - d);
  return {apc + bpd, amc + ibmd, apc - bpd, amc - ibmd};
}

// One radix-4 pass: sub-transforms of n points at stride s; with m = n/4, for p < m and
// q < s the points at q + s(p + km), k = 0..3, go to q + s(4p + k).
WB_FFT_INLINE void Radix4PassBody(const TComplex* x, TComplex* y, std::size_t s, const Pass& pass) {
  const std::size_t m = pass.length / 4;
  const std::size_t quarter = s * m;
  if (s == 1 && m >= 2) {
    // First pass: pairs of p side by side, the twiddles of p and p + 1 load as one vector.
    for (std::size_t p = 0; p < m; p += 2) {
      const TComplex* in = x + p;
      Four f = Butterfly(Load2(in), Load2(in + quarter), Load2(in + 2 * quarter),
                         Load2(in + 3 * quarter));
      V4 re, im;
      std::memcpy(&re, pass.real[0].data() + 2 * p, sizeof re);
      std::memcpy(&im, pass.imag[0].data() + 2 * p, sizeof im);
      f.y1 = Mul(f.y1, re, im);
      std::memcpy(&re, pass.real[1].data() + 2 * p, sizeof re);
      std::memcpy(&im, pass.imag[1].data() + 2 * p, sizeof im);
      f.y2 = Mul(f.y2, re, im);
      std::memcpy(&re, pass.real[2].data() + 2 * p, sizeof re);
      std::memcpy(&im, pass.imag[2].data() + 2 * p, sizeof im);
      f.y3 = Mul(f.y3, re, im);
      // Rows 4p + k and 4(p + 1) + k.
      TComplex* out = y + 4 * p;
      StoreApart(out, 4, f.y0);
      StoreApart(out + 1, 4, f.y1);
      StoreApart(out + 2, 4, f.y2);
      StoreApart(out + 3, 4, f.y3);
    }
    return;
  }
  if (s == 1) {
    // n = 4: one four-point DFT, twiddles 1; the vectors carry one row.
    const Four f =
        Butterfly(LoadApart(x, 0), LoadApart(x + 1, 0), LoadApart(x + 2, 0), LoadApart(x + 3, 0));
    y[0] = {f.y0[0], f.y0[1]};
    y[1] = {f.y1[0], f.y1[1]};
    y[2] = {f.y2[0], f.y2[1]};
    y[3] = {f.y3[0], f.y3[1]};
    return;
  }
  // Later passes: s is a power of four, so pairs of q side by side share their twiddles.
  for (std::size_t p = 0; p < m; ++p) {
    const TComplex* in = x + s * p;
    TComplex* out = y + 4 * s * p;
    V4 re[3], im[3];
    for (int k = 0; k < 3; ++k) {
      const double* r = pass.real[k].data() + 2 * p;
      const double* i = pass.imag[k].data() + 2 * p;
      re[k] = V4{r[0], r[1], r[0], r[1]};
      im[k] = V4{i[0], i[1], i[0], i[1]};
    }
    for (std::size_t q = 0; q < s; q += 2) {
      Four f = Butterfly(Load2(in + q), Load2(in + q + quarter), Load2(in + q + 2 * quarter),
                         Load2(in + q + 3 * quarter));
      if (p != 0) {  // W^0 = 1
        f.y1 = Mul(f.y1, re[0], im[0]);
        f.y2 = Mul(f.y2, re[1], im[1]);
        f.y3 = Mul(f.y3, re[2], im[2]);
      }
      Store2(out + q, f.y0);
      Store2(out + q + s, f.y1);
      Store2(out + q + 2 * s, f.y2);
      Store2(out + q + 3 * s, f.y3);
    }
  }
}

// The last pass of an odd order: two-point transforms at stride s = M/2 (s ≥ 1).
WB_FFT_INLINE void Radix2PassBody(const TComplex* x, TComplex* y, std::size_t s) {
  if (s == 1) {
    y[0] = {x[0].re + x[1].re, x[0].im + x[1].im};
    y[1] = {x[0].re - x[1].re, x[0].im - x[1].im};
    return;
  }
  for (std::size_t q = 0; q < s; q += 2) {
    const V4 a = Load2(x + q), b = Load2(x + q + s);
    Store2(y + q, a + b);
    Store2(y + q + s, a - b);
  }
}

WB_FFT_INLINE void RunPasses(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  std::size_t stride = 1;
  for (const Pass& pass : passes) {
    Radix4PassBody(x, y, stride, pass);
    std::swap(x, y);
    stride *= 4;
  }
  if (order % 2) Radix2PassBody(x, y, stride);
}

void RunPassesPortable(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  RunPasses(x, y, order, passes);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void RunPassesAvx2(TComplex* x, TComplex* y, int order,
                                                   const std::vector<Pass>& passes) {
  RunPasses(x, y, order, passes);
}
bool HasAvx2() {
  __builtin_cpu_init();  // harmless when done, needed if this runs before static constructors
  return __builtin_cpu_supports("avx2");
}
#else
void RunPassesAvx2(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  RunPasses(x, y, order, passes);
}
bool HasAvx2() { return false; }
#endif

}  // namespace

int FftOrder(std::size_t n) {
  if (n <= 1) return 0;
  int m = 0;
  while ((std::size_t{2} << m) <= n) ++m;  // m = Trunc(log2 n), exact
  if ((std::size_t{1} << m) == n) return m;
  const double fraction = std::log2(static_cast<double>(n)) - m;
  return fraction > 0.015 ? m + 1 : m;
}

ComplexFft::ComplexFft(Kernel kernel) : wide_(kernel == Kernel::kAuto && HasAvx2()) {}
ComplexFft::~ComplexFft() = default;
ComplexFft::ComplexFft(ComplexFft&&) noexcept = default;
ComplexFft& ComplexFft::operator=(ComplexFft&&) noexcept = default;

const ComplexFft::Tables& ComplexFft::TablesFor(int order) {
  if (tables_.size() <= static_cast<std::size_t>(order)) tables_.resize(order + 1);
  auto& slot = tables_[order];
  if (slot) return *slot;

  auto tables = std::make_unique<Tables>();
  tables->order = order;
  const std::size_t size = std::size_t{1} << order;
  for (std::size_t n = size; n >= 4; n /= 4) {
    Pass pass;
    pass.length = n;
    const std::size_t stride = size / n;  // W_n^t = W_M^(t·stride)
    for (std::size_t k = 1; k <= 3; ++k) {
      auto& real = pass.real[k - 1];
      auto& imag = pass.imag[k - 1];
      real.reserve(n / 2);
      imag.reserve(n / 2);
      for (std::size_t p = 0; p < n / 4; ++p) {
        const TComplex w = UnitRoot(k * p * stride, size);
        real.insert(real.end(), {w.re, w.re});
        imag.insert(imag.end(), {-w.im, w.im});
      }
    }
    tables->passes.push_back(std::move(pass));
  }
  slot = std::move(tables);
  return *slot;
}

void ComplexFft::Transform(std::span<const TComplex> input, TComplexArray& output) {
  const std::size_t n = input.size();
  if (n == 0) return;
  const int order = FftOrder(n);
  const Tables& tables = TablesFor(order);
  const std::size_t size = std::size_t{1} << order;
  const double scale = 1 / std::sqrt(static_cast<double>(size));

  // The passes alternate between the output and the work buffer; start in the one that
  // makes the last pass land in the output.
  output.resize(size);
  work_.resize(size);
  const std::size_t passCount = tables.passes.size() + order % 2;
  TComplex* x = passCount % 2 ? work_.data() : output.data();
  TComplex* y = passCount % 2 ? output.data() : work_.data();

  const std::size_t used = std::min(n, size);
  for (std::size_t i = 0; i < used; ++i) x[i] = {input[i].re * scale, input[i].im * scale};
  std::fill(x + used, x + size, TComplex{});

  if (wide_) {
    RunPassesAvx2(x, y, order, tables.passes);
  } else {
    RunPassesPortable(x, y, order, tables.passes);
  }
}

void ComplexFFT(std::span<const TComplex> input, TComplexArray& output) {
  ComplexFft fft;
  fft.Transform(input, output);
}

}  // namespace wb
