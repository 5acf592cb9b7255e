#include "platform/chart/layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/chart/axis_labels.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/text/format.h"

namespace chart {
namespace {

constexpr int kGap = 4;
constexpr int kSymbolWidth = 18;
constexpr int kCheckBoxSize = 11;

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool DepthShown(const Chart& chart, const Axis& axis) {
  return axis.IsDepth() && chart.View().enabled;
}

// Data range of the active series on an axis.
Range DataRange(const Chart& chart, const Axis& axis) {
  Range r;
  for (const Series* s : chart.SeriesList()) {
    if (!s->Active()) continue;
    if (axis.IsDepth()) {
      if (s->UsesDepth()) r.Include(s->Extent().depth);
    } else if (axis.Horizontal()) {
      if (&HorizontalAxisOf(chart, *s) == &axis) r.Include(s->Extent().horizontal);
    } else if (&VerticalAxisOf(chart, *s) == &axis) {
      r.Include(s->Extent().vertical);
    }
  }
  return r;
}

void ComputeRanges(const Chart& chart) {
  for (const Axis* axis : chart.Axes()) {
    if (!axis->Automatic()) continue;
    Range r = DataRange(chart, *axis);
    if (!r.valid) {
      axis->SetComputedRange(0, 0);
    } else if (r.min == r.max) {
      axis->SetComputedRange(r.min - 1, r.max + 1);
    } else {
      axis->SetComputedRange(r.min, r.max);
    }
  }
}

// Which side of the plot an axis sits on, for the room its labels need.
enum class Side { Left, Right, Top, Bottom, None };

Side SideOf(const Axis& axis) {
  switch (axis.Kind()) {
    case AxisKind::Left:
      return Side::Left;
    case AxisKind::Right:
      return Side::Right;
    case AxisKind::Top:
      return Side::Top;
    case AxisKind::Bottom:
      return Side::Bottom;
    case AxisKind::Depth:
    case AxisKind::DepthTop:
      return Side::Right;
    case AxisKind::Custom:
      if (axis.PositionPercent() != 0) return Side::None;
      return axis.Horizontal() ? Side::Bottom : Side::Left;
  }
  return Side::None;
}

AxisScale ScaleFor(const Axis& axis, const Rect& plot, int depth) {
  AxisScale s;
  s.min = axis.Minimum();
  s.max = axis.Maximum();
  double a, b;  // pixels of the low and high end
  if (axis.IsDepth()) {
    a = 0;
    b = depth;
  } else if (axis.Horizontal()) {
    a = plot.x + plot.w * axis.StartPosition() / 100.0;
    b = plot.x + plot.w * axis.EndPosition() / 100.0;
  } else {
    // Vertical: the start position is at the top; the low end of the values at the bottom.
    b = plot.y + plot.h * axis.StartPosition() / 100.0;
    a = plot.y + plot.h * axis.EndPosition() / 100.0;
  }
  if (axis.Inverted()) std::swap(a, b);
  s.startPixel = a;
  s.endPixel = b;
  return s;
}

double PositionOf(const Axis& axis, const Rect& plot) {
  switch (axis.Kind()) {
    case AxisKind::Left:
      return plot.x;
    case AxisKind::Right:
      return plot.Right();
    case AxisKind::Top:
      return plot.y;
    case AxisKind::Bottom:
      return plot.Bottom();
    case AxisKind::Depth:
      return plot.Bottom();
    case AxisKind::DepthTop:
      return plot.y;
    case AxisKind::Custom:
      return axis.Horizontal() ? plot.Bottom() - plot.h * axis.PositionPercent() / 100.0
                               : plot.x + plot.w * axis.PositionPercent() / 100.0;
  }
  return 0;
}

int TitleExtent(const Axis& axis, const TextMeasurer& m) {
  const AxisTitle& t = axis.Title();
  if (!t.visible || t.caption.empty()) return 0;
  return m.LineHeight(t.font) + kGap;
}

int LabelExtent(const Axis& axis, const std::vector<AxisLabel>& labels, const TextMeasurer& m) {
  if (labels.empty()) return 0;
  if (axis.Horizontal()) return m.LineHeight(axis.LabelFont());
  int w = 0;
  for (const auto& l : labels) w = std::max(w, m.TextWidth(axis.LabelFont(), l.text));
  return w;
}

int AcrossExtent(const Axis& axis, int labelExtent, const TextMeasurer& m) {
  int e = labelExtent + TitleExtent(axis, m) + kGap;
  if (axis.Ticks().visible) e += axis.Ticks().length;
  if (axis.AxisPen().visible) e += axis.AxisPen().width;
  return e;
}

struct Sides {
  int left = 0, right = 0, top = 0, bottom = 0;
};

Sides AxisRoom(const Chart& chart, const std::vector<AxisLayout>& axes, const TextMeasurer& m) {
  Sides room;
  for (const AxisLayout& al : axes) {
    if (!al.drawn) continue;
    const int e = AcrossExtent(*al.axis, al.labelExtent, m);
    switch (SideOf(*al.axis)) {
      case Side::Left:
        room.left = std::max(room.left, e);
        break;
      case Side::Right:
        room.right = std::max(room.right, e);
        break;
      case Side::Top:
        room.top = std::max(room.top, e);
        break;
      case Side::Bottom:
        room.bottom = std::max(room.bottom, e);
        break;
      case Side::None:
        break;
    }
  }
  // Half a label of a vertical axis sticks out past its ends.
  for (const AxisLayout& al : axes) {
    if (!al.drawn || al.axis->Horizontal() || al.axis->IsDepth() || al.labels.empty()) continue;
    const int half = m.LineHeight(al.axis->LabelFont()) / 2 + 1;
    room.top = std::max(room.top, half);
    room.bottom = std::max(room.bottom, half);
  }
  (void)chart;
  return room;
}

void LayoutAxes(const Chart& chart, ChartLayout& layout, const TextMeasurer& m) {
  layout.depthPixels =
      chart.View().enabled ? std::max(0, layout.plot.w * chart.View().depthPercent / 100) : 0;
  layout.projection = Projection(layout.plot, layout.depthPixels, chart.View());
  for (AxisLayout& al : layout.axes) {
    const Axis& axis = *al.axis;
    al.scale = ScaleFor(axis, layout.plot, layout.depthPixels);
    al.position = PositionOf(axis, layout.plot);
    al.drawn = axis.Visible() && (!axis.IsDepth() || DepthShown(chart, axis));
    al.labels.clear();
    if (al.drawn) {
      double length = std::fabs(al.scale.endPixel - al.scale.startPixel);
      if (axis.IsDepth()) {
        // Labels are spaced along the depth axis as it appears on the screen.
        const PointF a = layout.projection.Project(layout.plot.Right(), layout.plot.y, 0);
        const PointF b =
            layout.projection.Project(layout.plot.Right(), layout.plot.y, layout.depthPixels);
        length = std::hypot(b.x - a.x, b.y - a.y);
      }
      al.labels = MakeAxisLabels(chart, axis, al.scale, length, m);
    }
    al.labelExtent = LabelExtent(axis, al.labels, m);
  }
}

void LayoutTitle(const Chart& chart, Rect& inner, ChartLayout& layout, const TextMeasurer& m) {
  const ChartTitle& t = chart.Title();
  bool any = false;
  for (const auto& line : t.lines) any = any || !line.empty();
  if (!t.visible || !any) return;
  const int lh = m.LineHeight(t.font);
  int w = 0;
  for (const auto& line : t.lines) w = std::max(w, m.TextWidth(t.font, line));
  w = std::min(w + 2 * kGap, inner.w);
  const int h = lh * static_cast<int>(t.lines.size()) + kGap;
  layout.title = {inner.x + (inner.w - w) / 2, inner.y, w, h};
  inner.y += h + kGap;
  inner.h -= h + kGap;
}

std::string GeneralValue(double v) { return text::FloatToStrGeneral(v, 4); }

void LegendItems(const Chart& chart, ChartLayout& layout) {
  const Legend& legend = chart.GetLegend();
  std::vector<int> listed;
  for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
    const Series& s = chart.SeriesAt(i);
    if (chart.ListsInLegend(s)) listed.push_back(static_cast<int>(i));
  }
  if (listed.size() == 1 && chart.SeriesAt(listed[0]).Kind() == SeriesKind::ColorGrid) {
    const auto& grid = static_cast<const ColorGridSeries&>(chart.SeriesAt(listed[0]));
    if (grid.Count() > 0) {
      layout.legendStyle = LegendStyle::Palette;
      const Palette p = grid.MakePalette();
      for (int i = static_cast<int>(p.colors.size()) - 1; i >= 0; --i) {
        LegendItem item;
        item.index = i;
        item.text = GeneralValue(p.min + (i + 1) * p.step);
        if (chart.OnGetLegendText) chart.OnGetLegendText(LegendStyle::Palette, i, item.text);
        item.symbolColor = p.colors[static_cast<std::size_t>(i)];
        item.textColor = legend.font.color;
        layout.legendItems.push_back(std::move(item));
      }
      return;
    }
  }
  layout.legendStyle = LegendStyle::Series;
  for (int i : listed) {
    const Series& s = chart.SeriesAt(static_cast<std::size_t>(i));
    LegendItem item;
    item.index = i;
    item.text = s.LegendText();
    if (chart.OnGetLegendText) chart.OnGetLegendText(LegendStyle::Series, i, item.text);
    item.symbolColor = s.HasFill() ? s.SeriesColor() : s.OutlineColor();
    item.textColor = legend.fontSeriesColor ? item.symbolColor : legend.font.color;
    item.lineSymbol = !s.HasFill();
    item.checked = s.Active();
    layout.legendItems.push_back(std::move(item));
  }
}

void LayoutLegend(const Chart& chart, Rect& inner, ChartLayout& layout, const TextMeasurer& m) {
  const Legend& legend = chart.GetLegend();
  layout.legendHorizMargin = legend.horizMargin;
  if (!legend.visible) return;
  LegendItems(chart, layout);
  if (layout.legendItems.empty()) {
    layout.legendItems.clear();
    return;
  }
  const int lh = std::max(m.LineHeight(legend.font), kCheckBoxSize) + 2;
  const int lead = (legend.checkBoxes ? kCheckBoxSize + kGap : 0) +
                   (legend.colorSymbols ? kSymbolWidth + kGap : 0);
  std::vector<int> widths;
  for (const auto& item : layout.legendItems) {
    widths.push_back(kGap + lead + m.TextWidth(legend.font, item.text) + kGap);
  }
  int titleW = 0;
  for (const auto& line : legend.titleLines)
    titleW = std::max(titleW, m.TextWidth(legend.font, line));
  const int titleH = static_cast<int>(legend.titleLines.size()) * m.LineHeight(legend.font);
  const bool vertical =
      legend.alignment == LegendAlignment::Left || legend.alignment == LegendAlignment::Right;
  const int margin = legend.horizMargin;

  // Item positions relative to the legend's top-left corner.
  std::vector<Rect> rects;
  int w = 0, h = 0;
  if (vertical) {
    const int itemW = std::max(*std::max_element(widths.begin(), widths.end()), titleW + 2 * kGap);
    int y = kGap / 2 + titleH;
    for (std::size_t i = 0; i < widths.size(); ++i, y += lh) rects.push_back({0, y, itemW, lh});
    w = itemW;
    h = y + kGap / 2;
  } else {
    const int maxW = std::max(inner.w - 2 * margin, 1);
    int x = 0, y = kGap / 2 + titleH, rowW = 0;
    for (int iw : widths) {
      if (x > 0 && x + iw > maxW) {
        x = 0;
        y += lh;
      }
      rects.push_back({x, y, iw, lh});
      x += iw;
      rowW = std::max(rowW, x);
    }
    w = std::max(rowW, titleW + 2 * kGap);
    h = y + lh + kGap / 2;
  }
  w = std::min(w, std::max(inner.w - 2 * margin, 0));
  h = std::min(h, std::max(inner.h, 0));

  Rect r{0, 0, w, h};
  switch (legend.alignment) {
    case LegendAlignment::Right:
      r.x = inner.Right() - margin - w;
      r.y = inner.y;
      inner.w = r.x - margin - inner.x;
      break;
    case LegendAlignment::Left:
      r.x = inner.x + margin;
      r.y = inner.y;
      inner.w -= r.Right() + margin - inner.x;
      inner.x = r.Right() + margin;
      break;
    case LegendAlignment::Bottom:
      r.x = inner.x + (inner.w - w) / 2;
      r.y = inner.Bottom() - h;
      inner.h = r.y - kGap - inner.y;
      break;
    case LegendAlignment::Top:
      r.x = inner.x + (inner.w - w) / 2;
      r.y = inner.y;
      inner.h -= h + kGap;
      inner.y = r.Bottom() + kGap;
      break;
  }
  layout.legend = r;
  for (std::size_t i = 0; i < layout.legendItems.size(); ++i) {
    LegendItem& item = layout.legendItems[i];
    item.rect = {r.x + rects[i].x, r.y + rects[i].y, rects[i].w, rects[i].h};
    int x = item.rect.x + kGap;
    const int cy = item.rect.y + item.rect.h / 2;
    if (legend.checkBoxes && layout.legendStyle == LegendStyle::Series) {
      item.checkBox = {x, cy - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize};
      x += kCheckBoxSize + kGap;
    }
    if (legend.colorSymbols) {
      item.symbol = {x, cy - 4, kSymbolWidth, 9};
    }
  }
  // Items beyond the room the legend got are left out (the first ones stay).
  std::erase_if(layout.legendItems,
                [&r](const LegendItem& item) { return item.rect.Bottom() > r.Bottom(); });
}

}  // namespace

