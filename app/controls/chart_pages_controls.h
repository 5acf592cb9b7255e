#pragma once
// The controls of the chart pages of the analysis page: Geometry, Network (three charts),
// Force (with the emulation picture and the tool outline over it), Deflection and Rating,
// each chart with its series, and the spectrum the Deflection page shows. The window
// aggregates them; the result browser, the run, the neural adapter and the chart toolbar
// work on them.

#include "app/controls/window_controls.h"
#include "app/plots/time_axis_labels.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"
#include "platform/vcl/vcl.h"

namespace wb {

struct ChartPagesControls {
  // Lays the charts and the emulation picture out on their pages.
  void BuildChartPages();
  // Makes every series of the chart pages and hooks the time-axis labels.
  void BuildCharts();
  // A chart's own look on top of the dark scheme (axes, titles, legend), its series hidden
  // until there is something to show, and the colour memory of its series.
  void StyleChartPage(chart::Chart& chart);

  vcl::TabSheet GeometryPage{"GeometryPage"};
  vcl::TabSheet SynapPage{"SynapPage"};
  vcl::TabSheet ForcePage{"ForcePage"};
  vcl::TabSheet FreqPage{"FreqPage"};
  vcl::TabSheet RatingPage{"RatingPage"};

  // Geometry page.
  ChartHost Geometry{"GeometryChart"};
  chart::Chart& GeometryChart = Geometry.chart;
  chart::Vector3DSeries* PathSeries = nullptr;

  // Network page.
  vcl::PageControl PageControl3{"PageControl3"};
  vcl::TabSheet SynapChartPage{"SynapChartPage"};
  vcl::TabSheet PerimeterPage{"PerimeterPage"};
  vcl::TabSheet NonLinearPage{"NonLinearPage"};
  ChartHost Synap{"SynapChart"};
  chart::Chart& SynapChart = Synap.chart;
  chart::ColorGridSeries* SynapColorGrid = nullptr;
  chart::ArrowSeries* ContourSeries = nullptr;
  chart::PointSeries* ExtremumSeries0a = nullptr;
  chart::PointSeries* ExtremumSeries0b = nullptr;
  chart::PointSeries* ExtremumSeries1 = nullptr;
  chart::PointSeries* ExtremumSeries2a = nullptr;
  chart::ArrowSeries* ExtremumSeries2b = nullptr;
  chart::ShapeSeries* ExtremumSeries2c = nullptr;
  chart::PointSeries* EngageLineSeries = nullptr;
  chart::PointSeries* SpiralSeries1 = nullptr;
  chart::PointSeries* SpiralSeries2 = nullptr;
  chart::PointSeries* SpiralSeries3 = nullptr;
  ChartHost Perimeter{"PerimeterChart"};
  chart::Chart& PerimeterChart = Perimeter.chart;
  chart::LineSeries* PerimeterSeries = nullptr;
  ChartHost NonLinear{"NonLinearChart"};
  chart::Chart& NonLinearChart = NonLinear.chart;
  chart::LineSeries* NonLinearSeries = nullptr;

  // Force page.
  vcl::Panel EmulationPanel{"EmulationPanel"};
  ImageControl EmulationImage{"EmulationImage"};
  ShapeControl ToolShape{"ToolShape"};
  vcl::Splitter ForceSplitter{"ForceSplitter"};
  ChartHost Force{"ForceChart"};
  chart::Chart& ForceChart = Force.chart;
  chart::FastLineSeries* ForceSeries = nullptr;
  chart::LineSeries* ForceToolLimitSeries = nullptr;
  chart::LineSeries* ForceSpindelLimitSeries = nullptr;

  // Deflection page, and the spectrum on show: its time axis reads these.
  ChartHost Freq{"FreqChart"};
  chart::Chart& FreqChart = Freq.chart;
  chart::ColorGridSeries* FreqSeries = nullptr;
  int SpectrumBandBase = 0;
  int SpectrumPointsPerDecade = 0;
  double SpectrumWindowShift = 1.0;

  // Rating page.
  ChartHost Rating{"RatingChart"};
  chart::Chart& RatingChart = Rating.chart;
  chart::BarSeries* RatingSeries1 = nullptr;
  chart::BarSeries* RatingSeries2 = nullptr;

 private:
  // What the time-axis labels read now.
  TimeAxisContext TimeContext() const;
};

}  // namespace wb
