#include "platform/chart/layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/chart/axis_labels.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/legend_layout.h"
#include "platform/text/format.h"

namespace chart {
namespace {

constexpr int kGap = 4;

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

// Pixels the value marks of the bars on a vertical axis take beyond a bar's end.
int BarMarkRoom(const Chart& chart, const Axis& axis, const TextMeasurer& m) {
  int room = 0;
  for (const Series* s : chart.SeriesList()) {
    if (!s->Active() || s->Kind() != SeriesKind::Bar || &VerticalAxisOf(chart, *s) != &axis) {
      continue;
    }
    const BarMarks& marks = static_cast<const BarSeries*>(s)->Marks();
    // The mark's box: a line of its font, a pixel of padding and its frame each way.
    if (marks.visible) room = std::max(room, marks.arrowLength + m.LineHeight(marks.font) + 3);
  }
  return room;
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

// Where the axis line lies across the plot, `offset` pixels outside its edge.
double PositionOf(const Axis& axis, AxisSide side, const Rect& plot, int offset) {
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
      break;
  }
  if (AtPlotEdge(axis)) {
    switch (side) {
      case AxisSide::Left:
        return plot.x - offset;
      case AxisSide::Right:
        return plot.Right() + offset;
      case AxisSide::Top:
        return plot.y - offset;
      case AxisSide::Bottom:
        return plot.Bottom() + offset;
    }
  }
  return axis.Horizontal() ? plot.Bottom() - plot.h * axis.PositionPercent() / 100.0
                           : plot.x + plot.w * axis.PositionPercent() / 100.0;
}

int TitleExtent(const Axis& axis, const TextMeasurer& m) {
  const AxisTitle& t = axis.Title();
  if (!t.visible || t.caption.empty()) return 0;
  return m.LineHeight(t.font) + kGap;
}

int LabelExtent(const Axis& axis, const std::vector<AxisLabel>& labels, int rows,
                const TextMeasurer& m) {
  if (labels.empty()) return 0;
  if (axis.Horizontal()) return rows * m.LineHeight(axis.LabelFont());
  int w = 0;
  for (const auto& l : labels) w = std::max(w, m.TextWidth(axis.LabelFont(), l.text));
  return w;
}

// The screen box of a label `tw` wide on an axis whose label lines are `th` high.
AxisLabelBox LabelBox(const ChartLayout& layout, const AxisLayout& al, const AxisLabel& label,
                      double tw, double th) {
  const double gap = al.LabelGap();
  const BoxPoint b = layout.AlongAxis(al, label.pixel);
  const PointF at = layout.projection.Project(b.x, b.y, b.z);
  switch (al.side) {
    case AxisSide::Left:
      return {at.x - gap - tw, at.y - th / 2, tw, th};
    case AxisSide::Right:
      return {at.x + gap, at.y - th / 2, tw, th};
    case AxisSide::Top:
      return {at.x - tw / 2, at.y - gap - (label.row + 1) * th, tw, th};
    case AxisSide::Bottom:
      break;
  }
  return {at.x - tw / 2, at.y + gap + label.row * th, tw, th};
}

// Labels of a horizontal axis that would run into each other on one line stand on more
// lines, taken in turn along the axis: the fewest lines (three at most) on which no two
// labels come closer than a few pixels, on the screen (a 3-D view slants the axis). Returns
// the number of lines.
int StaggerLabels(const ChartLayout& layout, const AxisLayout& al, std::vector<AxisLabel>& labels,
                  const TextMeasurer& m) {
  constexpr int kMostRows = 3;
  constexpr double kSpacing = 6;
  if (!al.axis->Horizontal() || al.axis->IsDepth() || labels.size() < 2) return 1;
  const Font& font = al.axis->LabelFont();
  const double th = m.LineHeight(font);
  std::vector<double> widths;
  double widest = 0;
  for (const AxisLabel& label : labels) {
    widths.push_back(m.TextWidth(font, label.text));
    widest = std::max(widest, widths.back());
  }
  // In screen order, so that the lines take the labels in turn as the eye meets them.
  std::vector<std::size_t> order(labels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<AxisLabelBox> boxes(labels.size());
  const auto place = [&] {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      boxes[i] = LabelBox(layout, al, labels[i], widths[i], th);
    }
  };
  place();
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].x + boxes[a].w / 2 < boxes[b].x + boxes[b].w / 2;
  });
  const auto apart = [&] {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const AxisLabelBox& a = boxes[order[i]];
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        const AxisLabelBox& b = boxes[order[j]];
        if (b.x + b.w / 2 - (a.x + a.w / 2) > widest + kSpacing) break;
        const bool across = b.x < a.x + a.w + kSpacing && a.x < b.x + b.w + kSpacing;
        const bool along = b.y < a.y + a.h && a.y < b.y + b.h;
        if (across && along) return false;
      }
    }
    return true;
  };
  int rows = 1;
  while (true) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      labels[order[i]].row = static_cast<int>(i % static_cast<std::size_t>(rows));
    }
    place();
    if (rows == kMostRows || apart()) return rows;
    ++rows;
  }
}

