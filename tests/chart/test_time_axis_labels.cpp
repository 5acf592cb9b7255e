// Labels of the force chart's and the spectrogram's axes.

#include <gtest/gtest.h>

#include "app/plots/time_axis_labels.h"
#include "platform/chart/layout.h"
#include "platform/chart/xy_series.h"
#include "platform/text/ui_locale.h"

namespace wb {
namespace {

// The fixture's context ties the force chart and the frequency chart to the label callbacks;
// `other` is an unrelated chart whose axes must be left alone.
class TimeAxisLabels : public ::testing::Test {
 protected:
  // The comma separator makes numbers format as "1,5", the form every expected text uses.
  TimeAxisLabels() : comma(',') { context = {&force, &freq, -20, 10, 1.0}; }

  // GetTimeAxisLabel rewrites `text` in place; a null series and index -1 are passed, since the
  // label depends only on the axis.
  std::string Label(const chart::Axis& axis, std::string text) {
    GetTimeAxisLabel(context, axis, nullptr, -1, text);
    return text;
  }
  // `stop` starts true so the check shows the call clears it for an axis it handles; `previous` is
  // updated by the call and returned as the next label value.
  double Next(chart::Axis& axis, double span, double previous) {
    axis.SetMinMax(0, span);
    bool stop = true;
    GetTimeNextAxisLabel(context, axis, 0, previous, stop);
    EXPECT_FALSE(stop);
    return previous;
  }

  text::ScopedDecimalSeparator comma;
  chart::Chart force, freq, other;
  TimeAxisContext context;
};

// The force chart's bottom axis turns seconds into minutes: 90 gives 1,5 and 12,5 gives 0,208.
// Frequency bands 20 and 25 give 1 and 3,16 Гц, a ratio of about √10 for five bands.
TEST_F(TimeAxisLabels, LabelsBySender) {
  EXPECT_EQ(Label(freq.LeftAxis(), "00000025"), "3,16 Гц");
  EXPECT_EQ(Label(freq.LeftAxis(), "20"), "1 Гц");
  EXPECT_EQ(Label(force.BottomAxis(), "90"), "1,5");
  EXPECT_EQ(Label(force.BottomAxis(), "12,5"), "0,208");
  context.spectrumWindowShift = 2.0;
  // With a window shift of 2, band 45 on the frequency chart's bottom axis gives 45 × 2 / 60 =
  // 1,5.
  EXPECT_EQ(Label(freq.BottomAxis(), "45"), "1,5");
  // Other axes and texts that are not numbers stay.
  EXPECT_EQ(Label(force.LeftAxis(), "90"), "90");
  EXPECT_EQ(Label(other.BottomAxis(), "90"), "90");
  // "1 000" has a space, does not parse as a number, and stays as it is.
  EXPECT_EQ(Label(force.BottomAxis(), "1 000"), "1 000");
  // No spectrum loaded: raw band numbers.
  context.spectrumPointsPerDecade = 0;
  EXPECT_EQ(Label(freq.LeftAxis(), "25"), "25");
}

// Each case gives the axis span and the previous label value, with the next value expected; spans
// run from 0.02 to 1e9.
TEST_F(TimeAxisLabels, NextLabelTable) {
  struct Case {
    double span, previous, next;
  };
  const Case cases[] = {
      {100, 12.5, 24},       {100, 13.5, 26},   {120, 0, 30},        {70000, 2500, 14000},
      {0.02, 0.0104, 0.013}, {0.5, 0.12, 0.18}, {2.9, 0.25, 0.5},    {59.9, 6, 12},
      {1000, 125, 240},      {5000, 250, 800},  {29999, 1500, 5000}, {1e9, 0, 12000},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Next(force.BottomAxis(), c.span, c.previous), c.next, 1e-9)
        << c.span << " " << c.previous;
  }
  // The frequency chart's bottom axis steps like the force chart's.
  EXPECT_NEAR(Next(freq.BottomAxis(), 100, 12.5), 24, 1e-12);
  // Other axes: nothing changes.
  double v = 3;
  bool stop = true;
  GetTimeNextAxisLabel(context, force.LeftAxis(), 0, v, stop);
  EXPECT_TRUE(stop);
  EXPECT_EQ(v, 3);
}

// A 100 s series with labels every 12 s: 12 s is 0,2 min, so eight labels run from 0,2 to 1,6, and
// none is placed at 0.
TEST_F(TimeAxisLabels, ForceChartTimeAxisShowsMinutesEveryTwelveSeconds) {
  BindTimeAxisLabels(force, freq, context);
  auto& s = force.AddNewSeries<chart::FastLineSeries>("ForceSeries");
  s.Add(0, 1);
  s.Add(100, 2);
  force.BottomAxis().SetLabelFormat("###0.###");
  const chart::ChartLayout layout =
      chart::ComputeLayout(force, 600, 300, chart::EstimatingTextMeasurer());
  const auto& labels = layout.Find(force.BottomAxis())->labels;
  const char* want[] = {"0,2", "0,4", "0,6", "0,8", "1", "1,2", "1,4", "1,6"};
  ASSERT_EQ(labels.size(), std::size(want));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, want[i]);
    EXPECT_DOUBLE_EQ(labels[i].value, 12.0 * (i + 1));
  }
}

}  // namespace
}  // namespace wb
