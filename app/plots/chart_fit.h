#pragma once
// Gives a chart's bottom, left and depth axes one common scale, so that geometry is drawn
// without distortion.

#include <optional>

#include "platform/chart/chart.h"

namespace wb {

struct EqualScaleInput {
  double plotWidth = 0;  // pixels of the plot area
  double plotHeight = 0;
  double depthPercent = 0;    // the chart's 3-D depth, percent of the plot width
  bool flat = false;          // a 2-D chart (the network chart)
  double minX = 0, maxX = 0;  // data extents on the bottom, left and depth axes
  double minY = 0, maxY = 0;
  double minZ = 0, maxZ = 0;
};

struct AxisRange {
  double min = 0;
  double max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

struct EqualScaleAxes {
  AxisRange bottom;
  AxisRange left;
  AxisRange depth;
  double unitsPerPixel = 0;
};

// The ranges that give one data unit the same number of pixels on all three axes, the
// data fitting the plot with half the margin (6 pixels in 3-D, none when flat) to spare on
// each side of the tightest axis and centred on the others. nullopt when the data have no
// extent: the axes then stay automatic.
std::optional<EqualScaleAxes> FitEqualScale(const EqualScaleInput& input);

// flat: the 2-D network chart, whose vertical extent is that of its grid cells; else a
// 3-D chart with a margin of 6 pixels. The plot size is that of the chart's layout at its
// own size. Without extent the axes stay automatic.
void FitChartAxesEqualScale(chart::Chart& chart, bool flat);

}  // namespace wb
