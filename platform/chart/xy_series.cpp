/*
 * Points live in parallel X and Y vectors, plus labels once any point has one, and the X and Y
 * ranges grow as points arrive. Add only records that a point broke ascending order; each read
 * accessor then calls EnsureSorted, which reorders every array with one stable sort. Sorting moves
 * points without changing their values, so the ranges stay valid.
 */
#include "platform/chart/xy_series.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace chart {
namespace {

// NaN sorts last; a strict weak order, unlike plain < with NaN.
bool LessNanLast(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

// Label returns this by reference when no point has a label, so it has to outlive every call.
const std::string kNoLabel;

}  // namespace

XYSeries::XYSeries(SeriesKind kind, Color color, ValueOrder order)
    : Series(kind, color), order_(order) {}

void XYSeries::SetOrder(ValueOrder order) {
  order_ = order;
  // Switching the order on marks existing points unsorted without checking them; switching it off
  // leaves any pending flag, so the next read still sorts once.
  if (order_ == ValueOrder::Ascending && !x_.empty()) sorted_ = false;
  Changed();
}

void XYSeries::Add(double x, double y, std::string_view label) {
  // Only an X below the last stored one clears the flag: 5 after 5 keeps insertion order, 4 after
  // 5 does not.
  if (order_ == ValueOrder::Ascending && sorted_ && !x_.empty() && LessNanLast(x, x_.back())) {
    sorted_ = false;
  }
  x_.push_back(x);
  y_.push_back(y);
  // A first label after unlabelled points pads with empty strings: a label on the third point pads
  // two, keeping one label per point.
  if (!label.empty() && labels_.size() + 1 < x_.size()) labels_.resize(x_.size() - 1);
  if (!labels_.empty() || !label.empty()) labels_.emplace_back(label);
  xRange_.Include(x);
  yRange_.Include(y);
  Changed();
}

void XYSeries::Clear() {
  x_.clear();
  y_.clear();
  labels_.clear();
  sorted_ = true;
  xRange_ = {};
  yRange_ = {};
  Changed();
}

void XYSeries::Reserve(std::size_t count) {
  x_.reserve(count);
  y_.reserve(count);
}

void XYSeries::EnsureSorted() const {
  if (sorted_) return;
  sorted_ = true;
  std::vector<std::size_t> order(x_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting indices lets one permutation move X, Y and labels together.
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return LessNanLast(x_[a], x_[b]); });
  auto permute = [&order](auto& values) {
    std::remove_reference_t<decltype(values)> out;
    out.reserve(values.size());
    for (std::size_t i : order) out.push_back(std::move(values[i]));
    values = std::move(out);
  };
  permute(x_);
  permute(y_);
  if (!labels_.empty()) permute(labels_);
}

double XYSeries::X(std::size_t i) const {
  EnsureSorted();
  return x_[i];
}

double XYSeries::Y(std::size_t i) const {
  EnsureSorted();
  return y_[i];
}

const std::string& XYSeries::Label(std::size_t i) const {
  EnsureSorted();
  return labels_.empty() ? kNoLabel : labels_[i];
}

std::span<const double> XYSeries::XValues() const {
  EnsureSorted();
  return x_;
}

std::span<const double> XYSeries::YValues() const {
  EnsureSorted();
  return y_;
}

SeriesExtent XYSeries::Extent() const { return {xRange_, yRange_, {}}; }

LineSeries::LineSeries() : LineSeries(SeriesKind::Line, ValueOrder::Ascending) {}

LineSeries::LineSeries(SeriesKind kind, ValueOrder order) : XYSeries(kind, colors::kRed, order) {}

void LineSeries::SetStairs(bool stairs) {
  stairs_ = stairs;
  Changed();
}

PointerLook& LineSeries::Pointer() {
  Changed();
  return pointer_;
}

FastLineSeries::FastLineSeries() : LineSeries(SeriesKind::FastLine, ValueOrder::None) {}

PointSeries::PointSeries() : XYSeries(SeriesKind::Point, colors::kRed, ValueOrder::Ascending) {}

void PointSeries::SetOutlineColor(Color color) {
  outline_ = color;
  Changed();
}

PointerLook& PointSeries::Pointer() {
  Changed();
  return pointer_;
}

void PointSeries::SetPointSize(int size) {
  pointer_.horizSize = pointer_.vertSize = std::max(size, 0);
  Changed();
}

}  // namespace chart
