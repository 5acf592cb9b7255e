/*
 * Paints each kind of series with the chart's painter: PaintSeries saves the painter state,
 * dispatches on the series kind to one painter per kind, and restores the state. The painters map
 * data values through the series' axis scales, and through the 3-D projection when it is enabled,
 * skip points that are not finite, and clip segments to a guard square so the painter never gets
 * far-off coordinates. Line series pass through ColumnDecimator, which reduces dense runs to at
 * most four points per pixel column; vectors and arrows are batched into line arrays; bars collect
 * their marks and draw them after every bar.
 */
#include <QPolygonF>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/qt/paint_parts.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"
#include "platform/text/format.h"

namespace chart {
namespace {

// Coordinates beyond this are clipped before they reach the painter.
constexpr double kGuard = 1e5;

bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A square of side 2·kGuard centred on the origin.
QRectF GuardRect() { return QRectF(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard); }

// Strict comparison: a point exactly on the guard's edge counts as outside.
bool Inside(QPointF p) { return std::fabs(p.x()) < kGuard && std::fabs(p.y()) < kGuard; }

void DrawPolyline(QPainter& p, const QPolygonF& poly) {
  // Fewer than two points draw nothing. When any point lies outside the guard, each segment is
  // clipped and drawn alone, so joins between those segments are not mitred.
  if (poly.size() < 2) return;
  bool inside = true;
  for (const QPointF& pt : poly) inside = inside && Inside(pt);
  if (inside) {
    p.drawPolyline(poly);
    return;
  }
  for (qsizetype i = 1; i < poly.size(); ++i) {
    QLineF l(poly[i - 1], poly[i]);
    if (ClipSegment(l, GuardRect())) p.drawLine(l);
  }
}

// Turns a run of screen points into a polyline with at most four points per pixel
// column: where the run enters the column, its lowest and highest points in the order
// they came, and where it leaves. A 1-pixel line looks the same as the full one. Columns
// outside [lo, hi] are merged into one on each side.
class ColumnDecimator {
 public:
  // The bounds widen to whole pixels plus one: with lo 10.4 and hi 500.2, lo_ is 9 and hi_ 502, so
  // every x left of 9 falls in column 1 and every x right of 502 in column 494.
  ColumnDecimator(QPainter& painter, double lo, double hi)
      : painter_(painter), lo_(std::floor(lo) - 1), hi_(std::ceil(hi) + 1) {}
  // Flushes the pending run and polyline, so points added last are drawn when the decimator leaves
  // scope.
  ~ColumnDecimator() { Break(); }

  void Add(QPointF pt) {
    // A NaN or infinite point ends the polyline, leaving a gap instead of joining across it.
    if (!Finite(pt)) {
      Break();
      return;
    }
    // Columns counted from a point left of every clamped x, so truncation is floor.
    const double key =
        static_cast<double>(static_cast<long long>(std::clamp(pt.x(), lo_, hi_) - lo_ + 1.0));
    // Entering a new column emits the previous run, then starts one whose entry, exit and extremes
    // are this point.
    if (!inRun_ || key != key_) {
      EmitRun();
      inRun_ = true;
      key_ = key;
      first_ = last_ = min_ = max_ = pt;
      minFirst_ = true;
      return;
    }
    last_ = pt;
    // Only a strictly smaller or larger y replaces an extreme; minFirst_ records which was
    // replaced last. Example: y 5, 2, 8 in one column gives first 5, min 2, max 8 with minFirst_
    // true, emitted as 5, 2, 8 (the exit 8 repeats the max and is dropped by Push).
    if (pt.y() < min_.y()) {
      min_ = pt;
      minFirst_ = false;
    } else if (pt.y() > max_.y()) {
      max_ = pt;
      minFirst_ = true;
    }
  }

  // Starts a new, unconnected piece of line.
  void Break() {
    EmitRun();
    DrawPolyline(painter_, poly_);
    poly_.clear();
  }

 private:
  void Push(QPointF pt) {
    // Skips a point equal to the previous one, so a run whose points coincide adds one point.
    if (poly_.isEmpty() || poly_.back() != pt) poly_.push_back(pt);
  }
  void EmitRun() {
    if (!inRun_) return;
    inRun_ = false;
    Push(first_);
    // minFirst_: the minimum came before the maximum (or they are the entry point).
    if (minFirst_) {
      Push(min_);
      Push(max_);
    } else {
      Push(max_);
      Push(min_);
    }
    Push(last_);
    // Long lines are drawn in pieces of just over 8192 points; the last point starts the next
    // piece so the line stays joined.
    if (poly_.size() > 8192) {
      const QPointF tail = poly_.back();
      DrawPolyline(painter_, poly_);
      poly_.clear();
      poly_.push_back(tail);
    }
  }

