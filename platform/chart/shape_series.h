#pragma once
// One shape (a circle or a rectangle) given by two corners in axis units.

#include "platform/chart/series.h"

namespace chart {

enum class ShapeStyle { Rectangle, Circle };

class ShapeSeries : public Series {
 public:
  ShapeSeries();

  ShapeStyle Style() const { return style_; }
  void SetStyle(ShapeStyle style);
  // Corners: (x0, y0) and (x1, y1), in any order.
  void SetCorners(double x0, double y0, double x1, double y1);
  double X0() const { return x0_; }
  double Y0() const { return y0_; }
  double X1() const { return x1_; }
  double Y1() const { return y1_; }

  // The fill: the series colour unless clear. The outline has a colour of its own.
  bool FillClear() const { return fillClear_; }
  void SetFillClear(bool clear);
  bool HasFill() const override { return !fillClear_; }
  Color OutlineColor() const override { return outline_; }
  void SetOutlineColor(Color color) override;

  // A shape always has its two corners; clearing puts both at the origin.
  void Clear() override;
  std::size_t Count() const override { return 2; }
  SeriesExtent Extent() const override;

 private:
  ShapeStyle style_ = ShapeStyle::Circle;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  bool fillClear_ = false;
  Color outline_ = colors::kBlack;
};

}  // namespace chart
