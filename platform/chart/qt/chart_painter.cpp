/*
 * Turns a chart model into pixels with QPainter. PaintChart computes the layout once with a Qt
 * text measurer and fills the background. It then paints walls, grid, series, axes, title and
 * legend in that order, so later parts cover earlier ones, and returns that same layout so callers
 * can relate positions to what was painted. LayoutChart and AxisLabelBoxes measure with their own
 * QtTextMeasurer, so their boxes agree with painting at the same size. Title and legend only draw
 * text, frames and symbols at places the layout has already computed.
 */
#include "platform/chart/qt/chart_painter.h"

#include <algorithm>

#include "platform/chart/qt/paint_parts.h"

namespace chart {
namespace {

// Each title line is centred on the box's middle and stacked one line height apart, starting 2
// pixels below the box's top; the lines come from the layout, not from the title itself.
void PaintTitle(const PaintContext& ctx) {
  const Rect& r = ctx.layout.title;
  if (r.Empty()) return;
  const ChartTitle& t = ctx.chart.Title();
  const int lh = ctx.measurer.LineHeight(t.font);
  double y = r.y + 2;
  for (const auto& line : ctx.layout.titleLines) {
    DrawText(ctx.painter, t.font, QPointF(r.x + r.w / 2.0, y), Qt::AlignHCenter | Qt::AlignTop,
             line);
    y += lh;
  }
}

}  // namespace

// Paints between save() and restore(), so its pen, brush and antialiasing switch do not reach
// later painting. The order is shadow, framed box, title lines, then for each item a check box, a
// symbol and text; each part that is present moves the text start to 4 pixels past its own right
// edge.
void PaintLegend(const PaintContext& ctx) {
  const Rect& r = ctx.layout.legend;
  if (r.Empty()) return;
  QPainter& p = ctx.painter;
  const Legend& legend = ctx.chart.GetLegend();
  p.save();
  // Without antialiasing the frame, boxes and symbols fall on whole pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRectF box(r.x, r.y, r.w, r.h);
  // The shadow is the box shifted 3 pixels right and down in translucent black (alpha 96); drawn
  // first, it shows only along the box's right and bottom edges.
  if (legend.shadow) p.fillRect(box.translated(3, 3), QColor(0, 0, 0, 96));
  p.setPen(legend.frame.visible ? ToQPen(legend.frame, legend.frame.color) : QPen(Qt::NoPen));
  p.setBrush(legend.background.clear ? QBrush(Qt::NoBrush)
                                     : QBrush(ToQColor(legend.background.color)));
  p.drawRect(box);
  const int lh = ctx.measurer.LineHeight(legend.font);
  double y = r.y + 2;
  for (const auto& line : legend.titleLines) {
    DrawText(p, legend.font, QPointF(r.x + r.w / 2.0, y), Qt::AlignHCenter | Qt::AlignTop, line);
    y += lh;
  }
  for (const LegendItem& item : ctx.layout.legendItems) {
    int textX = item.rect.x + 4;
    if (!item.checkBox.Empty()) {
      // One pixel narrower and shorter, so the 1-pixel outline covers just the w by h pixels of
      // the layout's box.
      const QRectF cb(item.checkBox.x, item.checkBox.y, item.checkBox.w - 1, item.checkBox.h - 1);
      p.setPen(QPen(ToQColor(item.textColor), 1));
      // With a clear legend the check box is filled with the chart's background rather than left
      // see-through.
      p.setBrush(
          ToQColor(legend.background.clear ? ctx.chart.Background() : legend.background.color));
      p.drawRect(cb);
      // The tick is two 2-pixel strokes: from the left middle down to the bottom centre, then up
      // to the top right, each 2 pixels inside the box.
      if (item.checked) {
        p.setPen(QPen(ToQColor(item.textColor), 2));
        p.drawLine(QPointF(cb.left() + 2, cb.center().y()),
                   QPointF(cb.center().x(), cb.bottom() - 2));
        p.drawLine(QPointF(cb.center().x(), cb.bottom() - 2),
                   QPointF(cb.right() - 2, cb.top() + 2));
      }
      textX = item.checkBox.Right() + 4;
    }
    if (!item.symbol.Empty()) {
      const QRectF s(item.symbol.x, item.symbol.y, item.symbol.w, item.symbol.h);
      // Line symbols are a 2-pixel horizontal stroke through the symbol's middle; the others are a
      // filled rectangle with a black outline.
      if (item.lineSymbol) {
        p.setPen(QPen(ToQColor(item.symbolColor), 2));
        p.drawLine(QPointF(s.left(), s.center().y()), QPointF(s.right(), s.center().y()));
      } else {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ToQColor(item.symbolColor));
        p.drawRect(s);
      }
      textX = item.symbol.Right() + 4;
    }
    // A copy of the legend font takes the item's colour, so items can differ without changing the
    // legend.
    Font font = legend.font;
    font.color = item.textColor;
    DrawText(p, font, QPointF(textX, item.rect.y + item.rect.h / 2.0),
             Qt::AlignLeft | Qt::AlignVCenter, item.text);
  }
  p.restore();
}