  QPainter& painter_;
  double lo_, hi_;
  QPolygonF poly_;
  bool inRun_ = false;
  double key_ = 0;
  QPointF first_, last_, min_, max_;
  bool minFirst_ = true;
};

// An axis scale as pixel = a·value + b.
struct Linear {
  // Example: pixels 100 to 500 for values 0 to 10 give a = 40, b = 100, so 2.5 maps to 200. A
  // range with max equal to min maps every value to the middle pixel.
  explicit Linear(const AxisScale& s) {
    if (s.max == s.min) {
      a = 0;
      b = (s.startPixel + s.endPixel) / 2;
    } else {
      a = (s.endPixel - s.startPixel) / (s.max - s.min);
      b = s.startPixel - s.min * a;
    }
  }
  double operator()(double v) const { return a * v + b; }
  double a, b;
};

struct Scales {
  const AxisScale& h;
  const AxisScale& v;
};

Scales ScalesOf(const PaintContext& ctx, const Series& s) {
  return {ctx.ScaleOf(HorizontalAxisOf(ctx.chart, s)), ctx.ScaleOf(VerticalAxisOf(ctx.chart, s))};
}

QPointF MapXY(const PaintContext& ctx, const Scales& sc, double x, double y) {
  return ctx.Box(sc.h.ToPixel(x), sc.v.ToPixel(y), 0);
}

void PaintLines(const PaintContext& ctx, const LineSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const auto xs = s.XValues();
  const auto ys = s.YValues();
  // The line needs two points; pointers below are drawn regardless.
  if (s.LinePen().visible && xs.size() > 1) {
    p.setPen(ToQPen(s.LinePen(), s.OutlineColor()));
    p.setBrush(Qt::NoBrush);
    // Antialiasing only for flat charts with fewer than 5000 points.
    p.setRenderHint(QPainter::Antialiasing, xs.size() < 5000 && !ctx.View3D());
    const Rect& plot = ctx.layout.plot;
    // In 3-D the projected x can lie anywhere, so the columns span the whole guard width; flat
    // charts use the plot's extent, merging off-plot points into one column per side.
    ColumnDecimator line(p, ctx.View3D() ? -kGuard : plot.x, ctx.View3D() ? kGuard : plot.Right());
    if (ctx.View3D()) {
      for (std::size_t i = 0; i < xs.size(); ++i) {
        // Stairs add a corner at the new x with the previous y: (0,1), (2,3) becomes (0,1), (2,1),
        // (2,3).
        if (s.Stairs() && i > 0) line.Add(MapXY(ctx, sc, xs[i], ys[i - 1]));
        line.Add(MapXY(ctx, sc, xs[i], ys[i]));
      }
    } else {
      // Flat: pixel = a·value + b on each axis, without the projection.
      const Linear hx(sc.h), vy(sc.v);
      // Read only for i > 0, after being set, so its initial 0 is never used.
      double prevY = 0;
      for (std::size_t i = 0; i < xs.size(); ++i) {
        const double px = hx(xs[i]), py = vy(ys[i]);
        if (s.Stairs() && i > 0) line.Add(QPointF(px, prevY));
        line.Add(QPointF(px, py));
        prevY = py;
      }
    }
  }
  const PointerLook& ptr = s.Pointer();
  if (ptr.visible) {
    // Pointers are unantialiased rectangles of 2·horizSize by 2·vertSize centred on each finite
    // point inside the guard; the pointer style is not consulted here.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(s.SeriesColor()), 1));
    p.setBrush(ToQColor(s.SeriesColor()));
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const QPointF c = MapXY(ctx, sc, xs[i], ys[i]);
      if (Finite(c) && Inside(c))
        p.drawRect(QRectF(c.x() - ptr.horizSize, c.y() - ptr.vertSize, 2 * ptr.horizSize,
                          2 * ptr.vertSize));
    }
  }
}

void PaintPoints(const PaintContext& ctx, const PointSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const PointerLook& ptr = s.Pointer();
  if (!ptr.visible) return;
  // A series with no outline colour outlines its marks in the series colour.
  const Color outline = s.OutlineColor().IsNone() ? s.SeriesColor() : s.OutlineColor();
  p.setRenderHint(QPainter::Antialiasing, ptr.style == PointerStyle::Circle);
  p.setPen(QPen(ToQColor(outline), 1));
  p.setBrush(ToQColor(s.SeriesColor()));
  const auto xs = s.XValues();
  const auto ys = s.YValues();
  QVector<QRectF> rects;
  // Starts at a pixel no point can floor to, so the first mark is always drawn.
  QPoint lastPixel(INT32_MIN, INT32_MIN);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const QPointF c = MapXY(ctx, sc, xs[i], ys[i]);
    if (!Finite(c) || !Inside(c)) continue;
    const QPoint pixel(static_cast<int>(std::floor(c.x())), static_cast<int>(std::floor(c.y())));
    // Only consecutive points are compared; returning to a pixel later draws again.
    if (pixel == lastPixel) continue;  // the same mark again
    lastPixel = pixel;
    const QRectF r(c.x() - ptr.horizSize, c.y() - ptr.vertSize, 2 * ptr.horizSize,
                   2 * ptr.vertSize);
    if (ptr.style == PointerStyle::Circle) {
      p.drawEllipse(r);
    } else {
      // Rectangles go to one drawRects call; circles are drawn one by one.
      rects.push_back(r);
    }
  }
  if (!rects.isEmpty()) p.drawRects(rects);
}

