/*
 * Keeps one shape's style, two corners, fill switch and outline colour, calling Changed() after
 * each setter stores its value; Extent() includes both X corners horizontally and both Y corners
 * vertically, so the order of the corners does not matter.
 */
#include "platform/chart/shape_series.h"

namespace chart {

ShapeSeries::ShapeSeries() : Series(SeriesKind::Shape, colors::kWhite) {}

void ShapeSeries::SetStyle(ShapeStyle style) {
  style_ = style;
  Changed();
}

void ShapeSeries::SetCorners(double x0, double y0, double x1, double y1) {
  x0_ = x0;
  y0_ = y0;
  x1_ = x1;
  y1_ = y1;
  Changed();
}

void ShapeSeries::SetFillClear(bool clear) {
  fillClear_ = clear;
  Changed();
}

void ShapeSeries::SetOutlineColor(Color color) {
  outline_ = color;
  Changed();
}

void ShapeSeries::Clear() { SetCorners(0, 0, 0, 0); }

SeriesExtent ShapeSeries::Extent() const {
  SeriesExtent e;
  e.horizontal.Include(x0_);
  e.horizontal.Include(x1_);
  e.vertical.Include(y0_);
  e.vertical.Include(y1_);
  return e;
}

}  // namespace chart
