/*
 * Rewrites the numbers the charts put on their axes and chooses where the next label goes.
 * BindTimeAxisLabels hooks both handlers into the force chart and the spectrogram. Each handler
 * first checks which axis sent the event and does nothing for any other axis. The spectrum values
 * are read from the shared context at each call.
 */
#include "app/plots/time_axis_labels.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/text/format.h"

namespace wb {
namespace {

// Label texts of the time and frequency axes.
constexpr std::string_view kMinutesFormat = "0.###";
constexpr std::string_view kHertzFormat = "0.## Гц";

struct StepRow {
  double below;  // span bound (exclusive)
  int digits;    // RoundTo power of ten
  double step;
};

// The rows are sorted by span; the first row whose bound exceeds the span is used.
constexpr std::array<StepRow, 20> kSteps = {{
    {0.03, -3, 0.003}, {0.06, -3, 0.006}, {0.12, -3, 0.012}, {0.3, -2, 0.03},  {0.6, -2, 0.06},
    {1.2, -2, 0.12},   {3, -1, 0.3},      {6, -1, 0.6},      {12, -1, 1.2},    {30, 0, 3},
    {60, 0, 6},        {120, 0, 12},      {300, 1, 30},      {600, 1, 60},     {1200, 1, 120},
    {3000, 2, 300},    {6000, 2, 600},    {12000, 2, 1200},  {30000, 3, 3000}, {60000, 3, 6000},
}};
constexpr StepRow kLargest{0, 3, 12000};

// A multiple of 10^digits, ties to the even multiple.
double RoundTo(double value, int digits) {
  // Example: RoundTo(1250, 2) rounds 12.5 to 12, giving 1200.
  const double factor = std::pow(10.0, digits);
  return std::nearbyint(value / factor) * factor;
}

}  // namespace

void GetTimeAxisLabel(const TimeAxisContext& context, const chart::Axis& sender,
                      const chart::Series* /*series*/, int /*valueIndex*/, std::string& labelText) {
  const bool freqLeft = context.freqChart && &sender == &context.freqChart->LeftAxis();
  const bool freqBottom = context.freqChart && &sender == &context.freqChart->BottomAxis();
  const bool forceBottom = context.forceChart && &sender == &context.forceChart->BottomAxis();
  if (!freqLeft && !freqBottom && !forceBottom) return;
  // Returns before the division by points per decade can happen.
  if (freqLeft && context.spectrumPointsPerDecade < 1) return;
  const std::optional<double> v = text::StrToFloat(labelText);
  if (!v) return;  // not a number the chart wrote: leave it
  if (freqLeft) {
    // Band index to hertz: a base of 0, 10 points per decade and a label of 20 give 10^2 = 100 Hz.
    const double hertz = std::pow(10.0, (*v + context.spectrumBandBase) /
                                            static_cast<double>(context.spectrumPointsPerDecade));
    labelText = text::FormatFloat(kHertzFormat, hertz);
  } else if (forceBottom) {
    labelText = text::FormatFloat(kMinutesFormat, *v / 60.0);
  } else {
    // Window number to minutes: window 120 with a shift of 0.5 s is 1 minute.
    labelText = text::FormatFloat(kMinutesFormat, *v / 60.0 * context.spectrumWindowShift);
  }
}

void GetTimeNextAxisLabel(const TimeAxisContext& context, const chart::Axis& sender,
                          int /*labelIndex*/, double& labelValue, bool& stop) {
  const bool ours = (context.freqChart && &sender == &context.freqChart->BottomAxis()) ||
                    (context.forceChart && &sender == &context.forceChart->BottomAxis());
  if (!ours) return;
  const double span = sender.Maximum() - sender.Minimum();
  // Spans of 60000 and more use the largest step.
  StepRow row = kLargest;
  for (const StepRow& r : kSteps) {
    if (span < r.below) {
      row = r;
      break;
    }
  }
  // Example: a span of 45 picks {60, 0, 6}. A previous label of 13.7 rounds to 14, so the next
  // label is 20.
  labelValue = RoundTo(labelValue, row.digits) + row.step;
  stop = false;
}

void BindTimeAxisLabels(chart::Chart& forceChart, chart::Chart& freqChart,
                        const TimeAxisContext& context) {
  for (chart::Chart* c : {&forceChart, &freqChart}) {
    c->OnGetAxisLabel = [&context](const chart::Axis& a, const chart::Series* s, int i,
                                   std::string& t) { GetTimeAxisLabel(context, a, s, i, t); };
    c->OnGetNextAxisLabel = [&context](const chart::Axis& a, int i, double& v, bool& stop) {
      GetTimeNextAxisLabel(context, a, i, v, stop);
    };
  }
}

}  // namespace wb