void PaintVectors(const PaintContext& ctx, const Vector3DSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const AxisScale& d = ctx.ScaleOf(ctx.chart.DepthMappingAxis());
  // Flat charts map x and y straight to pixels and ignore z; 3-D adds the depth axis pixel and
  // projects.
  const bool flat = !ctx.View3D();
  p.setPen(ToQPen(s.LinePen(), s.OutlineColor()));
  p.setRenderHint(QPainter::Antialiasing, s.Count() < 20000);
  QVector<QLineF> lines;
  // Capped at the batch size at which flush runs.
  lines.reserve(static_cast<qsizetype>(std::min<std::size_t>(s.Count(), 65536)));
  auto map = [&](double x, double y, double z) {
    return flat ? QPointF(sc.h.ToPixel(x), sc.v.ToPixel(y))
                : ctx.Box(sc.h.ToPixel(x), sc.v.ToPixel(y), d.ToPixel(z));
  };
  // Wide antialiased lines with round ends cost the raster engine about ten times those with
  // flat ends (a contour of four sides took 2 ms): the lines are drawn flat and each end gets
  // a disc of the pen's width, which covers the same pixels as the round end.
  const bool discs = p.pen().capStyle() == Qt::RoundCap && p.pen().widthF() > 1 &&
                     p.testRenderHint(QPainter::Antialiasing);
  QVector<QPointF> ends;
  // Only the cap changes; width and colour stay for the discs.
  if (discs) {
    QPen flat = p.pen();
    flat.setCapStyle(Qt::FlatCap);
    p.setPen(flat);
  }
  // Draws the batch, then a disc of radius half the pen width at each recorded end, filled in the
  // pen colour with no outline; the pen is put back for the next batch.
  const auto flush = [&] {
    p.drawLines(lines);
    lines.clear();
    if (ends.isEmpty()) return;
    const double r = p.pen().widthF() / 2;
    const QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    for (const QPointF& e : ends) p.drawEllipse(e, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    ends.clear();
  };
  for (const Segment3D& seg : s.Segments()) {
    QLineF l(map(seg.x0, seg.y0, seg.z0), map(seg.x1, seg.y1, seg.z1));
    if (!Finite(l.p1()) || !Finite(l.p2())) continue;
    // Segments with both ends inside skip clipping; others are clipped and dropped if nothing is
    // left.
    if ((!Inside(l.p1()) || !Inside(l.p2())) && !ClipSegment(l, GuardRect())) continue;
    lines.push_back(l);
    if (discs) {
      // A chain's joint is one disc: the start of a segment is mostly the previous end.
      if (ends.isEmpty() || ends.back() != l.p1()) ends.push_back(l.p1());
      ends.push_back(l.p2());
    }
    // Flushing every 65536 lines bounds the memory held.
    if (lines.size() == 65536) flush();
  }
  if (!lines.isEmpty()) flush();
}

void PaintArrows(const PaintContext& ctx, const ArrowSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const QColor color = ToQColor(s.OutlineColor());
  p.setRenderHint(QPainter::Antialiasing, s.Count() < 20000);
  p.setPen(ToQPen(s.LinePen(), s.OutlineColor()));
  QVector<QLineF> lines;
  QVector<QPolygonF> heads;
  for (const Arrow& a : s.Arrows()) {
    QLineF l(MapXY(ctx, sc, a.x0, a.y0), MapXY(ctx, sc, a.x1, a.y1));
    if (!Finite(l.p1()) || !Finite(l.p2())) continue;
    if ((!Inside(l.p1()) || !Inside(l.p2())) && !ClipSegment(l, GuardRect())) continue;
    lines.push_back(l);
    const double len = l.length();
    // A head needs a segment of nonzero length, a positive head length and an end strictly inside
    // the guard. Example: from (0,0) to (100,0) with length 10 and width 6, the base is (90,0) and
    // the corners (90,3) and (90,-3).
    if (len > 0 && s.HeadLength() > 0 && Inside(l.p2())) {
      const QPointF u = (l.p2() - l.p1()) / len;
      const QPointF n(-u.y(), u.x());
      const QPointF base = l.p2() - u * s.HeadLength();
      heads.push_back(
          QPolygonF({l.p2(), base + n * (s.HeadWidth() / 2.0), base - n * (s.HeadWidth() / 2.0)}));
    }
  }
  p.drawLines(lines);
  // Heads are filled in the outline colour with a 1-pixel pen, whatever the line pen's style.
  p.setPen(QPen(color, 1));
  p.setBrush(color);
  for (const QPolygonF& head : heads) p.drawPolygon(head);
}

void PaintShape(const PaintContext& ctx, const ShapeSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const QPointF a = MapXY(ctx, sc, s.X0(), s.Y0()), b = MapXY(ctx, sc, s.X1(), s.Y1());
  // The whole shape is skipped if either corner is not finite or lies outside the guard.
  if (!Finite(a) || !Finite(b) || !Inside(a) || !Inside(b)) return;
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(ToQPen(s.LinePen(), s.OutlineColor()));
  p.setBrush(s.FillClear() ? QBrush(Qt::NoBrush) : QBrush(ToQColor(s.SeriesColor())));
  // Normalised so corners given in any order give a positive rectangle.
  const QRectF r = QRectF(a, b).normalized();
  if (s.Style() == ShapeStyle::Circle) {
    p.drawEllipse(r);
  } else {
    p.drawRect(r);
  }
}

void PaintBars(const PaintContext& ctx, const BarSeries& s) {
  QPainter& p = ctx.painter;
  const Scales sc = ScalesOf(ctx, s);
  const double lo = std::min(sc.v.min, sc.v.max), hi = std::max(sc.v.min, sc.v.max);
  // Bars grow from 0 clamped into the vertical range: with a range of 5 to 20 they start at 5.
  const double origin = std::clamp(0.0, lo, hi);
  const QColor fill = ToQColor(s.SeriesColor());
  const double depth = ctx.View3D() ? ctx.layout.depthPixels : 0;
  p.setRenderHint(QPainter::Antialiasing, false);
  struct Mark {
    QPointF at;
    bool up;
    std::string text;
  };
  std::vector<Mark> marks;
  for (std::size_t i = 0; i < s.Count(); ++i) {
    const double value = s.Value(i);
    if (!std::isfinite(value)) continue;
    const BarPlace place = PlaceBar(ctx.layout, ctx.chart, s, i);
    const double w = place.width, left = place.left;
    const BarMarks& m = s.Marks();
    if (!s.HasData(i)) {
      // No bar: only its mark says so, above the base (a mark set inside its bar by a
      // negative arrow length stands as far above it instead).
      if (m.visible) {
        // Example: an arrow length of -5 lifts the mark 10 pixels above the base.
        const double lift = m.arrowLength < 0 ? -2.0 * m.arrowLength : 0;
        marks.push_back(
            {ctx.Box(left + w / 2, sc.v.ToPixel(origin) - lift), true,
             m.style == MarkStyle::Label ? s.Label(i) : text::FormatFloat(m.valueFormat, value)});
      }
      continue;
    }
    // The value is clamped so a bar stops at the edge of the range.
    const double y0 = sc.v.ToPixel(origin), y1 = sc.v.ToPixel(std::clamp(value, lo, hi));
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, fill.lighter(160));
    gradient.setColorAt(1, fill);
    p.setPen(QPen(ToQColor(s.OutlineColor()), 1));
    p.setBrush(gradient);
    const QPointF fr[4] = {ctx.Box(left, top), ctx.Box(left + w, top), ctx.Box(left + w, bottom),
                           ctx.Box(left, bottom)};
    // In 3-D the darker side and lighter cap are drawn before the front face, which then covers
    // their shared edges.
    if (depth > 0) {
      p.setBrush(fill.darker(130));
      const QPointF side[4] = {ctx.Box(left + w, top), ctx.Box(left + w, top, depth),
                               ctx.Box(left + w, bottom, depth), ctx.Box(left + w, bottom)};
      p.drawPolygon(side, 4);
      p.setBrush(fill.lighter(130));
      const QPointF cap[4] = {ctx.Box(left, top), ctx.Box(left, top, depth),
                              ctx.Box(left + w, top, depth), ctx.Box(left + w, top)};
      p.drawPolygon(cap, 4);
      p.setBrush(gradient);
    }
    p.drawPolygon(fr, 4);
    if (m.visible) {
      // Values at or above the origin put the mark above the bar's top; lower values put it below
      // the bottom.
      const bool up = value >= origin;
      std::string text =
          m.style == MarkStyle::Label ? s.Label(i) : text::FormatFloat(m.valueFormat, value);
      marks.push_back({ctx.Box(left + w / 2, up ? top : bottom), up, std::move(text)});
    }
  }
  const BarMarks& m = s.Marks();
  const QFontMetricsF& fm = ctx.measurer.Metrics(m.font);
  for (const Mark& mark : marks) {
    if (mark.text.empty()) continue;
    const double dir = mark.up ? -1 : 1;
    // The tip lies arrowLength pixels from the anchor, upward on screen for marks above a bar.
    const QPointF tip = mark.at + QPointF(0, dir * m.arrowLength);
    if (m.arrowVisible && m.arrowLength > 0) {
      p.setPen(QPen(ToQColor(s.OutlineColor()), 1));
      p.drawLine(mark.at, tip);
    }
    const QString text = ToQString(mark.text);
    // The box pads the text by 6 pixels in width and 2 in height, and sits above the tip for
    // upward marks, below it otherwise.
    const double tw = fm.horizontalAdvance(text) + 6, th = fm.height() + 2;
    QRectF box(tip.x() - tw / 2, mark.up ? tip.y() - th : tip.y(), tw, th);
    if (!ctx.View3D()) {
      // A bar that reaches the edge of a manual range keeps its mark inside the plot.
      const Rect& plot = ctx.layout.plot;
      if (box.top() < plot.y) box.moveTop(plot.y);
      if (box.bottom() > plot.Bottom()) box.moveBottom(plot.Bottom());
    }
    // A background that is not clear is filled and framed in black before the text.
    if (!m.background.clear) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(ToQColor(m.background.color));
      p.drawRect(box);
    }
    DrawText(p, m.font, box.center(), Qt::AlignCenter, mark.text);
  }
}

}  // namespace