int FontPixelSize(const Font& font) {
  return std::max(1, static_cast<int>(std::nearbyint(font.size * 96.0 / 72.0)));
}

int EstimatingTextMeasurer::TextWidth(const Font& font, std::string_view text) const {
  const double perChar = FontPixelSize(font) * (font.bold ? 0.65 : 0.6);
  return static_cast<int>(std::ceil(perChar * static_cast<double>(CodePoints(text))));
}

int EstimatingTextMeasurer::LineHeight(const Font& font) const {
  return static_cast<int>(std::ceil(FontPixelSize(font) * 1.2));
}

Projection::Projection(const Rect& plot, int depthPixels, const View3D& view)
    : enabled_(view.enabled) {
  if (!enabled_) return;
  cx_ = plot.x + plot.w / 2.0;
  cy_ = plot.y + plot.h / 2.0;
  cz_ = depthPixels / 2.0;
  const double rad = std::numbers::pi / 180.0;
  const double cr = std::cos(view.rotation * rad), sr = std::sin(view.rotation * rad);
  const double ce = std::cos(view.elevation * rad), se = std::sin(view.elevation * rad);
  const double ct = std::cos(view.tilt * rad), st = std::sin(view.tilt * rad);
  // Turn about the vertical axis, then the horizontal one, then the viewing axis.
  const double rot[3][3] = {{cr, 0, -sr}, {0, 1, 0}, {sr, 0, cr}};
  const double elev[3][3] = {{1, 0, 0}, {0, ce, se}, {0, -se, ce}};
  const double tilt[3][3] = {{ct, -st, 0}, {st, ct, 0}, {0, 0, 1}};
  double er[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      er[i][j] = 0;
      for (int k = 0; k < 3; ++k) er[i][j] += elev[i][k] * rot[k][j];
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m_[i][j] = 0;
      for (int k = 0; k < 3; ++k) m_[i][j] += tilt[i][k] * er[k][j];
    }
  }
  if (view.perspective > 0) {
    focal_ = std::max(plot.w, plot.h) * 100.0 / std::min(view.perspective, 100);
  }
  // Perspective is measured from the front face, so that the front face of the box seen
  // face on is exactly the plot rectangle.
  front_ = -cz_;
  zoom_ = view.zoom / 100.0;
  offX_ = view.horizOffset;
  offY_ = view.vertOffset;
}

