#pragma once
// The two colour schemes of the workbench's charts: dark (black background, yellow axes,
// labels and titles) for the screen, black on white with grey series for printing. A
// chart's tag holds its scheme (0 dark, 1 black and white); each series' tag holds its
// own colour (0xBBGGRR), from which the dark scheme restores it.

#include "platform/chart/chart.h"

namespace wb {

inline constexpr std::int64_t kDarkScheme = 0;
inline constexpr std::int64_t kBlackWhiteScheme = 1;

void SetDarkChartStyle(chart::Chart& chart);
void SetChartBlackWhite(chart::Chart& chart, bool blackWhite);

// The colour memory: stores the series' own colour (its outline colour when it has no
// fill) in its tag.
void RememberSeriesColor(chart::Series& series);

// The grey a series takes in black and white, from its current colour: red → dark grey,
// green → silver, blue and white → grey, anything else → black.
chart::Color BlackWhiteGrey(chart::Color current);

}  // namespace wb