// Pixels an axis takes across itself: line, ticks, labels and title.
int AcrossExtent(const AxisLayout& al, const TextMeasurer& m) {
  return al.LabelGap() + al.labelExtent + TitleExtent(*al.axis, m) + kGap;
}

struct Sides {
  int left = 0, right = 0, top = 0, bottom = 0;

  int& On(AxisSide side) {
    switch (side) {
      case AxisSide::Left:
        return left;
      case AxisSide::Right:
        return right;
      case AxisSide::Top:
        return top;
      case AxisSide::Bottom:
        break;
    }
    return bottom;
  }
};

bool SpansOverlap(const Axis& a, const Axis& b) {
  return std::max(a.StartPosition(), b.StartPosition()) <
         std::min(a.EndPosition(), b.EndPosition());
}

// The layout's work, stage by stage.
class Layouter {
 public:
  Layouter(const Chart& chart, ChartLayout& layout, const TextMeasurer& m)
      : chart_(chart), layout_(layout), m_(m) {}

  void Run(int width, int height);

 private:
  Rect InnerRect(int width, int height) const;
  void PlaceTitle(Rect& inner);
  void SettlePlot(const Rect& inner);
  void FitBoxInto(const Rect& inner);
  void LayOutAxes();
  void ApplyRanges(const AxisLayout& al, const Range& data) const;
  Sides AxisRoom();
  void ChooseGridOwners();

  const Chart& chart_;
  ChartLayout& layout_;
  const TextMeasurer& m_;
  std::vector<Range> data_;  // per axis, in layout order
  std::vector<int> offset_;  // per axis: pixels outside its plot edge
};

void Layouter::Run(int width, int height) {
  layout_.chart = {0, 0, std::max(width, 0), std::max(height, 0)};
  Rect inner = InnerRect(width, height);
  PlaceTitle(inner);
  LegendLayouter(chart_, layout_, m_).Place(inner);
  for (const Axis* axis : chart_.Axes()) {
    AxisLayout al;
    al.axis = axis;
    al.side = SideOf(*axis);
    layout_.axes.push_back(std::move(al));
    data_.push_back(DataRange(chart_, *axis));
  }
  offset_.assign(layout_.axes.size(), 0);
  SettlePlot(inner);
  if (chart_.View().enabled) FitBoxInto(inner);
  LayOutAxes();
  ChooseGridOwners();
}

Rect Layouter::InnerRect(int width, int height) const {
  const Margins& mg = chart_.GetMargins();
  const int border = chart_.BevelWidth() + (chart_.FrameVisible() ? 1 : 0);
  const int ml = width * mg.left / 100 + border, mr = width * mg.right / 100 + border;
  const int mt = height * mg.top / 100 + border, mb = height * mg.bottom / 100 + border;
  return {ml, mt, std::max(width - ml - mr, 0), std::max(height - mt - mb, 0)};
}

