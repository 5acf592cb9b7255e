/*
 * Moves the chart editor's values between a Chart and a ChartProperties snapshot.
 * ReadChartProperties copies the title, the left and bottom axes (and depth when a series uses
 * it), each shown series, and the legend and 3-D flags. ApplyChartProperties runs
 * CheckChartProperties first and writes only when it finds no error. Each value is compared
 * through a const view and written only when it differs, because every non-const accessor counts
 * as a change.
 */
#include "platform/chart/chart_properties.h"

#include <cmath>

namespace chart {
namespace {

// The axes the editor offers: left, bottom and depth.
template <class C>
auto& AxisOf(C& chart, AxisKind kind) {
  // Any kind other than Bottom or Depth maps to the left axis; the template serves both the const
  // reader and the mutable writer.
  switch (kind) {
    case AxisKind::Bottom:
      return chart.BottomAxis();
    case AxisKind::Depth:
      return chart.DepthAxis();
    default:
      return chart.LeftAxis();
  }
}

// No trailing newline: {"a", "b"} gives "a\nb", and no lines give an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// The inverse of JoinLines, also dropping one trailing \r per line. An empty text gives no lines,
// not one empty line, so an empty title round-trips unchanged; "a\n" gives {"a", ""}.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? end : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

bool UsesDepth(const Chart& chart) {
  for (const Series* s : chart.SeriesList()) {
    if (s->UsesDepth()) return true;
  }
  return false;
}

}  // namespace

ChartProperties ReadChartProperties(const Chart& chart) {
  ChartProperties p;
  p.title = JoinLines(chart.Title().lines);
  p.titleVisible = chart.Title().visible;
  // The depth axis is offered only when some shown series needs it.
  std::vector<std::pair<AxisKind, const char*>> axes = {{AxisKind::Left, "Левая ось"},
                                                        {AxisKind::Bottom, "Нижняя ось"}};
  if (UsesDepth(chart)) axes.emplace_back(AxisKind::Depth, "Ось глубины");
  for (const auto& [kind, name] : axes) {
    const Axis& axis = AxisOf(chart, kind);
    p.axes.push_back({kind, name, axis.Title().caption, axis.Title().visible, axis.Automatic(),
                      axis.Minimum(), axis.Maximum()});
  }
  for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
    const Series& s = chart.SeriesAt(i);
    SeriesProperties sp;
    sp.serial = s.Serial();
    sp.text = chart.SeriesText(i);
    sp.active = s.Active();
    sp.colorEditable = s.Kind() != SeriesKind::ColorGrid;
    // The colour the legend shows: the fill's when the series has one, otherwise the outline's.
    sp.color = s.HasFill() ? s.SeriesColor() : s.OutlineColor();
    p.series.push_back(std::move(sp));
  }
  p.legendVisible = chart.GetLegend().visible;
  p.view3D = chart.View().enabled;
  return p;
}

std::string CheckChartProperties(const ChartProperties& p) {
  for (const AxisProperties& a : p.axes) {
    if (a.automatic) continue;
    // The negated comparison also rejects NaN and equal bounds, so 5..5 fails. Automatic axes are
    // skipped because their bounds are only kept.
    if (!std::isfinite(a.minimum) || !std::isfinite(a.maximum) || !(a.minimum < a.maximum)) {
      return "Ошибка!\nМинимум оси «" + a.name + "» должен быть меньше ее максимума.";
    }
  }
  return {};
}

std::string ApplyChartProperties(Chart& chart, const ChartProperties& p) {
  if (std::string error = CheckChartProperties(p); !error.empty()) return error;
  // Reads go through this const reference, so only differing values reach the non-const accessors.
  const Chart& shown = chart;
  const std::vector<std::string> lines = SplitLines(p.title);
  if (shown.Title().lines != lines) chart.Title().lines = lines;
  if (shown.Title().visible != p.titleVisible) chart.Title().visible = p.titleVisible;
  for (const AxisProperties& a : p.axes) {
    Axis& axis = AxisOf(chart, a.kind);
    const Axis& read = axis;
    if (read.Title().caption != a.title) axis.Title().caption = a.title;
    if (read.Title().visible != a.titleVisible) axis.Title().visible = a.titleVisible;
    // Turning automatic on leaves the bounds alone. A fixed range is written when the axis was
    // automatic or either bound differs.
    if (a.automatic) {
      if (!read.Automatic()) axis.SetAutomatic(true);
    } else if (read.Automatic() || read.Minimum() != a.minimum || read.Maximum() != a.maximum) {
      axis.SetMinMax(a.minimum, a.maximum);
    }
  }
  for (const SeriesProperties& sp : p.series) {
    for (Series* s : chart.SeriesList()) {
      // Series are matched by serial, not position, so reordering is harmless and series that have
      // left are skipped.
      if (s->Serial() != sp.serial) continue;
      if (s->Active() != sp.active) s->SetActive(sp.active);
      // The live kind is checked too, so a colour grid never gets a colour whatever the snapshot
      // says.
      if (sp.colorEditable && s->Kind() != SeriesKind::ColorGrid) {
        if (s->HasFill()) {
          if (s->SeriesColor() != sp.color) s->SetColor(sp.color);
        } else if (s->OutlineColor() != sp.color) {
          s->SetOutlineColor(sp.color);
        }
      }
      break;
    }
  }
  if (shown.GetLegend().visible != p.legendVisible) chart.GetLegend().visible = p.legendVisible;
  if (shown.View().enabled != p.view3D) chart.View().enabled = p.view3D;
  return {};
}

}  // namespace chart
