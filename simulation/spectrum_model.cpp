/*
 * Keeps the spectrogram's values window after window in one flat vector and tracks the finite
 * extremes as windows are added. Clear empties the data but keeps the bands and the window shift.
 */
#include "simulation/spectrum_model.h"

#include <cmath>
#include <stdexcept>

namespace wb {

void Spectrogram::Clear() {
  windows_ = 0;
  rows_ = 0;
  values_.clear();
  hasFinite_ = false;
  smallest_ = largest_ = 0;
}

void Spectrogram::SetBands(std::int32_t bandBase, std::int32_t pointsPerDecade) {
  bandBase_ = bandBase;
  pointsPerDecade_ = pointsPerDecade;
}

void Spectrogram::AddWindow(std::span<const double> deflections) {
  if (windows_ == 0) {
    rows_ = deflections.size();
  } else if (deflections.size() != rows_) {
    // The first window fixes the row count; a later window with another count throws before
    // anything is appended.
    throw std::logic_error("spectrogram windows differ in their band rows");
  }
  values_.insert(values_.end(), deflections.begin(), deflections.end());
  ++windows_;
  for (double v : deflections) {
    if (!std::isfinite(v)) continue;
    // The first finite value seeds both extremes; non-finite values never count.
    if (!hasFinite_) {
      smallest_ = largest_ = v;
      hasFinite_ = true;
    } else if (v < smallest_) {
      smallest_ = v;
    } else if (v > largest_) {
      largest_ = v;
    }
  }
}

}  // namespace wb
