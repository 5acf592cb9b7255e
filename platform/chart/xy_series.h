#pragma once
// Series of (x, y) points: lines, fast lines and points. Points are kept in ascending X
// (ties in insertion order) unless the order is switched off; adding out of order costs
// one stable sort at the next read, not a shift per point.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chart/series.h"

namespace chart {

enum class ValueOrder { None, Ascending };

enum class PointerStyle { Rectangle, Circle };

// The marks drawn at the points of a point series (and optionally a line series).
struct PointerLook {
  bool visible = true;
  PointerStyle style = PointerStyle::Rectangle;
  int horizSize = 3;  // half sizes in pixels
  int vertSize = 3;
};

class XYSeries : public Series {
 public:
  ValueOrder Order() const { return order_; }
  void SetOrder(ValueOrder order);

  void Add(double x, double y, std::string_view label = {});
  void Clear() override;
  std::size_t Count() const override { return x_.size(); }
  double X(std::size_t i) const;
  double Y(std::size_t i) const;
  // Empty when the point has no label.
  const std::string& Label(std::size_t i) const;
  bool HasLabels() const { return !labels_.empty(); }
  std::span<const double> XValues() const;
  std::span<const double> YValues() const;
  void Reserve(std::size_t count);

  SeriesExtent Extent() const override;

 protected:
  XYSeries(SeriesKind kind, Color color, ValueOrder order);

 private:
  void EnsureSorted() const;

  ValueOrder order_;
  mutable std::vector<double> x_, y_;
  mutable std::vector<std::string> labels_;  // empty, or one per point
  mutable bool sorted_ = true;
  Range xRange_, yRange_;
};

class LineSeries : public XYSeries {
 public:
  LineSeries();
  bool Stairs() const { return stairs_; }
  void SetStairs(bool stairs);
  const PointerLook& Pointer() const { return pointer_; }
  PointerLook& Pointer();

 protected:
  LineSeries(SeriesKind kind, ValueOrder order);

 private:
  bool stairs_ = false;
  PointerLook pointer_{false};
};

// A line meant for many points, drawn decimated per pixel column. Keeps insertion order.
class FastLineSeries : public LineSeries {
 public:
  FastLineSeries();
};

class PointSeries : public XYSeries {
 public:
  PointSeries();
  bool HasFill() const override { return true; }
  Color OutlineColor() const override { return outline_; }
  void SetOutlineColor(Color color) override;
  const PointerLook& Pointer() const { return pointer_; }
  PointerLook& Pointer();
  // Sets both half sizes of the marks.
  void SetPointSize(int size);

 private:
  PointerLook pointer_;
  Color outline_ = Color::None();  // none: the marks are outlined in the series colour
};

}  // namespace chart
