// The styling of every chart of the window, the lines thick for clips, and which chart each
// page shows.

#include "app/plots/chart_colors.h"
#include "app/plots/chart_schemes.h"
#include "app/window/form1.h"

namespace wb {

namespace colors = chart::colors;

void TForm1::StyleChart(chart::Chart& c) {
  SetDarkChartStyle(c);
  auto remember = [](std::initializer_list<chart::Series*> list) {
    for (chart::Series* s : list) RememberSeriesColor(*s);
  };
  if (&c == &GeometryChart) {
    c.DepthAxis().SetInverted(true);
    c.LeftAxis().SetVisible(false);
    c.BottomAxis().SetVisible(false);
    c.Title().visible = true;
    c.View().enabled = true;
    remember({PathSeries});
  } else if (&c == &ForceChart) {
    for (chart::Series* s : {static_cast<chart::Series*>(ForceSeries),
                             static_cast<chart::Series*>(ForceToolLimitSeries),
                             static_cast<chart::Series*>(ForceSpindelLimitSeries)}) {
      s->SetActive(false);
    }
    c.GetMargins().top = 5;
    c.LeftAxis().Title().caption = "Сила, Кгс";
    c.LeftAxis().Title().visible = true;
    c.BottomAxis().Title().caption = "Время обработки, мин";
    c.BottomAxis().Title().visible = true;
    c.BottomAxis().SetLabelFormat("###0.###");
    c.GetLegend().visible = true;
    remember({ForceSeries, ForceToolLimitSeries, ForceSpindelLimitSeries});
  } else if (&c == &FreqChart) {
    c.LeftAxis().Title().caption = "Спектральная плотность силы резания";
    c.LeftAxis().Title().visible = true;
    c.LeftAxis().SetLabelFormat("00000000");
    c.BottomAxis().Title().caption = "Время обработки, мин";
    c.BottomAxis().Title().visible = true;
    c.BottomAxis().SetLabelFormat("###0.###");
    c.GetLegend().visible = true;
    FreqSeries->SetActive(false);
  } else if (&c == &SynapChart) {
    c.Title().visible = true;
    ExtremumSeries2c->SetActive(false);
    remember({ContourSeries, ExtremumSeries0a, ExtremumSeries0b, ExtremumSeries1, ExtremumSeries2a,
              ExtremumSeries2b, ExtremumSeries2c, EngageLineSeries, SpiralSeries1, SpiralSeries2,
              SpiralSeries3});
  } else if (&c == &NonLinearChart) {
    c.Title().lines = {"Зависимость выходов клеточной нейросети от расстояния до линии экстремума",
                       "(используется при построении спиральной траектории с нелинейным шагом)"};
    c.LeftAxis().Title().caption = "Выходное значение клетки (лежащей на векторе градиента)";
    c.BottomAxis().Title().caption = "Расстояние от линии экстремума, мм";
    remember({NonLinearSeries});
  } else if (&c == &PerimeterChart) {
    c.Title().lines = {"Зависимость периметров концентрических областей возбуждения нейросети",
                       "от радиуса возбуждения (используется при построении спиральной "
                       "траектории)"};
    c.LeftAxis().Title().caption = "Периметр области возбуждения, мм";
    c.BottomAxis().Title().caption = "Радиус возбуждения, мм";
    remember({PerimeterSeries});
  } else if (&c == &RatingChart) {
    c.GetLegend().alignment = chart::LegendAlignment::Bottom;
    c.GetLegend().visible = true;
    c.LeftAxis().SetVisible(false);
    c.BottomAxis().SetVisible(false);
    c.GetMargins().left = 4;
    c.View().enabled = true;
    remember({RatingSeries1, RatingSeries2});
  } else if (&c == &CNCChart) {
    for (chart::Axis* a : {&c.LeftAxis(), &c.BottomAxis(), &c.DepthTopAxis()}) {
      a->GridPen().visible = true;
    }
    c.DepthTopAxis().SetInverted(true);
    c.DepthTopAxis().SetVisible(true);
    chart::Legend& legend = c.GetLegend();
    legend.alignment = chart::LegendAlignment::Bottom;
    legend.checkBoxes = true;
    legend.colorSymbols = false;
    legend.fontSeriesColor = true;
    legend.shadow = false;
    legend.background = {colors::kBlack, false};
    legend.frame.color = colors::kWhite;
    legend.frame.visible = true;
    legend.visible = true;
    remember({CNCMillingSeries, CNCRapidSeries});
  }
}

void TForm1::SetChartLinesThick(bool thick) {
  auto width = [thick](chart::Series* s, int thickWidth, int thinWidth) {
    if (s) s->SetLineWidth(thick ? thickWidth : thinWidth);
  };
  auto points = [thick](chart::PointSeries* s, int thickSize, int thinSize) {
    if (s) s->SetPointSize(thick ? thickSize : thinSize);
  };
  width(ForceSeries, 3, 1);
  width(ForceToolLimitSeries, 4, 3);
  width(ForceSpindelLimitSeries, 4, 3);
  for (chart::Axis* axis : {&ForceChart.LeftAxis(), &ForceChart.BottomAxis()}) {
    axis->AxisPen().width = thick ? 3 : 1;
    axis->LabelFont().bold = thick;
  }
  ToolShape.SetPenWidth(thick ? 3 : 2);
  bool anyPocket = false;
  for (int i = 0; i < PocketTreeView.TopCount(); ++i) {
    if (const TPocketData* p = PocketTree::PocketOf(PocketTreeView.TopItem(i))) {
      anyPocket = true;
      width(p->GeometrySeries, 3, 2);
    }
  }
  if (anyPocket) width(PathSeries, 3, 1);
  width(ContourSeries, 3, 1);
  width(ExtremumSeries2b, 4, 2);
  points(ExtremumSeries0a, 4, 2);
  points(ExtremumSeries0b, 4, 2);
  points(ExtremumSeries1, 6, 3);
  points(SpiralSeries1, 3, 1);
  points(SpiralSeries2, 1, 1);
  points(SpiralSeries3, 1, 1);
  width(EngageLineSeries, 3, 2);
  width(CNCMillingSeries, 4, 1);
  width(CNCRapidSeries, 4, 1);
}

chart::Chart* TForm1::ChartOfPage(const vcl::TabSheet* page) {
  if (page == &GeometryPage) return &GeometryChart;
  if (page == &ForcePage) return &ForceChart;
  if (page == &FreqPage) return &FreqChart;
  if (page == &RatingPage) return &RatingChart;
  if (page == &CNCPage) return &CNCChart;
  if (page == &SynapChartPage) return &SynapChart;
  if (page == &NonLinearPage) return &NonLinearChart;
  if (page == &PerimeterPage) return &PerimeterChart;
  return nullptr;
}

std::vector<ChartHost*> TForm1::ChartHosts() {
  return {&Geometry, &Force, &Freq, &Synap, &NonLinear, &Perimeter, &Rating, &CNC};
}

}  // namespace wb