void InstallQtTextMeasurer() { SetDefaultTextMeasurer(std::make_shared<QtTextMeasurer>()); }

// A fresh QtTextMeasurer, as PaintChart uses, so this layout matches what painting at this size
// produces.
ChartLayout LayoutChart(const Chart& chart, int width, int height) {
  QtTextMeasurer measurer;
  return ComputeLayout(chart, width, height, measurer);
}

std::vector<AxisLabelBox> AxisLabelBoxes(const ChartLayout& layout, const AxisLayout& axis) {
  QtTextMeasurer measurer;
  return AxisLabelBoxes(layout, axis, measurer);
}

ChartLayout PaintChart(const Chart& chart, QPainter& painter, int width, int height) {
  QtTextMeasurer measurer;
  ChartLayout layout = ComputeLayout(chart, width, height, measurer);
  painter.save();
  // Clipping to the chart's rectangle keeps everything, the bevel included, off the rest of a
  // larger device.
  painter.setClipRect(QRect(0, 0, width, height));
  painter.fillRect(QRect(0, 0, width, height), ToQColor(chart.Background()));
  if (chart.Visible()) {
    const PaintContext ctx{chart, layout, painter, measurer};
    // The bevel is a grey frame with a pen as wide as BevelWidth; the rectangle stops at width - 1
    // and height - 1 so its right and bottom edges land inside the device.
    if (chart.BevelWidth() > 0) {
      painter.setPen(QPen(QColor(128, 128, 128), chart.BevelWidth()));
      painter.drawRect(QRectF(0, 0, width - 1, height - 1));
    }
    PaintWalls(ctx);
    PaintGrid(ctx);
    // The nested save scopes the plot clip to the series: axes, title and legend paint unclipped.
    // In 2-D the clip is one pixel wider and taller than the plot so its right and bottom edge
    // pixels stay; in 3-D series are not clipped to the plot.
    painter.save();
    if (!ctx.View3D()) {
      painter.setClipRect(
          QRect(layout.plot.x, layout.plot.y, layout.plot.w + 1, layout.plot.h + 1));
    }
    // Inactive series are skipped; list order decides which series paints over which.
    for (const Series* s : chart.SeriesList()) {
      if (s->Active()) PaintSeries(ctx, *s);
    }
    painter.restore();
    PaintAxes(ctx);
    PaintTitle(ctx);
    PaintLegend(ctx);
  }
  painter.restore();
  return layout;
}

QImage RenderChartImage(const Chart& chart, int width, int height, QImage::Format format) {
  // Sizes below 1 are raised to 1: a 0 by 0 request gives a 1 by 1 image.
  QImage image(std::max(width, 1), std::max(height, 1), format);
  if (image.isNull()) return image;  // more pixels than memory holds
  QPainter painter(&image);
  // Painted at the image's own size, which after raising may differ from the arguments.
  PaintChart(chart, painter, image.width(), image.height());
  painter.end();
  return image;
}

}  // namespace chart