// Breaks a line between words wherever it is wider than `width`; a single word wider
// than that stays whole.
std::vector<std::string> WrapLine(const std::string& line, const Font& font, int width,
                                  const TextMeasurer& m) {
  std::vector<std::string> out;
  if (m.TextWidth(font, line) <= width) return {line};
  std::string current;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
    const std::string joined = current.empty() ? word : current + " " + word;
    if (!current.empty() && m.TextWidth(font, joined) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    at = end + 1;
  }
  out.push_back(current);
  return out;
}

void Layouter::PlaceTitle(Rect& inner) {
  const ChartTitle& t = chart_.Title();
  bool any = false;
  for (const auto& line : t.lines) any = any || !line.empty();
  if (!t.visible || !any) return;
  const int lh = m_.LineHeight(t.font);
  int w = 0;
  for (const auto& line : t.lines) {
    for (auto& part : WrapLine(line, t.font, inner.w - 2 * kGap, m_)) {
      w = std::max(w, m_.TextWidth(t.font, part));
      layout_.titleLines.push_back(std::move(part));
    }
  }
  w = std::min(w + 2 * kGap, inner.w);
  const int h = lh * static_cast<int>(layout_.titleLines.size()) + kGap;
  layout_.title = {inner.x + (inner.w - w) / 2, inner.y, w, h};
  inner.y += h + kGap;
  inner.h -= h + kGap;
}

// Labels decide the room the axes take, and the room decides the labels: settle twice.
void Layouter::SettlePlot(const Rect& inner) {
  layout_.plot = inner;
  for (int pass = 0; pass < 3; ++pass) {
    LayOutAxes();
    const Sides room = AxisRoom();
    const Rect plot{inner.x + room.left, inner.y + room.top,
                    std::max(inner.w - room.left - room.right, 0),
                    std::max(inner.h - room.top - room.bottom, 0)};
    if (plot == layout_.plot && pass > 0) break;
    layout_.plot = plot;
  }
}

void Layouter::ApplyRanges(const AxisLayout& al, const Range& data) const {
  const Axis& axis = *al.axis;
  if (!axis.Automatic()) return;
  if (!data.valid) {
    axis.SetComputedRange(0, 0);
    return;
  }
  double lo = data.min, hi = data.max;
  if (lo == hi) {
    lo -= 1;
    hi += 1;
  }
  if (!axis.Horizontal() && !axis.IsDepth()) {
    // Room beyond the highest (and below the lowest) bar for its mark.
    const int room = BarMarkRoom(chart_, axis, m_);
    const int sides = (hi > 0) + (lo < 0);
    const double length =
        layout_.plot.h * std::fabs(axis.EndPosition() - axis.StartPosition()) / 100.0;
    if (room > 0 && sides > 0 && length > 2.0 * sides * room) {
      const double extra = (hi - lo) * room / (length - sides * room);
      if (hi > 0) hi += extra;
      if (lo < 0) lo -= extra;
    }
  }
  axis.SetComputedRange(lo, hi);
}

