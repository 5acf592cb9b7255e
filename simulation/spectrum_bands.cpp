/*
 * Lays out logarithmic frequency bands over the bins of a real transform and turns each
 * transformed window into band values. Prepare must run first: it resets all state, checks the
 * time step and band density, computes the edges and, for each band, its first bin, bin count and
 * overlap widths in one shared weights vector. Compute then reuses that layout for every window:
 * it folds each bin's two turning directions into one amplitude and takes each band's
 * overlap-weighted mean.
 */
#include "simulation/spectrum_bands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/format.h"
#include "simulation/deflection_texts.h"

namespace wb {
namespace {

bool FinitePositive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::string LogBandSpectrum::Prepare(const BandSettings& settings, std::size_t rows, double dt) {
  base_ = 0;
  perDecade_ = 0;
  half_ = rows / 2;
  df_ = 0;
  edges_.clear();
  bands_.clear();
  weights_.clear();
  amplitudes_.assign(half_ + 1, 0.0);
  usedFirst_ = usedEnd_ = 0;
  largest_ = 0;
  if (half_ == 0) return "";
  if (!FinitePositive(dt)) return std::string(deflection_texts::kBadTimeStep);
  const std::int32_t perDecade = settings.PointsPerDecade;
  if (perDecade < 1) return std::string(deflection_texts::kBadBandsPerDecade);

  // df is the bin width for M = 2h samples; e.g. dt = 0.001 s and 1000 rows give df = 1 Hz.
  const double df = 1 / dt / static_cast<double>(2 * half_);
  // A manual limit that is not a usable frequency falls back to the automatic one.
  const double fmin =
      settings.MinFreqAuto || !FinitePositive(settings.MinFreq) ? df / 2 : settings.MinFreq;
  const double fmax = settings.MaxFreqAuto || !FinitePositive(settings.MaxFreq)
                          ? static_cast<double>(half_ + 1) * df
                          : settings.MaxFreq;
  if (fmax < fmin) return std::string(deflection_texts::kUpperBelowLower);
  // Edges lie on whole multiples of 1/perDecade in log10; e.g. fmin = 0.5 Hz at 128 per decade
  // gives log10(0.5)·128 ≈ −38.5, rounded to −39.
  const double first = std::nearbyint(std::log10(fmin) * perDecade);
  const double last = std::nearbyint(std::log10(fmax) * perDecade);
  const double count = last - first + 1;
  if (!std::isfinite(count) || count > static_cast<double>(kMaxBandCount)) {
    return text::Format(deflection_texts::kTooManyBands,
                        std::isfinite(count) ? static_cast<long long>(count) : -1LL,
                        static_cast<long long>(kMaxBandCount));
  }

  // Every edge index, base + count included, must be a 32-bit number (the grid stores it).
  if (first < std::numeric_limits<std::int32_t>::min() ||
      last + 1 > std::numeric_limits<std::int32_t>::max()) {
    return std::string(deflection_texts::kBadBandsPerDecade);
  }
  base_ = static_cast<std::int32_t>(first);
  perDecade_ = perDecade;
  df_ = df;
  const auto bandCount = static_cast<std::size_t>(count);
  edges_.resize(bandCount + 1);
  for (std::size_t j = 0; j <= bandCount; ++j) {
    edges_[j] =
        std::pow(10.0, static_cast<double>(base_ + static_cast<std::int64_t>(j)) / perDecade_);
  }
  // Each band's bins and their overlaps, once: every window reuses them.
  bands_.resize(bandCount);
  for (std::size_t j = 0; j < bandCount; ++j) {
    const double lo = edges_[j];
    const double hi = edges_[j + 1];
    Band& band = bands_[j];
    band.width = hi - lo;
    band.firstWeight = weights_.size();
    // Starting one bin below the one holding lo keeps the bin that straddles lo. k starts at 1 or
    // above, so bin 0 never joins a band. E.g. lo = 2.3 Hz with df = 1 gives start 1; bin 1
    // (0.5–1.5 Hz) is skipped by the continue.
    const double start = std::floor(lo / df) - 1;
    // Written as a negated test so that a NaN start is skipped too.
    if (!(start <= static_cast<double>(half_))) continue;  // above the highest bin
    for (std::size_t k = start > 1 ? static_cast<std::size_t>(start) : 1; k <= half_; ++k) {
      const double binLo = (static_cast<double>(k) - 0.5) * df;
      const double binHi = (static_cast<double>(k) + 0.5) * df;
      if (binLo >= hi) break;
      if (binHi <= lo) continue;
      if (band.bins == 0) band.firstBin = k;
      // The weight is the overlap in Hz; e.g. band [2.3, 2.8) with df = 1 gets 0.2 from bin 2
      // (1.5–2.5) and 0.3 from bin 3 (2.5–3.5), summing to the band width 0.5.
      weights_.push_back(std::min(binHi, hi) - std::max(binLo, lo));
      ++band.bins;
    }
    if (band.bins == 0) continue;
    // usedEnd_ of 0 means no band has had bins yet, so the first band with bins sets usedFirst_.
    if (usedEnd_ == 0) usedFirst_ = band.firstBin;
    usedEnd_ = std::max(usedEnd_, band.firstBin + band.bins);
  }
  return "";
}

void LogBandSpectrum::Compute(std::span<const TComplex> y, std::span<double> values) {
  // A transform of another size than the prepared one leaves values untouched.
  if (half_ == 0 || y.size() != 2 * half_) return;
  const std::size_t size = 2 * half_;
  const auto modulus = [](const TComplex& c) { return std::sqrt(c.re * c.re + c.im * c.im); };
  amplitudes_[0] = 0;  // the mean force is not a vibration
  // Bins k and M − k are one frequency turning either way, so their moduli add; e.g. with M = 8,
  // bins 1, 2 and 3 pair with 7, 6 and 5. Bin h has no partner.
  for (std::size_t k = 1; k < half_; ++k) amplitudes_[k] = modulus(y[k]) + modulus(y[size - k]);
  amplitudes_[half_] = modulus(y[half_]);
  largest_ = 0;
  for (std::size_t k = usedFirst_; k < usedEnd_; ++k) largest_ = std::max(largest_, amplitudes_[k]);

  for (std::size_t j = 0; j < bands_.size(); ++j) {
    const Band& band = bands_[j];
    const double* weight = weights_.data() + band.firstWeight;
    const double* amplitude = amplitudes_.data() + band.firstBin;
    double value = 0;
    for (std::size_t b = 0; b < band.bins; ++b) value += weight[b] * amplitude[b];
    // Dividing the overlap-weighted sum by the band width gives a mean; a band with no bins gets
    // 0. values needs RowCount() entries.
    values[j] = value / band.width;
  }
  // The last row is the upper edge of the final band, not a band.
  if (!edges_.empty()) values[edges_.size() - 1] = 0;
}

}  // namespace wb
