/*
 * Paints the chart's walls or frame, its grid and its axes from a computed ChartLayout, through
 * the painter and projection of a PaintContext. Each axis is painted as its line, outer, inner and
 * minor ticks, labels in the boxes AxisLabelBoxes gives and a title beyond them; every point along
 * an axis goes through the layout's AlongAxis and ctx.Box, so the same code serves 2-D and 3-D.
 * DrawText anchors text at a point by alignment.
 */
#include <algorithm>
#include <cmath>

#include "platform/chart/qt/paint_parts.h"

namespace chart {
namespace {

// Unit step from the axis line toward its labels: outer ticks add it, inner ticks subtract it;
// values outside the enum fall back to downward.
QPointF Outward(AxisSide side) {
  switch (side) {
    case AxisSide::Bottom:
      return {0, 1};
    case AxisSide::Top:
      return {0, -1};
    case AxisSide::Left:
      return {-1, 0};
    case AxisSide::Right:
      return {1, 0};
  }
  return {0, 1};
}

// The screen point of a pixel along an axis (box coordinates projected in 3-D).
QPointF AlongAxis(const PaintContext& ctx, const AxisLayout& al, double pixel) {
  const BoxPoint b = ctx.layout.AlongAxis(al, pixel);
  return ctx.Box(b.x, b.y, b.z);
}

void GridLine(const PaintContext& ctx, const AxisLayout& al, double pixel) {
  const Rect& plot = ctx.layout.plot;
  const double d = ctx.layout.depthPixels;
  QPainter& p = ctx.painter;
  const Axis& axis = *al.axis;
  // In 2-D the grid line crosses the whole plot at the label's pixel.
  if (!ctx.View3D()) {
    if (axis.Horizontal()) {
      p.drawLine(QPointF(pixel, plot.y), QPointF(pixel, plot.Bottom()));
    } else {
      p.drawLine(QPointF(plot.x, pixel), QPointF(plot.Right(), pixel));
    }
    return;
  }
  // Depth axes draw their grid across the floor, or across the top for DepthTop, at that depth.
  if (axis.Kind() == AxisKind::Depth) {
    p.drawLine(ctx.Box(plot.x, plot.Bottom(), pixel), ctx.Box(plot.Right(), plot.Bottom(), pixel));
  } else if (axis.Kind() == AxisKind::DepthTop) {
    p.drawLine(ctx.Box(plot.x, plot.y, pixel), ctx.Box(plot.Right(), plot.y, pixel));
  } else if (axis.Horizontal()) {
    // A horizontal axis's line rises on the back wall, then runs along the floor from front to
    // back.
    p.drawLine(ctx.Box(pixel, plot.y, d), ctx.Box(pixel, plot.Bottom(), d));
    p.drawLine(ctx.Box(pixel, plot.Bottom(), 0), ctx.Box(pixel, plot.Bottom(), d));
  } else {
    // A vertical axis's line crosses the back wall, then runs along the left wall from front to
    // back.
    p.drawLine(ctx.Box(plot.x, pixel, d), ctx.Box(plot.Right(), pixel, d));
    p.drawLine(ctx.Box(plot.x, pixel, 0), ctx.Box(plot.x, pixel, d));
  }
}

void PaintOneAxis(const PaintContext& ctx, const AxisLayout& al) {
  QPainter& p = ctx.painter;
  const Axis& axis = *al.axis;
  const AxisSide side = al.side;
  const QPointF out = Outward(side);
  // The axis ends; the axis line and the title's midpoint both span them.
  const double a = al.scale.startPixel, b = al.scale.endPixel;

  if (axis.AxisPen().visible) {
    p.setPen(ToQPen(axis.AxisPen(), axis.AxisPen().color));
    p.drawLine(AlongAxis(ctx, al, a), AlongAxis(ctx, al, b));
  }
  const int tick = axis.Ticks().visible ? axis.Ticks().length : 0;
  if (axis.Ticks().visible && tick > 0) {
    p.setPen(QPen(ToQColor(axis.Ticks().color), 1));
    for (const auto& l : al.labels) {
      const QPointF at = AlongAxis(ctx, al, l.pixel);
      p.drawLine(at, at + out * tick);
    }
  }
  if (axis.InnerTicks().visible && axis.InnerTicks().length > 0) {
    p.setPen(QPen(ToQColor(axis.InnerTicks().color), 1));
    for (const auto& l : al.labels) {
      const QPointF at = AlongAxis(ctx, al, l.pixel);
      p.drawLine(at, at - out * axis.InnerTicks().length);
    }
  }
  // Needs two labels; n minor ticks split each gap between neighbours evenly, e.g. pixels 100 and
  // 200 with n=4 give 120, 140, 160, 180.
  if (axis.MinorTicks().visible && axis.MinorTickCount() > 0 && al.labels.size() > 1) {
    p.setPen(QPen(ToQColor(axis.MinorTicks().color), 1));
    const int n = axis.MinorTickCount();
    for (std::size_t i = 1; i < al.labels.size(); ++i) {
      const double p0 = al.labels[i - 1].pixel, p1 = al.labels[i].pixel;
      for (int k = 1; k <= n; ++k) {
        const QPointF at = AlongAxis(ctx, al, p0 + (p1 - p0) * k / (n + 1));
        p.drawLine(at, at + out * axis.MinorTicks().length);
      }
    }
  }

  // Labels, each in the box the layout gives it (a crowded axis puts them on more lines).
  const std::vector<AxisLabelBox> boxes = AxisLabelBoxes(ctx.layout, al, ctx.measurer);
  // boxes[i] belongs to labels[i]; each label is centred in its box.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const AxisLabelBox& box = boxes[i];
    DrawText(p, axis.LabelFont(), QPointF(box.x + box.w / 2, box.y + box.h / 2), Qt::AlignCenter,
             al.labels[i].text);
  }