PointF Projection::Project(double sx, double sy, double sz) const {
  if (!enabled_) return {sx, sy};
  const double x = sx - cx_, y = sy - cy_, z = sz - cz_;
  const double X = m_[0][0] * x + m_[0][1] * y + m_[0][2] * z;
  const double Y = m_[1][0] * x + m_[1][1] * y + m_[1][2] * z;
  double s = zoom_;
  if (focal_ > 0) {
    const double Z = m_[2][0] * x + m_[2][1] * y + m_[2][2] * z - front_;
    s *= focal_ / std::max(focal_ + Z, focal_ * 0.05);
  }
  return {cx_ + X * s + offX_, cy_ + Y * s + offY_};
}

const AxisLayout* ChartLayout::Find(const Axis& axis) const {
  for (const AxisLayout& al : axes) {
    if (al.axis == &axis) return &al;
  }
  return nullptr;
}

double ChartLayout::ValueToPixel(const Axis& axis, double value) const {
  const AxisLayout* al = Find(axis);
  return al ? al->scale.ToPixel(value) : 0;
}

// An axis of another chart (a series moved between charts) counts as none.
const Axis& HorizontalAxisOf(const Chart& chart, const Series& series) {
  const Axis* axis = series.HorizAxis();
  return axis && axis->ParentChart() == &chart ? *axis : chart.BottomAxis();
}

