// The chart pages of the analysis page, the charts with their series and their look.

#include "app/controls/chart_pages_controls.h"

#include <utility>

#include "app/controls/form_layout.h"
#include "app/plots/chart_colors.h"
#include "app/plots/chart_schemes.h"

namespace wb {

using layout::Dock;
using layout::Put;
using layout::Titled;
using vcl::Align;
namespace colors = chart::colors;

namespace {

// Adds a series of type T to the chart, sets its colour and returns the address of the series the
// chart holds.
template <class T>
T* NewSeries(chart::Chart& chart, const char* name, chart::Color color) {
  T& series = chart.AddNewSeries<T>(name);
  series.SetColor(color);
  return &series;
}

}  // namespace

// Places each chart host and the Force page's emulation picture on its page; the series themselves
// are made in BuildCharts.
void ChartPagesControls::BuildChartPages() {
  Dock(Geometry.host, GeometryPage, Align::kClient);

  // The Network page nests its own page control. Its three sheets are added before they are
  // titled, so the tabs read network outputs, perimeter, nonlinearity.
  Dock(PageControl3, SynapPage, Align::kClient);
  for (vcl::TabSheet* page : {&SynapChartPage, &PerimeterPage, &NonLinearPage}) {
    PageControl3.AddPage(*page);
  }
  Titled(SynapChartPage, "Выходы нейросети");
  Titled(PerimeterPage, "Периметр");
  Titled(NonLinearPage, "Нелинейность");
  Dock(Synap.host, SynapChartPage, Align::kClient);
  Dock(Perimeter.host, PerimeterPage, Align::kClient);
  Dock(NonLinear.host, NonLinearPage, Align::kClient);

  // The force chart takes a 220-high strip at the bottom of the page, and the black emulation
  // panel above the splitter fills the rest.
  Dock(Force.host, ForcePage, Align::kBottom, 220);
  Dock(ForceSplitter, ForcePage, Align::kBottom, 4);
  Dock(EmulationPanel, ForcePage, Align::kClient);
  EmulationPanel.SetColor(vcl::clBlack);
  Dock(EmulationImage, EmulationPanel, Align::kClient);
  EmulationImage.SetCenter(true);
  EmulationImage.SetProportional(true);
  // The tool outline is a 40 by 40 yellow circle with a 2-pixel pen, placed at the panel's corner
  // over the picture, and it starts hidden.
  Put(ToolShape, EmulationPanel, 0, 0, 40, 40);
  ToolShape.SetShape(ShapeKind::kCircle);
  ToolShape.SetPenColor(vcl::clYellow);
  ToolShape.SetPenWidth(2);
  ToolShape.SetVisible(false);

  Dock(Freq.host, FreqPage, Align::kClient);
  Dock(Rating.host, RatingPage, Align::kClient);
}

// Every series pointer is nullptr until this runs. StyleChartPage and the time-axis handlers
// dereference them, so those must come after BuildCharts.
void ChartPagesControls::BuildCharts() {
  PathSeries = NewSeries<chart::Vector3DSeries>(GeometryChart, "PathSeries", colors::kYellow);

  SynapColorGrid = NewSeries<chart::ColorGridSeries>(SynapChart, "SynapColorGrid", colors::kRed);
  ContourSeries = NewSeries<chart::ArrowSeries>(SynapChart, "ContourSeries", colors::kWhite);
  ExtremumSeries0a = NewSeries<chart::PointSeries>(SynapChart, "ExtremumSeries0a", colors::kRed);
  ExtremumSeries0b = NewSeries<chart::PointSeries>(SynapChart, "ExtremumSeries0b", colors::kBlue);
  ExtremumSeries1 = NewSeries<chart::PointSeries>(SynapChart, "ExtremumSeries1", colors::kLime);
  ExtremumSeries2a =
      NewSeries<chart::PointSeries>(SynapChart, "ExtremumSeries2a", colors::kFuchsia);
  ExtremumSeries2b = NewSeries<chart::ArrowSeries>(SynapChart, "ExtremumSeries2b", colors::kAqua);
  ExtremumSeries2c = NewSeries<chart::ShapeSeries>(SynapChart, "ExtremumSeries2c", colors::kAqua);
  // The tracing window is drawn as an unfilled circle with an aqua outline.
  ExtremumSeries2c->SetStyle(chart::ShapeStyle::Circle);
  ExtremumSeries2c->SetFillClear(true);
  ExtremumSeries2c->SetOutlineColor(colors::kAqua);
  EngageLineSeries =
      NewSeries<chart::PointSeries>(SynapChart, "EngageLineSeries", colors::kFuchsia);
  SpiralSeries1 = NewSeries<chart::PointSeries>(SynapChart, "SpiralSeries1", colors::kYellow);
  SpiralSeries2 = NewSeries<chart::PointSeries>(SynapChart, "SpiralSeries2", colors::kGray);
  SpiralSeries3 = NewSeries<chart::PointSeries>(SynapChart, "SpiralSeries3", colors::kLime);
  // All five point series get size 2 first. ExtremumSeries1 is then raised to 3, so the order of
  // these two steps matters.
  for (chart::PointSeries* s :
       {ExtremumSeries0a, ExtremumSeries0b, ExtremumSeries1, ExtremumSeries2a, EngageLineSeries}) {
    s->SetPointSize(2);
  }
  ExtremumSeries1->SetPointSize(3);
  for (chart::PointSeries* s : {SpiralSeries1, SpiralSeries2, SpiralSeries3}) s->SetPointSize(1);

  PerimeterSeries = NewSeries<chart::LineSeries>(PerimeterChart, "PerimeterSeries", colors::kLime);
  NonLinearSeries = NewSeries<chart::LineSeries>(NonLinearChart, "NonLinearSeries", colors::kLime);

  ForceSeries = NewSeries<chart::FastLineSeries>(ForceChart, "ForceSeries", colors::kYellow);
  // Stairs draws the force as steps between samples rather than as slopes.
  ForceSeries->SetStairs(true);
  ForceToolLimitSeries =
      NewSeries<chart::LineSeries>(ForceChart, "ForceToolLimitSeries", colors::kRed);
  // The two limit lines differ in pen style as well as colour: dashed red for the tool, dotted
  // green for the spindle, both 3 wide.
  ForceToolLimitSeries->SetLineStyle(chart::PenStyle::Dash);
  ForceToolLimitSeries->SetLineWidth(3);
  ForceSpindelLimitSeries =
      NewSeries<chart::LineSeries>(ForceChart, "ForceSpindelLimitSeries", colors::kGreen);
  ForceSpindelLimitSeries->SetLineStyle(chart::PenStyle::Dot);
  ForceSpindelLimitSeries->SetLineWidth(3);
  ForceChart.GetLegend().alignment = chart::LegendAlignment::Bottom;

  FreqSeries = NewSeries<chart::ColorGridSeries>(FreqChart, "FreqSeries", colors::kRed);
  // The spectrum grid uses 16 palette steps, and its legend title runs over three lines.
  FreqSeries->SetPaletteSteps(16);
  FreqChart.GetLegend().titleLines = {"Прогиб", "инструмента,", "мм"};

  RatingSeries1 = NewSeries<chart::BarSeries>(RatingChart, "RatingSeries1", colors::kRed);
  RatingSeries2 = NewSeries<chart::BarSeries>(RatingChart, "RatingSeries2", colors::kGreen);
  RatingChart.BottomAxis().SetInverted(true);

  // What the legend and the chart editor call each series. The force and rating series
  // and the CNC chart's get theirs from their charts' legend-text events.
  const std::pair<chart::Series*, const char*> titles[] = {
      {PathSeries, "Траектория инструмента"},   {SynapColorGrid, "Выходы нейросети"},
      {ContourSeries, "Контур кармана"},        {ExtremumSeries0a, "Вершины экстремума"},
      {ExtremumSeries0b, "Точки экстремума"},   {ExtremumSeries1, "Линия экстремума"},
      {ExtremumSeries2a, "Маркер трассировки"}, {ExtremumSeries2b, "Направления трассировки"},
      {ExtremumSeries2c, "Окно трассировки"},   {EngageLineSeries, "Линия врезания"},
      {SpiralSeries1, "Клетки траектории"},     {SpiralSeries2, "Пропущенные клетки"},
      {SpiralSeries3, "Линии соединения"},      {PerimeterSeries, "Периметр области возбуждения"},
      {NonLinearSeries, "Выход клетки"},        {FreqSeries, "Прогиб инструмента"},
  };
  // Each pointer in the table was set above, so every SetTitle call here has a live series.
  for (const auto& [series, title] : titles) series->SetTitle(title);

  // Both time-based charts share the same label handlers. Each lambda captures `this` and builds
  // TimeContext at the moment a label is asked for. Changes to the spectrum fields therefore reach
  // the next labels without re-hooking.
  for (chart::Chart* c : {&ForceChart, &FreqChart}) {
    c->OnGetAxisLabel = [this](const chart::Axis& axis, const chart::Series* series, int index,
                               std::string& text) {
      GetTimeAxisLabel(TimeContext(), axis, series, index, text);
    };
    c->OnGetNextAxisLabel = [this](const chart::Axis& axis, int index, double& value, bool& stop) {
      GetTimeNextAxisLabel(TimeContext(), axis, index, value, stop);
    };
  }
}

// Packs the two chart addresses with the current spectrum values. Before they are changed, those
// values are the defaults 0, 0 and 1.0.
TimeAxisContext ChartPagesControls::TimeContext() const {
  return {&ForceChart, &FreqChart, SpectrumBandBase, SpectrumPointsPerDecade, SpectrumWindowShift};
}

// Dispatches on the chart's address, so only the seven charts of this struct get a look; any other
// chart passes through unchanged. RememberSeriesColor records the colour of each listed series.
// The series pointers are dereferenced, so this must run after BuildCharts.
void ChartPagesControls::StyleChartPage(chart::Chart& c) {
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
    // The casts give the braced list one element type, since the force series and the two limit
    // series are of different classes.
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
    // The format shows up to three decimals and no trailing zeros, so 12.5 minutes reads 12.5.
    c.BottomAxis().SetLabelFormat("###0.###");
    c.GetLegend().visible = true;
    remember({ForceSeries, ForceToolLimitSeries, ForceSpindelLimitSeries});
  } else if (&c == &FreqChart) {
    c.LeftAxis().Title().caption = "Спектральная плотность силы резания";
    c.LeftAxis().Title().visible = true;
    // The format pads spectral density labels to eight digits, so 1234 reads 00001234.
    c.LeftAxis().SetLabelFormat("00000000");
    c.BottomAxis().Title().caption = "Время обработки, мин";
    c.BottomAxis().Title().visible = true;
    c.BottomAxis().SetLabelFormat("###0.###");
    c.GetLegend().visible = true;
    // The spectrum series is only hidden here; no colour of it is recorded.
    FreqSeries->SetActive(false);
  } else if (&c == &SynapChart) {
    c.Title().visible = true;
    // Of the network series, only the tracing window starts hidden.
    ExtremumSeries2c->SetActive(false);
    remember({ContourSeries, ExtremumSeries0a, ExtremumSeries0b, ExtremumSeries1, ExtremumSeries2a,
              ExtremumSeries2b, ExtremumSeries2c, EngageLineSeries, SpiralSeries1, SpiralSeries2,
              SpiralSeries3});
  } else if (&c == &NonLinearChart) {
    // These two charts get two-line titles and axis captions, but no visibility flags are set for
    // them here.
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
  }
}

}  // namespace wb
