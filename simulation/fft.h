#pragma once
// Complex fast Fourier transform of the force spectrum: power-of-two sizes, double
// precision, twiddle tables computed once per size and kept by the transform object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace wb {

// One row of a complex array: re and im, two doubles back to back.
struct TComplex {
  double re = 0;
  double im = 0;
};
using TComplexArray = std::vector<TComplex>;

// log2 of the transform size for n input rows: Trunc(log2 n), plus 1 when the fraction of
// log2 n is above 0.015. An input up to 2^0.015 times a power of two is cut to that power,
// a longer one is padded. 0 for n of 0 or 1.
int FftOrder(std::size_t n);
inline std::size_t FftSize(std::size_t n) { return std::size_t{1} << FftOrder(n); }

// Transforms of any power-of-two size; the tables of each size are made on first use.
class ComplexFft {
 public:
  // kAuto uses the wide vector kernel where the processor has it; both kernels give the
  // same bits, kPortable exists to show that.
  enum class Kernel { kAuto, kPortable };

  explicit ComplexFft(Kernel kernel = Kernel::kAuto);
  ~ComplexFft();
  ComplexFft(ComplexFft&&) noexcept;
  ComplexFft& operator=(ComplexFft&&) noexcept;

  // Y[k] = (1/√M) Σ x[n]·e^(+2πi·nk/M) over the input padded with zeros or cut to
  // M = FftSize(n) rows. The output is replaced by the M rows of Y; an empty input leaves
  // it as it is. Input and output must not overlap.
  void Transform(std::span<const TComplex> input, TComplexArray& output);

 private:
  struct Tables;
  const Tables& TablesFor(int order);

  std::vector<std::unique_ptr<Tables>> tables_;  // by order
  TComplexArray work_;                           // the second buffer of the passes
  bool wide_ = false;
};

// One transform with tables made for the call; repeated work should keep a ComplexFft.
void ComplexFFT(std::span<const TComplex> input, TComplexArray& output);

}  // namespace wb
