#pragma once
// 3-D vector series: straight segments in space, each from a start (x, y, z) to an end,
// all in the series colour. X runs on the horizontal axis, Y on the vertical one and Z on
// the depth axis.

#include <span>
#include <vector>

#include "platform/chart/segment3d.h"
#include "platform/chart/series.h"

namespace chart {

class Vector3DSeries : public Series {
 public:
  Vector3DSeries();

  void AddVector(double x0, double y0, double z0, double x1, double y1, double z1);
  void AddVector(const Segment3D& segment);
  void Clear() override;
  std::size_t Count() const override { return segments_.size(); }
  const Segment3D& At(std::size_t i) const { return segments_[i]; }
  std::span<const Segment3D> Segments() const { return segments_; }
  void Reserve(std::size_t count) { segments_.reserve(count); }

  SeriesExtent Extent() const override { return extent_; }
  bool UsesDepth() const override { return true; }

 private:
  std::vector<Segment3D> segments_;
  SeriesExtent extent_;
};

}  // namespace chart
