/*
 * Values and labels are kept in parallel vectors, and Add and Clear always keep them the same
 * length. Each setter, and the non-const Marks, reports a change.
 */
#include "platform/chart/bar_series.h"

#include <algorithm>

namespace chart {

BarSeries::BarSeries() : Series(SeriesKind::Bar, colors::kRed) {}

void BarSeries::Add(double value, std::string_view label) {
  values_.push_back(value);
  labels_.emplace_back(label);
  Changed();
}

void BarSeries::Clear() {
  values_.clear();
  labels_.clear();
  Changed();
}

void BarSeries::SetNoDataValue(std::optional<double> value) {
  noData_ = value;
  Changed();
}

void BarSeries::SetBarWidthPercent(int percent) {
  // Widths outside 1..100 are clamped: 0 becomes 1 and 150 becomes 100.
  widthPercent_ = std::clamp(percent, 1, 100);
  Changed();
}

void BarSeries::SetOffsetPercent(int percent) {
  offsetPercent_ = percent;
  Changed();
}

void BarSeries::SetMultiBar(chart::MultiBar multiBar) {
  multiBar_ = multiBar;
  Changed();
}

BarMarks& BarSeries::Marks() {
  Changed();
  return marks_;
}

void BarSeries::SetOutlineColor(Color color) {
  outline_ = color;
  Changed();
}

SeriesExtent BarSeries::Extent() const {
  SeriesExtent e;
  // An empty series returns an extent with nothing included.
  if (values_.empty()) return e;
  // Each bar is centred on its index, so three bars span -0.5..2.5.
  e.horizontal.Include(-0.5);
  e.horizontal.Include(static_cast<double>(values_.size()) - 0.5);
  // The bars stand on 0; a series with no data at all spans nothing on its value axis.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (!HasData(i)) continue;
    e.vertical.Include(0.0);
    e.vertical.Include(values_[i]);
  }
  return e;
}

}  // namespace chart