void Layouter::LayOutAxes() {
  const Rect& plot = layout_.plot;
  layout_.depthPixels =
      chart_.View().enabled ? std::max(0, plot.w * chart_.View().depthPercent / 100) : 0;
  layout_.projection = Projection(plot, layout_.depthPixels, chart_.View());
  for (std::size_t i = 0; i < layout_.axes.size(); ++i) {
    AxisLayout& al = layout_.axes[i];
    const Axis& axis = *al.axis;
    ApplyRanges(al, data_[i]);
    al.scale = ScaleFor(axis, plot, layout_.depthPixels);
    al.position = PositionOf(axis, al.side, plot, offset_[i]);
    al.drawn = axis.Visible() && (!axis.IsDepth() || DepthShown(chart_, axis));
    al.labels.clear();
    if (al.drawn) {
      double length = std::fabs(al.scale.endPixel - al.scale.startPixel);
      if (layout_.projection.Enabled()) {
        // Labels are spaced along the axis as it appears on the screen.
        auto screen = [&](double pixel) {
          const BoxPoint b = layout_.AlongAxis(al, pixel);
          return layout_.projection.Project(b.x, b.y, b.z);
        };
        const PointF a = screen(al.scale.startPixel), b = screen(al.scale.endPixel);
        length = std::hypot(b.x - a.x, b.y - a.y);
      }
      al.labels = MakeAxisLabels(chart_, axis, al.scale, length, m_);
    }
    al.labelRows = StaggerLabels(layout_, al, al.labels, m_);
    al.labelExtent = LabelExtent(axis, al.labels, al.labelRows, m_);
  }
}

// Custom axes at an edge stand outside the earlier custom axes of that edge whose spans
// they share; the standard axes of an edge share its room with them.
Sides Layouter::AxisRoom() {
  Sides room;
  std::vector<int> extent(layout_.axes.size(), 0);
  for (std::size_t i = 0; i < layout_.axes.size(); ++i) {
    const AxisLayout& al = layout_.axes[i];
    offset_[i] = 0;
    if (!al.drawn) continue;
    const Axis& axis = *al.axis;
    if (axis.IsCustom() && !AtPlotEdge(axis)) continue;
    extent[i] = AcrossExtent(al, m_);
    if (axis.IsCustom()) {
      for (std::size_t j = 0; j < i; ++j) {
        const AxisLayout& other = layout_.axes[j];
        if (other.drawn && other.axis->IsCustom() && other.side == al.side &&
            AtPlotEdge(*other.axis) && SpansOverlap(axis, *other.axis)) {
          offset_[i] = std::max(offset_[i], offset_[j] + extent[j]);
        }
      }
    }
    int& side = room.On(al.side);
    side = std::max(side, offset_[i] + extent[i]);
  }
  // Half a label of a vertical axis sticks out past its ends.
  for (const AxisLayout& al : layout_.axes) {
    if (!al.drawn || al.axis->Horizontal() || al.axis->IsDepth() || al.labels.empty()) continue;
    const int half = m_.LineHeight(al.axis->LabelFont()) / 2 + 1;
    room.top = std::max(room.top, half);
    room.bottom = std::max(room.bottom, half);
  }
  return room;
}

void Layouter::ChooseGridOwners() {
  bool owned[2] = {false, false};  // horizontal, vertical
  for (AxisLayout& al : layout_.axes) {
    al.drawsGrid = al.drawn && al.axis->GridPen().visible;
    if (!al.drawsGrid || al.axis->IsDepth()) continue;
    bool& taken = owned[al.axis->Horizontal() ? 0 : 1];
    if (taken && !chart_.GridOfEveryAxis()) al.drawsGrid = false;
    taken = true;
  }
}

// One thing the 3-D view must show, on one screen coordinate: a box point at `at` pixels
// from the view's centre (at the current size of the box), and the fixed pixels its text
// takes from `lo` to `hi` around it.
struct FitSpan {
  double at, lo, hi;
};

// The largest scale of the box at which every span fits `room` pixels.
double LargestScale(const std::vector<FitSpan>& spans, double room) {
  double k = 1e6;
  for (const FitSpan& a : spans) {
    for (const FitSpan& b : spans) {
      if (b.at > a.at) k = std::min(k, (room - b.hi + a.lo) / (b.at - a.at));
    }
  }
  return k;
}

// The view's centre that puts the spans, at scale k, in the middle of [from, to].
double CentreAt(const std::vector<FitSpan>& spans, double k, double from, double to) {
  double low = -1e300, high = 1e300;
  for (const FitSpan& s : spans) {
    low = std::max(low, from - k * s.at - s.lo);
    high = std::min(high, to - k * s.at - s.hi);
  }
  return (low + high) / 2;
}

