/*
 * Builds the export text series by series: the legend text on its own line, then rows chosen by
 * the series kind, then a blank line. Row joins values with tabs, appends an optional label and
 * ends with CR LF. Values go through std::to_chars, which ignores the locale.
 */
#include "platform/chart/data_export.h"

#include <charconv>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"

namespace chart {
namespace {

// With no format given, to_chars writes the shortest text that reads back to the same double.
void Number(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Row(std::string& out, std::initializer_list<double> values,
         const std::string* label = nullptr) {
  bool first = true;
  for (double v : values) {
    if (!first) out += '\t';
    first = false;
    Number(out, v);
  }
  // An empty label adds no trailing tab, so an unlabeled point gives only its values.
  if (label && !label->empty()) {
    out += '\t';
    out += *label;
  }
  // For example, the point (1.5, 2) labeled "a" becomes 1.5, tab, 2, tab, a, then CR LF.
  out += "\r\n";
}

}  // namespace

std::string ExportSeriesData(const Chart& chart) {
  std::string out;
  for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
    const Series* s = &chart.SeriesAt(i);
    out += chart.SeriesText(i);
    out += "\r\n";
    switch (s->Kind()) {
      case SeriesKind::Line:
      case SeriesKind::FastLine:
      case SeriesKind::Point: {
        // Line, fast line and point series share the XY layout: x, y, then the point's label.
        const auto& xy = static_cast<const XYSeries&>(*s);
        for (std::size_t i = 0; i < xy.Count(); ++i) Row(out, {xy.X(i), xy.Y(i)}, &xy.Label(i));
        break;
      }
      case SeriesKind::Vector3D:
        for (const Segment3D& g : static_cast<const Vector3DSeries&>(*s).Segments()) {
          Row(out, {g.x0, g.y0, g.z0, g.x1, g.y1, g.z1});
        }
        break;
      case SeriesKind::Arrow:
        for (const Arrow& a : static_cast<const ArrowSeries&>(*s).Arrows()) {
          Row(out, {a.x0, a.y0, a.x1, a.y1});
        }
        break;
      case SeriesKind::Shape: {
        const auto& sh = static_cast<const ShapeSeries&>(*s);
        // A shape gives two rows: (X0, Y0), then (X1, Y1).
        Row(out, {sh.X0(), sh.Y0()});
        Row(out, {sh.X1(), sh.Y1()});
        break;
      }
      case SeriesKind::Bar: {
        const auto& bars = static_cast<const BarSeries&>(*s);
        for (std::size_t i = 0; i < bars.Count(); ++i) {
          // A bar's row uses its index as x, so bars give x values 0, 1, 2 and so on.
          Row(out, {static_cast<double>(i), bars.Value(i)}, &bars.Label(i));
        }
        break;
      }
      case SeriesKind::ColorGrid: {
        const auto& grid = static_cast<const ColorGridSeries&>(*s);
        // One row per cell, x outer and z inner, written as x, value, z; a 2 by 3 grid gives six
        // rows.
        for (int x = 0; x < grid.NumXValues(); ++x) {
          for (int z = 0; z < grid.NumZValues(); ++z) {
            Row(out, {static_cast<double>(x), grid.Value(x, z), static_cast<double>(z)});
          }
        }
        break;
      }
    }
    // The blank line closes every block, the last one included.
    out += "\r\n";
  }
  return out;
}

}  // namespace chart
