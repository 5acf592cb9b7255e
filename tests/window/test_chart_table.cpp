// The charts as the window's creation leaves them: axis titles and their visibility, label
// formats and the labels they give, legends, inverted axes, margins and 3-D views, and the
// network charts whose titles wait hidden for the spiral stage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/window_rig.h"

namespace {

struct AxisRow {
  const char* chart;
  const chart::Axis& axis;
  std::string title;
  bool titleShown;
  std::string labelFormat;  // "" where the table names none
};

class ChartTable : public ::testing::Test {
 protected:
  void SetUp() override { f.FormCreate(f); }
  void TearDown() override { EXPECT_TRUE(rig.ui.Failures().empty()); }
  WindowRig rig{false};
  wb::TForm1& f = rig.form;
};

TEST_F(ChartTable, AxisTitlesAndLabelFormats) {
  const std::string plain;
  const AxisRow rows[] = {
      {"force", f.ForceChart.LeftAxis(), "Сила, Кгс", true, plain},
      {"force", f.ForceChart.BottomAxis(), "Время обработки, мин", true, "###0.###"},
      {"spectrum", f.FreqChart.LeftAxis(), "Спектральная плотность силы резания", true, "00000000"},
      {"spectrum", f.FreqChart.BottomAxis(), "Время обработки, мин", true, "###0.###"},
      {"non-linear", f.NonLinearChart.LeftAxis(),
       "Выходное значение клетки (лежащей на векторе градиента)", false, plain},
      {"non-linear", f.NonLinearChart.BottomAxis(), "Расстояние от линии экстремума, мм", false,
       plain},
      {"perimeter", f.PerimeterChart.LeftAxis(), "Периметр области возбуждения, мм", false, plain},
      {"perimeter", f.PerimeterChart.BottomAxis(), "Радиус возбуждения, мм", false, plain},
  };
  for (const AxisRow& r : rows) {
    SCOPED_TRACE(std::string(r.chart) + ": " + r.title);
    EXPECT_EQ(r.axis.Title().caption, r.title);
    EXPECT_EQ(r.axis.Title().visible, r.titleShown);
    if (!r.labelFormat.empty()) {
      EXPECT_EQ(r.axis.LabelFormat(), r.labelFormat);
    }
  }
}

// The time axes read minutes of the seconds they hold; the spectrum's left axis reads the band
// layout of the shown analysis, and its windows by their shift.
TEST_F(ChartTable, TimeAndFrequencyLabels) {
  struct Label {
    const char* name;
    chart::Chart& chart;
    const chart::Axis& axis;
    std::string value;
    std::string expected;
  };
  EXPECT_EQ(f.SpectrumBandBase, 0);
  EXPECT_EQ(f.SpectrumPointsPerDecade, 0);
  EXPECT_EQ(f.SpectrumWindowShift, 1.0);
  // Before any analysis the band index stays as the chart wrote it.
  std::string untouched = "3";
  f.FreqChart.OnGetAxisLabel(f.FreqChart.LeftAxis(), nullptr, 0, untouched);
  EXPECT_EQ(untouched, "3");

  f.SpectrumBandBase = -32;  // 0.1 Hz
  f.SpectrumPointsPerDecade = 32;
  f.SpectrumWindowShift = 0.5;
  const Label labels[] = {
      {"force time", f.ForceChart, f.ForceChart.BottomAxis(), "90", "1.5"},
      {"spectrum windows", f.FreqChart, f.FreqChart.BottomAxis(), "240", "2"},
      {"spectrum band 0", f.FreqChart, f.FreqChart.LeftAxis(), "0", "0.1 Гц"},
      {"spectrum band 64", f.FreqChart, f.FreqChart.LeftAxis(), "64", "10 Гц"},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.name);
    std::string text = l.value;
    l.chart.OnGetAxisLabel(l.axis, nullptr, 0, text);
    EXPECT_EQ(text, l.expected);
  }
}

TEST_F(ChartTable, TitlesLegendsViewsAndSeries) {
  // The geometry: depth inverted, no plane axes, its title, 3-D.
  EXPECT_TRUE(f.GeometryChart.DepthAxis().Inverted());
  EXPECT_FALSE(f.GeometryChart.LeftAxis().Visible());
  EXPECT_FALSE(f.GeometryChart.BottomAxis().Visible());
  EXPECT_TRUE(f.GeometryChart.Title().visible);
  EXPECT_TRUE(f.GeometryChart.View().enabled);

  EXPECT_EQ(f.ForceChart.GetMargins().top, 5);
  EXPECT_TRUE(f.ForceChart.GetLegend().visible);
  for (const chart::Series* s : std::vector<const chart::Series*>{
           f.ForceSeries, f.ForceToolLimitSeries, f.ForceSpindelLimitSeries, f.FreqSeries,
           f.ExtremumSeries2c}) {
    EXPECT_FALSE(s->Active()) << s->Name();
  }
  EXPECT_TRUE(f.FreqChart.GetLegend().visible);
  EXPECT_EQ(f.FreqChart.GetLegend().titleLines,
            (std::vector<std::string>{"Прогиб", "инструмента,", "мм"}));
  EXPECT_TRUE(f.SynapChart.Title().visible);

  // The network charts hold their titles hidden until the spiral stage shows them.
  struct Hidden {
    const chart::Chart& chart;
    std::vector<std::string> lines;
  };
  const Hidden hidden[] = {
      {f.NonLinearChart,
       {"Зависимость выходов клеточной нейросети от расстояния до линии экстремума",
        "(используется при построении спиральной траектории с нелинейным шагом)"}},
      {f.PerimeterChart,
       {"Зависимость периметров концентрических областей возбуждения нейросети",
        "от радиуса возбуждения (используется при построении спиральной траектории)"}},
  };
  for (const Hidden& h : hidden) {
    SCOPED_TRACE(h.chart.Name());
    EXPECT_EQ(h.chart.Title().lines, h.lines);
    EXPECT_FALSE(h.chart.Title().visible);
  }

  const chart::Legend& rating = f.RatingChart.GetLegend();
  EXPECT_TRUE(rating.visible);
  EXPECT_EQ(rating.alignment, chart::LegendAlignment::Bottom);
  EXPECT_FALSE(f.RatingChart.LeftAxis().Visible());
  EXPECT_FALSE(f.RatingChart.BottomAxis().Visible());
  EXPECT_EQ(f.RatingChart.GetMargins().left, 4);
  EXPECT_TRUE(f.RatingChart.View().enabled);

  for (const chart::Axis* a :
       {&f.CNCChart.LeftAxis(), &f.CNCChart.BottomAxis(), &f.CNCChart.DepthTopAxis()}) {
    EXPECT_TRUE(a->GridPen().visible);
  }
  EXPECT_TRUE(f.CNCChart.DepthTopAxis().Inverted());
  EXPECT_TRUE(f.CNCChart.DepthTopAxis().Visible());
  const chart::Legend& cnc = f.CNCChart.GetLegend();
  EXPECT_TRUE(cnc.visible);
  EXPECT_EQ(cnc.alignment, chart::LegendAlignment::Bottom);
  EXPECT_TRUE(cnc.checkBoxes);
  EXPECT_FALSE(cnc.colorSymbols);
  EXPECT_TRUE(cnc.fontSeriesColor);
  EXPECT_FALSE(cnc.shadow);
  EXPECT_EQ(cnc.background.color, chart::colors::kBlack);
  EXPECT_TRUE(cnc.frame.visible);
  EXPECT_EQ(cnc.frame.color, chart::colors::kWhite);
}

}  // namespace