  // Title, beyond the labels, centred on the axis.
  const AxisTitle& title = axis.Title();
  if (!title.visible || title.caption.empty()) return;
  // The title is anchored TitleGap pixels outward from the middle of the axis.
  const QPointF mid = (AlongAxis(ctx, al, a) + AlongAxis(ctx, al, b)) / 2;
  const QPointF at = mid + out * al.TitleGap();
  if (side == AxisSide::Left || side == AxisSide::Right) {
    p.save();
    p.translate(at);
    // Left reads bottom to top, right top to bottom; in both rotations AlignBottom puts the text's
    // lower edge on the anchor facing the axis, so the caption extends outward.
    p.rotate(side == AxisSide::Left ? -90 : 90);
    DrawText(p, title.font, QPointF(0, 0), Qt::AlignHCenter | Qt::AlignBottom, title.caption);
    p.restore();
  } else {
    // Above the anchor on top, below it on the bottom: either way away from the plot.
    DrawText(p, title.font, at,
             Qt::AlignHCenter | (side == AxisSide::Top ? Qt::AlignBottom : Qt::AlignTop),
             title.caption);
  }
}

}  // namespace

void PaintWalls(const PaintContext& ctx) {
  const Rect& plot = ctx.layout.plot;
  QPainter& p = ctx.painter;
  // In 3-D the back wall, floor and left wall are filled at depth 0 to depthPixels, and no 2-D
  // frame is drawn.
  if (ctx.View3D()) {
    if (!ctx.chart.WallsVisible()) return;
    const double d = ctx.layout.depthPixels;
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(224, 224, 224));
    const QPointF back[4] = {ctx.Box(plot.x, plot.y, d), ctx.Box(plot.Right(), plot.y, d),
                             ctx.Box(plot.Right(), plot.Bottom(), d),
                             ctx.Box(plot.x, plot.Bottom(), d)};
    p.drawPolygon(back, 4);
    const QPointF floor[4] = {
        ctx.Box(plot.x, plot.Bottom(), 0), ctx.Box(plot.Right(), plot.Bottom(), 0),
        ctx.Box(plot.Right(), plot.Bottom(), d), ctx.Box(plot.x, plot.Bottom(), d)};
    p.drawPolygon(floor, 4);
    const QPointF left[4] = {ctx.Box(plot.x, plot.y, 0), ctx.Box(plot.x, plot.y, d),
                             ctx.Box(plot.x, plot.Bottom(), d), ctx.Box(plot.x, plot.Bottom(), 0)};
    p.drawPolygon(left, 4);
    // Reset so later drawing is not filled with the wall colour.
    p.setBrush(Qt::NoBrush);
    return;
  }
  if (ctx.chart.FrameVisible()) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(plot.x, plot.y, plot.w, plot.h));
  }
}

void PaintGrid(const PaintContext& ctx) {
  for (const AxisLayout& al : ctx.layout.axes) {
    // Only the grid's owner axis draws, one line per label; minor ticks get none.
    if (!al.drawsGrid) continue;
    ctx.painter.setPen(ToQPen(al.axis->GridPen(), al.axis->GridPen().color));
    for (const auto& l : al.labels) GridLine(ctx, al, l.pixel);
  }
}

void PaintAxes(const PaintContext& ctx) {
  for (const AxisLayout& al : ctx.layout.axes) {
    if (al.drawn) PaintOneAxis(ctx, al);
  }
}

void DrawText(QPainter& painter, const Font& font, QPointF at, int align, std::string_view text) {
  if (text.empty()) return;
  painter.setFont(ToQFont(font));
  painter.setPen(ToQColor(font.color));
  constexpr double kBig = 4000;
  // An 8000-pixel box centred on the anchor; each alignment flag moves the matching edge onto it,
  // so AlignLeft starts the text at the point and AlignCenter keeps it centred, with TextDontClip
  // letting text spill past the box.
  QRectF box(at.x() - kBig, at.y() - kBig, 2 * kBig, 2 * kBig);
  if (align & Qt::AlignLeft) box.moveLeft(at.x());
  if (align & Qt::AlignRight) box.moveRight(at.x());
  if (align & Qt::AlignTop) box.moveTop(at.y());
  if (align & Qt::AlignBottom) box.moveBottom(at.y());
  painter.drawText(box, align | Qt::TextDontClip, ToQString(text));
}

}  // namespace chart
