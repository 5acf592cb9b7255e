#pragma once
// What the chart editor shows and changes of a chart: the titles of the chart and its axes,
// the axes' ranges (automatic or fixed), each series' visibility and colour, the legend and
// the 3-D view. Read from a chart, edited as plain values, written back in one step.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/axis.h"
#include "platform/chart/chart.h"

namespace chart {

struct AxisProperties {
  AxisKind kind = AxisKind::Left;  // left, bottom or depth
  std::string name;                // what the editor calls the axis
  std::string title;
  bool titleVisible = false;
  bool automatic = true;
  double minimum = 0, maximum = 0;  // the range in use, kept when made fixed
};

struct SeriesProperties {
  std::uint64_t serial = 0;  // the series these values belong to (Series::Serial)
  std::string text;          // what the user reads for it (Chart::SeriesText)
  bool active = true;
  // Colour grids take their colours from their palette: no colour of their own to edit.
  bool colorEditable = true;
  Color color;  // the colour the legend shows: the fill's, or the outline's
};

struct ChartProperties {
  std::string title;  // lines joined by "\n"
  bool titleVisible = false;
  std::vector<AxisProperties> axes;
  std::vector<SeriesProperties> series;
  bool legendVisible = false;
  bool view3D = false;
};

ChartProperties ReadChartProperties(const Chart& chart);

// The error text of values that cannot be written (empty when they can): a fixed range
// must be finite with its minimum below its maximum.
std::string CheckChartProperties(const ChartProperties& properties);

// Writes what differs from the chart into it, when CheckChartProperties allows; otherwise
// nothing changes and its error text comes back (empty when written). Series that have left
// the chart meanwhile are passed over.
std::string ApplyChartProperties(Chart& chart, const ChartProperties& properties);

}  // namespace chart