// Scales and moves the box so that, seen in the view, its eight corners, the axis labels
// and the axis titles fit the room beside the title and the legend; the zoom then scales
// the fitted box about the same centre.
void Layouter::FitBoxInto(const Rect& inner) {
  const double zoom = std::max(chart_.View().zoom, 1) / 100.0;
  for (int pass = 0; pass < 4; ++pass) {
    LayOutAxes();
    const Rect& plot = layout_.plot;
    const double cx = plot.x + plot.w / 2.0, cy = plot.y + plot.h / 2.0;
    // The user's offsets move the fitted picture; the fit does not see them.
    View3D still = chart_.View();
    still.horizOffset = still.vertOffset = 0;
    const Projection projection(plot, layout_.depthPixels, still);
    std::vector<FitSpan> xs, ys;
    auto add = [&](const BoxPoint& b, double left, double right, double top, double bottom) {
      const PointF p = projection.Project(b.x, b.y, b.z);
      xs.push_back({p.x - cx, left, right});
      ys.push_back({p.y - cy, top, bottom});
    };
    const double d = layout_.depthPixels;
    for (double x : {double(plot.x), double(plot.Right())}) {
      for (double y : {double(plot.y), double(plot.Bottom())}) {
        for (double z : {0.0, d}) add({x, y, z}, 0, 0, 0, 0);
      }
    }
    for (const AxisLayout& al : layout_.axes) {
      if (!al.drawn) continue;
      const Axis& axis = *al.axis;
      const double gap = al.LabelGap();
      const double th = m_.LineHeight(axis.LabelFont());
      for (const AxisLabel& label : al.labels) {
        const double tw = m_.TextWidth(axis.LabelFont(), label.text);
        const BoxPoint at = layout_.AlongAxis(al, label.pixel);
        switch (al.side) {
          case AxisSide::Left:
            add(at, -gap - tw, -gap, -th / 2, th / 2);
            break;
          case AxisSide::Right:
            add(at, gap, gap + tw, -th / 2, th / 2);
            break;
          case AxisSide::Top:
            add(at, -tw / 2, tw / 2, -gap - (label.row + 1) * th, -gap - label.row * th);
            break;
          case AxisSide::Bottom:
            add(at, -tw / 2, tw / 2, gap + label.row * th, gap + (label.row + 1) * th);
            break;
        }
      }
      const AxisTitle& title = axis.Title();
      if (!title.visible || title.caption.empty()) continue;
      const BoxPoint a = layout_.AlongAxis(al, al.scale.startPixel);
      const BoxPoint b = layout_.AlongAxis(al, al.scale.endPixel);
      const PointF pa = projection.Project(a.x, a.y, a.z);
      const PointF pb = projection.Project(b.x, b.y, b.z);
      const double mx = (pa.x + pb.x) / 2 - cx, my = (pa.y + pb.y) / 2 - cy;
      const double tg = al.TitleGap(), tth = m_.LineHeight(title.font);
      const double ttw = m_.TextWidth(title.font, title.caption);
      switch (al.side) {
        case AxisSide::Left:
          xs.push_back({mx, -tg - tth, -tg});
          ys.push_back({my, -ttw / 2, ttw / 2});
          break;
        case AxisSide::Right:
          xs.push_back({mx, tg, tg + tth});
          ys.push_back({my, -ttw / 2, ttw / 2});
          break;
        case AxisSide::Top:
          xs.push_back({mx, -ttw / 2, ttw / 2});
          ys.push_back({my, -tg - tth, -tg});
          break;
        case AxisSide::Bottom:
          xs.push_back({mx, -ttw / 2, ttw / 2});
          ys.push_back({my, tg, tg + tth});
          break;
      }
    }
    // A pixel to spare on each side for the rounding of the box to whole pixels.
    const double from_x = inner.x + 1, to_x = inner.Right() - 1;
    const double from_y = inner.y + 1, to_y = inner.Bottom() - 1;
    double k = std::min(LargestScale(xs, to_x - from_x), LargestScale(ys, to_y - from_y));
    k = std::max(k, 1e-3) * zoom;
    const double ncx = CentreAt(xs, k, from_x, to_x), ncy = CentreAt(ys, k, from_y, to_y);
    const int w = std::max(1, static_cast<int>(std::lround(plot.w * k)));
    const int h = std::max(1, static_cast<int>(std::lround(plot.h * k)));
    const Rect next{static_cast<int>(std::lround(ncx - w / 2.0)),
                    static_cast<int>(std::lround(ncy - h / 2.0)), w, h};
    if (next == layout_.plot) break;
    layout_.plot = next;
  }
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
  offX_ = view.horizOffset;
  offY_ = view.vertOffset;
}