const Axis& VerticalAxisOf(const Chart& chart, const Series& series) {
  const Axis* axis = series.VertAxis();
  return axis && axis->ParentChart() == &chart ? *axis : chart.LeftAxis();
}

BarPlace PlaceBar(const ChartLayout& layout, const Chart& chart, const BarSeries& series,
                  std::size_t i) {
  // The share of the slot and this series' place in it.
  int count = 1, order = 0;
  if (series.GetMultiBar() == MultiBar::Side) {
    count = 0;
    for (const Series* s : chart.SeriesList()) {
      if (s->Kind() != SeriesKind::Bar || !s->Active() ||
          static_cast<const BarSeries*>(s)->GetMultiBar() != MultiBar::Side) {
        continue;
      }
      if (s == &series) order = count;
      ++count;
    }
    count = std::max(count, 1);
  }
  const AxisLayout* al = layout.Find(HorizontalAxisOf(chart, series));
  if (!al) return {};
  const double x = static_cast<double>(i);
  const double centre = al->scale.ToPixel(x);
  const double slot = std::fabs(al->scale.ToPixel(x + 1) - centre);
  const double width = slot * series.BarWidthPercent() / 100.0 / count;
  const double left =
      centre - width * count / 2.0 + width * order + width * series.OffsetPercent() / 100.0;
  return {left, width};
}

