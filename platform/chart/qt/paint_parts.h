#pragma once
// The pieces of painting a chart, shared by the files of the renderer.

#include <QLineF>
#include <QPainter>
#include <QPointF>

#include "platform/chart/chart.h"
#include "platform/chart/layout.h"
#include "platform/chart/qt/qt_support.h"

namespace chart {

struct PaintContext {
  const Chart& chart;
  const ChartLayout& layout;
  QPainter& painter;
  const QtTextMeasurer& measurer;

  bool View3D() const { return layout.projection.Enabled(); }
  // A box point (plot pixels, depth pixels) on the screen.
  QPointF Box(double sx, double sy, double sz = 0) const {
    const PointF p = layout.projection.Project(sx, sy, sz);
    return {p.x, p.y};
  }
  const AxisScale& ScaleOf(const Axis& axis) const { return layout.Find(axis)->scale; }
};

void PaintWalls(const PaintContext& ctx);
void PaintGrid(const PaintContext& ctx);
void PaintAxes(const PaintContext& ctx);
void PaintSeries(const PaintContext& ctx, const Series& series);
void PaintColorGrid(const PaintContext& ctx, const Series& series);
void PaintLegend(const PaintContext& ctx);

// Clips a segment to a rectangle (Liang-Barsky); false when nothing is left. Keeps the
// painter away from coordinates far outside the device.
bool ClipSegment(QLineF& line, const QRectF& rect);

// Text helpers: the font's colour, the text aligned to the point as the flags say.
void DrawText(QPainter& painter, const Font& font, QPointF at, int align, std::string_view text);

}  // namespace chart