PointF Projection::Project(double sx, double sy, double sz) const {
  if (!enabled_) return {sx, sy};
  const double x = sx - cx_, y = sy - cy_, z = sz - cz_;
  const double X = m_[0][0] * x + m_[0][1] * y + m_[0][2] * z;
  const double Y = m_[1][0] * x + m_[1][1] * y + m_[1][2] * z;
  double s = 1;
  if (focal_ > 0) {
    const double Z = m_[2][0] * x + m_[2][1] * y + m_[2][2] * z - front_;
    s *= focal_ / std::max(focal_ + Z, focal_ * 0.05);
  }
  return {cx_ + X * s + offX_, cy_ + Y * s + offY_};
}

AxisSide SideOf(const Axis& axis) {
  switch (axis.Kind()) {
    case AxisKind::Left:
      return AxisSide::Left;
    case AxisKind::Right:
    case AxisKind::Depth:
    case AxisKind::DepthTop:
      return AxisSide::Right;
    case AxisKind::Top:
      return AxisSide::Top;
    case AxisKind::Bottom:
      return AxisSide::Bottom;
    case AxisKind::Custom:
      break;
  }
  const bool far = AtPlotEdge(axis) && axis.PositionPercent() >= 100;
  if (axis.Horizontal()) return far ? AxisSide::Top : AxisSide::Bottom;
  return far ? AxisSide::Right : AxisSide::Left;
}

bool AtPlotEdge(const Axis& axis) {
  return !axis.IsCustom() || axis.PositionPercent() <= 0 || axis.PositionPercent() >= 100;
}

int AxisLayout::LabelGap() const {
  const int tick = axis->Ticks().visible ? axis->Ticks().length : 0;
  const int pen = axis->AxisPen().visible ? axis->AxisPen().width : 0;
  return tick + pen + 2;
}

BoxPoint ChartLayout::AlongAxis(const AxisLayout& al, double pixel) const {
  const Axis& axis = *al.axis;
  if (axis.Kind() == AxisKind::Depth) return {double(plot.Right()), double(plot.Bottom()), pixel};
  if (axis.Kind() == AxisKind::DepthTop) return {double(plot.Right()), double(plot.y), pixel};
  if (axis.Horizontal()) return {pixel, al.position, 0};
  return {al.position, pixel, 0};
}

std::vector<AxisLabelBox> AxisLabelBoxes(const ChartLayout& layout, const AxisLayout& al,
                                         const TextMeasurer& m) {
  std::vector<AxisLabelBox> boxes;
  const double th = m.LineHeight(al.axis->LabelFont());
  for (const AxisLabel& label : al.labels) {
    boxes.push_back(LabelBox(layout, al, label, m.TextWidth(al.axis->LabelFont(), label.text), th));
  }
  return boxes;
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
  Layouter(chart, layout, measurer).Run(width, height);
  return layout;
}

}  // namespace chart