namespace {
std::shared_ptr<const TextMeasurer>& DefaultMeasurerSlot() {
  static std::shared_ptr<const TextMeasurer> slot = std::make_shared<EstimatingTextMeasurer>();
  return slot;
}
}  // namespace

const TextMeasurer& DefaultTextMeasurer() { return *DefaultMeasurerSlot(); }

void SetDefaultTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  DefaultMeasurerSlot() =
      measurer ? std::move(measurer) : std::make_shared<EstimatingTextMeasurer>();
}

ChartLayout ComputeLayout(const Chart& chart) {
  return ComputeLayout(chart, DefaultTextMeasurer());
}

ChartLayout ComputeLayout(const Chart& chart, const TextMeasurer& measurer) {
  return ComputeLayout(chart, chart.Width(), chart.Height(), measurer);
}

ChartLayout ComputeLayout(const Chart& chart, int width, int height, const TextMeasurer& measurer) {
  ChartLayout layout;
  layout.chart = {0, 0, std::max(width, 0), std::max(height, 0)};
  const Margins& mg = chart.GetMargins();
  const int border = chart.BevelWidth() + (chart.FrameVisible() ? 1 : 0);
  Rect inner = layout.chart;
  const int ml = width * mg.left / 100 + border, mr = width * mg.right / 100 + border;
  const int mt = height * mg.top / 100 + border, mb = height * mg.bottom / 100 + border;
  inner = {ml, mt, std::max(width - ml - mr, 0), std::max(height - mt - mb, 0)};

  LayoutTitle(chart, inner, layout, measurer);
  LayoutLegend(chart, inner, layout, measurer);
  ComputeRanges(chart);

  for (const Axis* axis : chart.Axes()) {
    AxisLayout al;
    al.axis = axis;
    layout.axes.push_back(std::move(al));
  }
  // Labels decide the room the axes take, and the room decides the labels: settle twice.
  layout.plot = inner;
  for (int pass = 0; pass < 3; ++pass) {
    LayoutAxes(chart, layout, measurer);
    const Sides room = AxisRoom(chart, layout.axes, measurer);
    const Rect plot{inner.x + room.left, inner.y + room.top,
                    std::max(inner.w - room.left - room.right, 0),
                    std::max(inner.h - room.top - room.bottom, 0)};
    if (plot == layout.plot && pass > 0) break;
    layout.plot = plot;
  }
  if (chart.View().enabled) {
    // Room above and to the right for the back of the box, as a turned view shows it.
    const int depth = std::max(0, layout.plot.w * chart.View().depthPercent / 100);
    const int room = std::min({depth / 2, layout.plot.w / 3, layout.plot.h / 3});
    layout.plot.w -= room;
    layout.plot.y += room;
    layout.plot.h -= room;
  }
  LayoutAxes(chart, layout, measurer);
  layout.projection = Projection(layout.plot, layout.depthPixels, chart.View());
  return layout;
}

}  // namespace chart
