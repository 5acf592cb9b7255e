#pragma once
// Axis labels of the two charts that show time: the force chart (time in s shown in
// minutes) and the spectrogram (window numbers shown in minutes, band indexes in hertz),
// with round label steps chosen by the span of the time axis.

#include <cstdint>
#include <string>

#include "platform/chart/chart.h"

namespace wb {

// What the label handlers read of the window: the two charts and the spectrum on show.
struct TimeAxisContext {
  const chart::Chart* forceChart = nullptr;
  const chart::Chart* freqChart = nullptr;
  std::int32_t spectrumBandBase = 0;
  std::int32_t spectrumPointsPerDecade = 0;
  double spectrumWindowShift = 1.0;  // s
};

// Axis-label handler: replaces the text the chart formatted, by sender.
void GetTimeAxisLabel(const TimeAxisContext& context, const chart::Axis& sender,
                      const chart::Series* series, int valueIndex, std::string& labelText);

// Next-label handler of the two bottom axes: the previous label rounded to the row's
// power of ten, plus the row's step.
void GetTimeNextAxisLabel(const TimeAxisContext& context, const chart::Axis& sender, int labelIndex,
                          double& labelValue, bool& stop);

// Wires both handlers to the force chart and the spectrogram; `context` is read at each
// call, so it must outlive the charts' use of it.
void BindTimeAxisLabels(chart::Chart& forceChart, chart::Chart& freqChart,
                        const TimeAxisContext& context);

}  // namespace wb
