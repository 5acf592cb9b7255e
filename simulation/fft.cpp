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
// The arithmetic runs on vectors of one complex row (portable) or two (machines with
// AVX2). Each lane does exactly the scalar operations of the formula (no contraction, no
// reassociation), so both kernels give the same numbers.

namespace {

// The vectors never cross a call boundary that is not inlined, so the compilers' note about
// their calling convention without AVX does not apply (clang understands the pragma too).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

typedef double V2 __attribute__((vector_size(16)));  // one complex row: re, im
typedef double V4 __attribute__((vector_size(32)));  // two complex rows: re, im, re, im

#define WB_FFT_INLINE [[gnu::always_inline]] inline

template <class V>
constexpr std::size_t kRows = sizeof(V) / sizeof(TComplex);

template <class V>
WB_FFT_INLINE V Load(const TComplex* p) {
  V v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
template <class V>
WB_FFT_INLINE V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
WB_FFT_INLINE void Store(TComplex* p, const V& v) {
  std::memcpy(static_cast<void*>(p), &v, sizeof v);
}
// re and im exchanged in each row. GCC and clang both know the shuffle with constant
// lane indexes.
template <class V>
WB_FFT_INLINE V Swap(const V& v) {
  if constexpr (kRows<V> == 1) {
    return __builtin_shufflevector(v, v, 1, 0);
  } else {
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
  }
}
// i·(re, im) = (−im, re), in each row.
template <class V>
WB_FFT_INLINE V TimesI(const V& v) {
  if constexpr (kRows<V> == 1) {
    return Swap(v) * V{-1, 1};
  } else {
    return Swap(v) * V{-1, 1, -1, 1};
  }
}
// The two factors (see Pass) of one twiddle in every row.
template <class V>
WB_FFT_INLINE V Broadcast(const double* pair) {
  if constexpr (kRows<V> == 1) {
    return V{pair[0], pair[1]};
  } else {
    return V{pair[0], pair[1], pair[0], pair[1]};
  }
}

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

template <class V>
WB_FFT_INLINE V Mul(const V& a, const V& re, const V& im) {
  return a * re + Swap(a) * im;
}

// The four-point DFT of a, b, c, d (row by row) before its twiddles:
//   (a + c) + (b + d),  (a − c) + i(b − d),  (a + c) − (b + d),  (a − c) − i(b − d);
// the second, third and fourth are then multiplied by W^p, W^2p and W^3p.
template <class V>
struct Four {
  V y0, y1, y2, y3;
};
template <class V>
WB_FFT_INLINE Four<V> Butterfly(const V& a, const V& b, const V& c, const V& d) {
  const V apc = a + c, amc = a - c, bpd = b + d, ibmd = TimesI(b - d);
  return {apc + bpd, amc + ibmd, apc - bpd, amc - ibmd};
}

// First pass of the wide kernel: two values of p side by side, so that the twiddles of
// p and p + 1 load as one vector; their results go to rows 4p + k and 4(p + 1) + k.
WB_FFT_INLINE void FirstPassPairs(const TComplex* x, TComplex* y, const Pass& pass) {
  const std::size_t m = pass.length / 4;
  for (std::size_t p = 0; p < m; p += 2) {
    const TComplex* in = x + p;
    Four<V4> f =
        Butterfly(Load<V4>(in), Load<V4>(in + m), Load<V4>(in + 2 * m), Load<V4>(in + 3 * m));
    f.y1 = Mul(f.y1, Load<V4>(pass.real[0].data() + 2 * p), Load<V4>(pass.imag[0].data() + 2 * p));
    f.y2 = Mul(f.y2, Load<V4>(pass.real[1].data() + 2 * p), Load<V4>(pass.imag[1].data() + 2 * p));
    f.y3 = Mul(f.y3, Load<V4>(pass.real[2].data() + 2 * p), Load<V4>(pass.imag[2].data() + 2 * p));
    TComplex* out = y + 4 * p;
    const V4* rows[4] = {&f.y0, &f.y1, &f.y2, &f.y3};
    for (int k = 0; k < 4; ++k) {
      out[k] = {(*rows[k])[0], (*rows[k])[1]};
      out[k + 4] = {(*rows[k])[2], (*rows[k])[3]};
    }
  }
}

// One radix-4 pass: sub-transforms of n points at stride s; with m = n/4, for p < m and
// q < s the points at q + s(p + km), k = 0..3, go to q + s(4p + k).
template <class V>
WB_FFT_INLINE void Radix4PassBody(const TComplex* x, TComplex* y, std::size_t s, const Pass& pass) {
  const std::size_t m = pass.length / 4;
  if constexpr (kRows<V> == 2) {
    if (s == 1 && m >= 2) return FirstPassPairs(x, y, pass);
    if (s == 1) return Radix4PassBody<V2>(x, y, s, pass);  // n = 4: a single row
  }
  const std::size_t quarter = s * m;
  for (std::size_t p = 0; p < m; ++p) {
    const TComplex* in = x + s * p;
    TComplex* out = y + 4 * s * p;
    const V re1 = Broadcast<V>(pass.real[0].data() + 2 * p);
    const V im1 = Broadcast<V>(pass.imag[0].data() + 2 * p);
    const V re2 = Broadcast<V>(pass.real[1].data() + 2 * p);
    const V im2 = Broadcast<V>(pass.imag[1].data() + 2 * p);
    const V re3 = Broadcast<V>(pass.real[2].data() + 2 * p);
    const V im3 = Broadcast<V>(pass.imag[2].data() + 2 * p);
    for (std::size_t q = 0; q < s; q += kRows<V>) {
      Four<V> f = Butterfly(Load<V>(in + q), Load<V>(in + q + quarter),
                            Load<V>(in + q + 2 * quarter), Load<V>(in + q + 3 * quarter));
      if (p != 0) {  // W^0 = 1
        f.y1 = Mul(f.y1, re1, im1);
        f.y2 = Mul(f.y2, re2, im2);
        f.y3 = Mul(f.y3, re3, im3);
      }
      Store(out + q, f.y0);
      Store(out + q + s, f.y1);
      Store(out + q + 2 * s, f.y2);
      Store(out + q + 3 * s, f.y3);
    }
  }
}

// The last pass of an odd order: two-point transforms at stride s = M/2 (s ≥ 1).
template <class V>
WB_FFT_INLINE void Radix2PassBody(const TComplex* x, TComplex* y, std::size_t s) {
  if constexpr (kRows<V> == 2) {
    if (s == 1) return Radix2PassBody<V2>(x, y, s);
  }
  for (std::size_t q = 0; q < s; q += kRows<V>) {
    const V a = Load<V>(x + q), b = Load<V>(x + q + s);
    Store(y + q, a + b);
    Store(y + q + s, a - b);
  }
}

template <class V>
WB_FFT_INLINE void RunPasses(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  std::size_t stride = 1;
  for (const Pass& pass : passes) {
    Radix4PassBody<V>(x, y, stride, pass);
    std::swap(x, y);
    stride *= 4;
  }
  if (order % 2) Radix2PassBody<V>(x, y, stride);
}

void RunPassesPortable(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  RunPasses<V2>(x, y, order, passes);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void RunPassesAvx2(TComplex* x, TComplex* y, int order,
                                                   const std::vector<Pass>& passes) {
  RunPasses<V4>(x, y, order, passes);
}
bool HasAvx2() {
  __builtin_cpu_init();  // harmless when done, needed if this runs before static constructors
  return __builtin_cpu_supports("avx2");
}
#else
void RunPassesAvx2(TComplex* x, TComplex* y, int order, const std::vector<Pass>& passes) {
  RunPasses<V4>(x, y, order, passes);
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
