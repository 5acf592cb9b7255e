#pragma once
// The data of a chart's series as text, for the export dialog: one block per series (its
// legend text, then one line per point with tab-separated values, "." as the decimal
// point).

#include <string>

#include "platform/chart/chart.h"

namespace chart {

std::string ExportSeriesData(const Chart& chart);

}  // namespace chart
