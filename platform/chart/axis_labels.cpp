/*
 * One axis gets its labels from the first source that applies: point labels of a series on a
 * horizontal axis, then values handed out one by one by OnGetNextAxisLabel, then evenly spaced
 * round values. Each label holds its value, its pixel from the scale and its text, which
 * OnGetAxisLabel may rewrite. Style Value skips point labels, and style Text stops after them.
 */
#include "platform/chart/axis_labels.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/bar_series.h"
#include "platform/chart/xy_series.h"
#include "platform/text/format.h"

namespace chart {
namespace {

bool SeriesOnAxis(const Chart& chart, const Series& s, const Axis& axis) {
  return axis.Horizontal() ? &HorizontalAxisOf(chart, s) == &axis
                           : &VerticalAxisOf(chart, s) == &axis;
}

// Point labels of the first active series on a horizontal axis that has any.
bool PointLabels(const Chart& chart, const Axis& axis, const AxisScale& scale,
                 std::vector<AxisLabel>& out) {
  if (!axis.Horizontal()) return false;
  // The scale's ends are ordered first, so a point between them is kept whichever end is larger.
  const double lo = std::min(scale.min, scale.max), hi = std::max(scale.min, scale.max);
  for (const Series* s : chart.SeriesList()) {
    if (!s->Active() || !SeriesOnAxis(chart, *s, axis)) continue;
    auto emit = [&](int i, double x, const std::string& label) {
      if (!(x >= lo && x <= hi) || static_cast<int>(out.size()) >= kMaxAxisLabels) return;
      std::string text = label;
      if (chart.OnGetAxisLabel) chart.OnGetAxisLabel(axis, s, i, text);
      out.push_back({x, scale.ToPixel(x), std::move(text)});
    };
    // A bar series counts only if some bar has a non-empty label. Each label sits at its bar's
    // index.
    if (s->Kind() == SeriesKind::Bar) {
      const auto& bars = static_cast<const BarSeries&>(*s);
      bool any = false;
      for (std::size_t i = 0; i < bars.Count() && !any; ++i) any = !bars.Label(i).empty();
      if (!any) continue;
      for (std::size_t i = 0; i < bars.Count(); ++i) {
        emit(static_cast<int>(i), static_cast<double>(i), bars.Label(i));
      }
      // The first qualifying series ends the search even if none of its points fell in range. The
      // caller then shows no labels at all.
      return true;
    }
    if (s->Kind() == SeriesKind::Line || s->Kind() == SeriesKind::FastLine ||
        s->Kind() == SeriesKind::Point) {
      const auto& xy = static_cast<const XYSeries&>(*s);
      if (!xy.HasLabels()) continue;
      for (std::size_t i = 0; i < xy.Count(); ++i) emit(static_cast<int>(i), xy.X(i), xy.Label(i));
      return true;
    }
  }
  return false;
}

}  // namespace

std::string FormatAxisValue(const Axis& axis, double value) {
  return text::FormatFloat(axis.LabelFormat(), value);
}

double RoundLabelStep(double span, double length, double labelSize) {
  // A zero, negative, NaN or infinite span falls back to a step of 1.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  // Example: a span of 100 on 400 pixels with 60-pixel labels gives raw 15 and mag 10. The first
  // multiple not below 15 is 2×10 = 20.
  const double raw = span * std::max(labelSize, 1.0) / std::max(length, 1.0);
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * mag >= raw * (1 - 1e-12)) return m * mag;
  }
  return 10 * mag;
}

std::vector<AxisLabel> MakeAxisLabels(const Chart& chart, const Axis& axis, const AxisScale& scale,
                                      double length, const TextMeasurer& measurer) {
  std::vector<AxisLabel> out;
  if (!axis.LabelsVisible() || axis.LabelStyle() == AxisLabelStyle::None) return out;
  if (axis.LabelStyle() != AxisLabelStyle::Value && PointLabels(chart, axis, scale, out)) {
    return out;
  }
  if (axis.LabelStyle() == AxisLabelStyle::Text) return out;

  const double min = scale.min, max = scale.max;
  if (!std::isfinite(max - min) || max < min) return out;  // also a span too wide for a double
  // A value a billionth of the span past either end still counts as inside.
  const double tiny = (max - min) * 1e-9;
  auto add = [&](double v) {
    std::string text = FormatAxisValue(axis, v);
    if (chart.OnGetAxisLabel) chart.OnGetAxisLabel(axis, nullptr, -1, text);
    out.push_back({v, scale.ToPixel(v), std::move(text)});
  };

  if (chart.OnGetNextAxisLabel) {
    double value = min;
    for (int index = 0; index < kMaxAxisLabels; ++index) {
      bool stop = true;
      double next = value;
      chart.OnGetNextAxisLabel(axis, index, next, stop);
      // Declining later keeps the labels given so far.
      if (stop) {
        if (index > 0) return out;
        break;  // declined at once: automatic labels
      }
      // A label that does not advance would repeat for ever.
      if (!std::isfinite(next) || !(next > value) || next > max + tiny) return out;
      if (next >= min - tiny) add(next);
      value = next;
    }
    // If the event gave only values below min, automatic labels are used instead.
    if (!out.empty()) return out;
  }

  if (max == min) {
    add(min);
    return out;
  }
  const Font& font = axis.LabelFont();
  double labelSize;
  if (axis.Horizontal()) {
    const int wide = std::max(measurer.TextWidth(font, FormatAxisValue(axis, min)),
                              measurer.TextWidth(font, FormatAxisValue(axis, max)));
    // A horizontal label needs the wider of the two end texts plus 10 pixels. A vertical label
    // needs one line plus 4.
    labelSize = wide + 10;
  } else {
    labelSize = measurer.LineHeight(font) + 4;
  }
  double step = RoundLabelStep(max - min, length, labelSize);
  if (axis.Increment() > step) step = axis.Increment();
  // first is the lowest multiple of step at or above min. For example, min 3 and step 2 give first
  // 2, so the labels start at 4.
  const double first = std::ceil(min / step - 1e-9);
  for (int k = 0; k < kMaxAxisLabels; ++k) {
    double v = (first + k) * step;
    if (v > max + tiny) break;
    // A rounding residue near 0 becomes exactly 0, so it formats as 0.
    if (std::fabs(v) < step * 1e-9) v = 0;
    add(v);
  }
  return out;
}

}  // namespace chart
