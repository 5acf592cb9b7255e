#pragma once
// The spectrogram: tool deflection by analysis window (X, 0, 1, ...) and frequency band
// (Z, 0, 1, ...). A plain data model; the chart draws it and the grid writer stores it.

#include <cstdint>
#include <span>
#include <vector>

namespace wb {

class Spectrogram {
 public:
  void Clear();

  // The band layout of the rows: row j starts at 10^((BandBase + j) / PointsPerDecade) Hz.
  void SetBands(std::int32_t bandBase, std::int32_t pointsPerDecade);
  std::int32_t BandBase() const { return bandBase_; }
  std::int32_t PointsPerDecade() const { return pointsPerDecade_; }
  // Seconds of machining time between two windows.
  void SetWindowShift(double seconds) { windowShift_ = seconds; }
  double WindowShift() const { return windowShift_; }

  // Room for this many windows of this many rows.
  void Reserve(std::size_t windows, std::size_t rows) { values_.reserve(windows * rows); }

  // Appends the next window, band 0 first. Every window has the row count of the first.
  void AddWindow(std::span<const double> deflections);

  std::size_t WindowCount() const { return windows_; }
  std::size_t RowCount() const { return rows_; }
  bool Empty() const { return values_.empty(); }
  // Deflection in mm of a window's band row.
  double At(std::size_t window, std::size_t row) const { return values_[window * rows_ + row]; }
  // Every value in the order they were added: window after window, band 0 first.
  std::span<const double> Values() const { return values_; }
  // Smallest and largest finite deflection; 0 when there is none.
  double Smallest() const { return hasFinite_ ? smallest_ : 0; }
  double Largest() const { return hasFinite_ ? largest_ : 0; }

 private:
  std::int32_t bandBase_ = 0;
  std::int32_t pointsPerDecade_ = 0;
  double windowShift_ = 1.0;
  std::size_t windows_ = 0;
  std::size_t rows_ = 0;
  std::vector<double> values_;
  bool hasFinite_ = false;
  double smallest_ = 0;
  double largest_ = 0;
};

}  // namespace wb
