/*
 * Builds the weights of each window method. WindowFunction picks one of three shapes by method: a
 * sum of cosines with fixed coefficients, a flat window with cosine ends, or a triangle; any value
 * outside the list gives all ones. Every builder returns n weights, and an empty vector when n =
 * 0. The cosine sums take x = 2πi/n, one full period over n points.
 */
#include "simulation/spectrum_windows.h"

#include <cmath>
#include <numbers>

namespace wb {
namespace {

constexpr double kPi = std::numbers::pi;

// a0 − a1 cos x + a2 cos 2x − a3 cos 3x + a4 cos 4x with x = 2πi/n.
std::vector<double> CosineSum(std::size_t n, double a0, double a1, double a2, double a3 = 0,
                              double a4 = 0) {
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Example for Hanning (0.5, 0.5) with n = 4: x runs 0, π/2, π, 3π/2, giving weights 0, 0.5, 1,
    // 0.5.
    const double x = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    w[i] =
        a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x) + a4 * std::cos(4 * x);
  }
  return w;
}

// Flat in the middle, half a cosine over m = Round(n/10) rows at each end.
std::vector<double> CosineTaper(std::size_t n) {
  std::vector<double> w(n, 1.0);
  // nearbyint uses the current rounding mode, and under the default mode ties go to even. So n =
  // 25 gives m = 2, and n = 5 gives m = 0, which returns all ones.
  const auto m = static_cast<std::size_t>(std::nearbyint(static_cast<double>(n) / 10));
  if (m == 0) return w;
  const double md = static_cast<double>(m);
  for (std::size_t i = 0; i < m; ++i) {
    w[i] = 0.5 * (1 - std::cos(kPi * static_cast<double>(i) / md));
  }
  for (std::size_t i = n - m; i < n; ++i) {
    // i − n + 2m runs from m to 2m − 1.
    w[i] = 0.5 * (1 - std::cos(kPi * static_cast<double>(i + 2 * m - n) / md));
  }
  return w;
}

std::vector<double> Triangle(std::size_t n) {
  std::vector<double> w(n);
  const double nd = static_cast<double>(n);
  // n = 4 gives 0, 0.5, 1, 0.5: zero at i = 0 and the peak of 1 at i = n/2.
  for (std::size_t i = 0; i < n; ++i) w[i] = 1 - std::abs(2 * static_cast<double>(i) - nd) / nd;
  return w;
}

}  // namespace

std::vector<double> WindowFunction(WindowMethod method, std::size_t n) {
  switch (method) {
    case WindowMethod::kCosineTapered:
      return CosineTaper(n);
    case WindowMethod::kFlatTop:
      return CosineSum(n, 0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368);
    case WindowMethod::kBlackman:
      return CosineSum(n, 0.42, 0.5, 0.08);
    case WindowMethod::kBlackmanHarris:
      return CosineSum(n, 0.422323, 0.49755, 0.07922);
    case WindowMethod::kExactBlackman:
      return CosineSum(n, 7938.0 / 18608, 9240.0 / 18608, 1430.0 / 18608);
    case WindowMethod::kHamming:
      return CosineSum(n, 0.54, 0.46, 0);
    case WindowMethod::kHanning:
      return CosineSum(n, 0.5, 0.5, 0);
    case WindowMethod::kTriangle:
      return Triangle(n);
    default:
      return std::vector<double>(n, 1.0);
  }
}

}  // namespace wb
