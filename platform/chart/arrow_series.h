#pragma once
// Arrows from (x0, y0) to (x1, y1), kept in ascending start X (ties in insertion order).

#include <span>
#include <vector>

#include "platform/chart/series.h"

namespace chart {

struct Arrow {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  friend bool operator==(const Arrow&, const Arrow&) = default;
};

class ArrowSeries : public Series {
 public:
  ArrowSeries();

  void AddArrow(double x0, double y0, double x1, double y1);
  void Clear() override;
  std::size_t Count() const override { return arrows_.size(); }
  const Arrow& At(std::size_t i) const;
  std::span<const Arrow> Arrows() const;

  // Size of the arrow heads in pixels.
  int HeadWidth() const { return headWidth_; }
  int HeadLength() const { return headLength_; }
  void SetHeadSize(int width, int length);

  SeriesExtent Extent() const override { return extent_; }

 private:
  void EnsureSorted() const;

  mutable std::vector<Arrow> arrows_;
  mutable bool sorted_ = true;
  SeriesExtent extent_;
  int headWidth_ = 4;
  int headLength_ = 4;
};

}  // namespace chart
