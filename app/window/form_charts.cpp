// The styling of every chart of the window, the lines thick for clips, and which chart each
// page shows.

#include "app/plots/chart_schemes.h"
#include "app/pockets/pocket_tree.h"
#include "app/window/form1.h"

namespace wb {

// Every chart gets the dark style first. The CNC chart then takes its own styling, and every other
// chart takes its page's look.
void TForm1::StyleChart(chart::Chart& c) {
  SetDarkChartStyle(c);
  if (&c == &CNCChart) {
    StyleCncChart();
  } else {
    StyleChartPage(c);
  }
}

void TForm1::SetChartLinesThick(bool thick) {
  // Null series are passed over, so every series can be listed here whether or not it exists.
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
  // The path series is widened or thinned only when at least one top-level tree item holds a
  // pocket; with none, it keeps its width.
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

// Pages without a chart give nullptr. This includes the Synap page itself, whose charts sit on its
// own inner pages.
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
