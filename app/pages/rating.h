#pragma once
// The rating chart that compares the strategies of a pocket by productivity and accuracy,
// and the titles of the force chart and the spectrogram.

#include <string>

#include "platform/chart/axis.h"
#include "platform/chart/chart.h"
#include "platform/vcl/vcl.h"

namespace wb {

struct ChartPagesControls;
struct TOperationData;

// Negative, so that the value format prints "Нет данных"; not 0, which prints as "0".
inline constexpr double kNoRating = -1e-6;

// Pocket volume per second of machining, cm³/s; kNoRating before the emulation.
double MethodProductivity(const TOperationData* operation);
// 0.5 − log10(largest deflection in mm), at least 0; 10 for no deflection at all; kNoRating
// before the deflection stage.
double MethodAccuracyIndex(const TOperationData* operation);

// Fills RatingChart for a tree node: the bars of every strategy of a pocket in two bands, or
// one strategy's two values with their numbers.
void ShowRating(ChartPagesControls& charts, const vcl::TreeNode* node);

// Opens the gap between the pocket's two bands wide enough for the strategy names under the
// upper band at this chart size (a small chart needs more than the usual 6 % of its plot); a
// chart too short for that keeps the names under the lower band only. Nothing for a strategy's
// rating or an empty chart. Run on every resize of the chart.
void FitRatingBands(ChartPagesControls& charts, int width, int height);

// The legend-text and axis-label events of RatingChart.
void RatingChartGetLegendText(std::string& text);
void RatingChartGetAxisLabel(const chart::Axis& axis, const chart::Series* series, int valueIndex,
                             std::string& text);

void UpdateFreqChartTitle(ChartPagesControls& charts, const TOperationData& operation);
void UpdateForceChartTitle(ChartPagesControls& charts, const TOperationData& operation);

}  // namespace wb
