/*
 * Arrows are stored in the order they were added and sorted by start X only when read. An
 * out-of-order append just clears sorted_, and the next At or Arrows call sorts once. Every
 * endpoint widens the extent, and only Clear resets it.
 */
#include "platform/chart/arrow_series.h"

#include <algorithm>
#include <cmath>

namespace chart {
namespace {
// NaN is ordered after every number, which gives stable_sort a strict weak order. For example, (1,
// NaN) is true, while (NaN, 1) and (NaN, NaN) are false.
bool LessNanLast(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }
}  // namespace

ArrowSeries::ArrowSeries() : Series(SeriesKind::Arrow, colors::kWhite) {}

void ArrowSeries::AddArrow(double x0, double y0, double x1, double y1) {
  if (sorted_ && !arrows_.empty() && LessNanLast(x0, arrows_.back().x0)) sorted_ = false;
  arrows_.push_back({x0, y0, x1, y1});
  extent_.horizontal.Include(x0);
  extent_.horizontal.Include(x1);
  extent_.vertical.Include(y0);
  extent_.vertical.Include(y1);
  Changed();
}

void ArrowSeries::Clear() {
  arrows_.clear();
  sorted_ = true;
  extent_ = {};
  Changed();
}

void ArrowSeries::EnsureSorted() const {
  if (sorted_) return;
  sorted_ = true;
  std::stable_sort(arrows_.begin(), arrows_.end(),
                   [](const Arrow& a, const Arrow& b) { return LessNanLast(a.x0, b.x0); });
}

const Arrow& ArrowSeries::At(std::size_t i) const {
  EnsureSorted();
  return arrows_[i];
}

std::span<const Arrow> ArrowSeries::Arrows() const {
  EnsureSorted();
  return arrows_;
}

void ArrowSeries::SetHeadSize(int width, int length) {
  headWidth_ = std::max(width, 0);
  headLength_ = std::max(length, 0);
  Changed();
}

}  // namespace chart