// Parametric clip over t in [0, 1]: each edge gives p and q, a parallel edge (p 0) rejects when q
// < 0, entering edges raise t0 and leaving edges lower t1. Example: (-10,5) to (10,5) in a
// 20-pixel square from the origin gives t0 = 0.5 and the result (0,5) to (10,5).
bool ClipSegment(QLineF& line, const QRectF& rect) {
  double t0 = 0, t1 = 1;
  const double x0 = line.x1(), y0 = line.y1();
  const double dx = line.x2() - x0, dy = line.y2() - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - rect.left(), rect.right() - x0, y0 - rect.top(), rect.bottom() - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Written so a NaN bound also fails.
  if (!(t0 <= t1)) return false;
  line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
  return true;
}

void PaintSeries(const PaintContext& ctx, const Series& series) {
  // Saving and restoring keeps each painter's pen, brush and render hints from reaching the next
  // series.
  ctx.painter.save();
  switch (series.Kind()) {
    case SeriesKind::Line:
    case SeriesKind::FastLine:
      PaintLines(ctx, static_cast<const LineSeries&>(series));
      break;
    case SeriesKind::Point:
      PaintPoints(ctx, static_cast<const PointSeries&>(series));
      break;
    case SeriesKind::Vector3D:
      PaintVectors(ctx, static_cast<const Vector3DSeries&>(series));
      break;
    case SeriesKind::Arrow:
      PaintArrows(ctx, static_cast<const ArrowSeries&>(series));
      break;
    case SeriesKind::Shape:
      PaintShape(ctx, static_cast<const ShapeSeries&>(series));
      break;
    case SeriesKind::Bar:
      PaintBars(ctx, static_cast<const BarSeries&>(series));
      break;
    case SeriesKind::ColorGrid:
      PaintColorGrid(ctx, series);
      break;
  }
  ctx.painter.restore();
}

}  // namespace chart
