#pragma once
// Labels of one axis for a layout: point labels of a series drawn on the axis, labels
// from the next-label event, or automatic round steps. Internal to the layout.

#include <vector>

#include "platform/chart/layout.h"

namespace chart {

// The most labels one axis gets, whatever its events answer.
inline constexpr int kMaxAxisLabels = 1000;

// `length` is the axis' pixel length. Runs the label events.
std::vector<AxisLabel> MakeAxisLabels(const Chart& chart, const Axis& axis, const AxisScale& scale,
                                      double length, const TextMeasurer& measurer);

// The round step (1, 2 or 5 times a power of ten) that leaves `labelSize` pixels per
// label on an axis of `length` pixels showing `span` units.
double RoundLabelStep(double span, double length, double labelSize);

// The text of a value label: the axis' label format with the UI decimal separator.
std::string FormatAxisValue(const Axis& axis, double value);

}  // namespace chart
