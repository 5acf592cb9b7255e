/*
 * Fits a chart's bottom, left and depth axes to one units-per-pixel scale. FitChartAxesEqualScale
 * resets the axes to automatic, takes the plot size from the chart's layout and the extents of the
 * active series, and hands them to FitEqualScale. FitEqualScale does the arithmetic without
 * touching a chart. The ranges it returns are written back to the axes, the depth pair only in
 * 3-D.
 */
#include "app/plots/chart_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/layout.h"

namespace wb {
namespace {

struct Extents {
  chart::Range x, y, z;
};

// Data extents of the active series on the bottom, left and depth axes.
Extents DataExtents(const chart::Chart& chart) {
  // Ranges start invalid. A series counts on an axis only when it is drawn against that very axis.
  Extents e;
  for (const chart::Series* s : chart.SeriesList()) {
    if (!s->Active()) continue;
    const chart::SeriesExtent ext = s->Extent();
    if (&chart::HorizontalAxisOf(chart, *s) == &chart.BottomAxis()) e.x.Include(ext.horizontal);
    if (&chart::VerticalAxisOf(chart, *s) == &chart.LeftAxis()) e.y.Include(ext.vertical);
    if (s->UsesDepth()) e.z.Include(ext.depth);
  }
  return e;
}

}  // namespace

std::optional<EqualScaleAxes> FitEqualScale(const EqualScaleInput& in) {
  const double m = in.flat ? 0.0 : 6.0;
  const double w = in.plotWidth - m;
  const double h = in.plotHeight - m;
  const double p = in.plotWidth * in.depthPercent / 100.0 - m;

  const double sX = in.maxX - in.minX;
  const double sV = in.flat ? in.maxZ - in.minZ : in.maxY - in.minY;
  const double sD = in.flat ? 0.0 : in.maxZ - in.minZ;

  // k is the largest units per pixel that any axis needs. Example, 3-D: a plot of 406×306 at 0%
  // depth gives w=400, h=300 and p=-6, which is skipped; spans of 100 and 60 give k = max(0.25,
  // 0.2) = 0.25.
  double k = 0.0;
  if (w > 0) k = sX / w;
  if (h > 0) k = std::max(k, sV / h);
  if (p > 0) k = std::max(k, sD / p);
  // Also catches NaN and infinity.
  if (!(k > 0) || !std::isfinite(k)) return std::nullopt;

  EqualScaleAxes axes;
  axes.unitsPerPixel = k;
  // The pad splits the unused pixels evenly. Above, padX = (406·0.25−100)/2 = 0.75 units, that is
  // 3 pixels on each side; padV = (76.5−60)/2 = 8.25 centres the data on the left axis.
  const double padX = ((w + m) * k - sX) / 2;
  const double padV = ((h + m) * k - sV) / 2;
  const double padD = ((p + m) * k - sD) / 2;
  axes.bottom = {in.minX - padX, in.maxX + padX};
  axes.left = {in.minY - padV, in.maxY + padV};
  axes.depth = {in.minZ - padD, in.maxZ + padD};
  return axes;
}

void FitChartAxesEqualScale(chart::Chart& chart, bool flat) {
  chart.BottomAxis().SetAutomatic(true);
  chart.LeftAxis().SetAutomatic(true);
  chart.DepthAxis().SetAutomatic(true);
  chart.DepthTopAxis().SetAutomatic(true);
  const chart::ChartLayout layout = chart::ComputeLayout(chart);
  const Extents e = DataExtents(chart);
  EqualScaleInput in;
  in.plotWidth = layout.plot.w;
  in.plotHeight = layout.plot.h;
  in.depthPercent = static_cast<const chart::Chart&>(chart).View().depthPercent;
  in.flat = flat;
  // An invalid range becomes 0..0, a span of zero.
  auto take = [](const chart::Range& r, double& min, double& max) {
    min = r.valid ? r.min : 0;
    max = r.valid ? r.max : 0;
  };
  take(e.x, in.minX, in.maxX);
  take(e.y, in.minY, in.maxY);
  // A flat chart's vertical extent is that of its cells, which stand on the left axis.
  take(flat ? e.y : e.z, in.minZ, in.maxZ);
  const auto axes = FitEqualScale(in);
  if (!axes) return;
  chart.BottomAxis().SetMinMax(axes->bottom.min, axes->bottom.max);
  chart.LeftAxis().SetMinMax(axes->left.min, axes->left.max);
  if (!flat) {
    chart.DepthAxis().SetMinMax(axes->depth.min, axes->depth.max);
    chart.DepthTopAxis().SetMinMax(axes->depth.min, axes->depth.max);
  }
}

}  // namespace wb
