#pragma once
// The logarithmic band spectrum of one transformed window: bands of equal width on a log
// frequency scale, each the overlap-weighted mean amplitude of the transform bins in it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simulation/fft.h"

namespace wb {

// The Setup page's spectrum values as the pipeline copies them.
struct BandSettings {
  std::int32_t PointsPerDecade = 128;  // bands per decade of frequency
  double MinFreq = 0.5;                // Hz, used when not automatic
  bool MinFreqAuto = true;             // half the bin width
  double MaxFreq = 100;                // Hz, used when not automatic
  bool MaxFreqAuto = true;             // one bin above the highest one
};

// More bands than this make a spectrogram nobody can draw or store: the run fails.
inline constexpr std::int64_t kMaxBandCount = 65536;

class LogBandSpectrum {
 public:
  // Lays the bands out for transforms of `rows` rows of samples `dt` seconds apart.
  // Returns "" when done, else why the bands cannot be laid out. A transform of fewer than
  // two rows has no bands (and nothing to check).
  std::string Prepare(const BandSettings& settings, std::size_t rows, double dt);

  // Log-frequency index of band 0: band j starts at 10^((BandBase + j) / PointsPerDecade).
  std::int32_t BandBase() const { return base_; }
  std::int32_t PointsPerDecade() const { return perDecade_; }
  // Band edges (count + 1 rows); 0 when there are no bands.
  std::size_t RowCount() const { return edges_.size(); }
  std::span<const double> Edges() const { return edges_; }
  double BinWidth() const { return df_; }

  // The value of every row for transform y of the prepared size: rows below the last the
  // mean amplitude of their band, where a bin's amplitude is |Y[k]| + |Y[M − k]| (the force
  // vector turning either way); the last row (the upper edge) 0.
  void Compute(std::span<const TComplex> y, std::span<double> values);
  // The largest amplitude of the bins that feed any band, from the last Compute. A band
  // is a mean over its bins, so only a bin shows whether the transform holds more than
  // rounding noise.
  double LargestAmplitude() const { return largest_; }

 private:
  struct Band {
    std::size_t firstBin = 0;
    std::size_t firstWeight = 0;  // into weights_
    std::size_t bins = 0;
    double width = 0;  // hi − lo
  };

  std::int32_t base_ = 0;
  std::int32_t perDecade_ = 0;
  std::size_t half_ = 0;  // h = M/2
  double df_ = 0;
  std::vector<double> edges_;
  std::vector<Band> bands_;
  std::vector<double> weights_;              // overlap of each band with each of its bins, Hz
  std::vector<double> amplitudes_;           // A[0..h]
  std::size_t usedFirst_ = 0, usedEnd_ = 0;  // bins that feed a band: [first, end)
  double largest_ = 0;
};

}  // namespace wb
