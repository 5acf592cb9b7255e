#pragma once
// Gives a chart's bottom, left and depth axes one common scale, so that geometry is drawn
// without distortion (the arithmetic is FitEqualScale of the shared services).

#include "platform/chart/chart.h"

namespace wb {

// flat: the 2-D network chart, whose vertical extent is that of its grid cells; else a
// 3-D chart with a margin of 6 pixels. The plot size is that of the chart's layout at its
// own size. Without extent the axes stay automatic.
void FitChartAxesEqualScale(chart::Chart& chart, bool flat);

}  // namespace wb
