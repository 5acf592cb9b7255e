#pragma once
// The workbench window: every control, chart and series of the window with its name, the
// window's own fields, and the handlers of its frame (chart toolbar, resize rules, Reload,
// network visualisation switches, memory label). No Qt here: window_view.h shows it.
//
// The controls are members named as the system names them; each model's name is the same
// text. Handlers of the other areas are hooked onto the controls' event lists by the classes
// of those areas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/cnc_controls.h"
#include "app/pages/parameters_controls.h"
#include "app/pages/parameters_page.h"
#include "app/pages/setup_controls.h"
#include "app/pages/setup_page.h"
#include "app/plots/time_axis_labels.h"
#include "app/pockets/pocket_tree.h"
#include "app/pockets/results_file_keys.h"
#include "app/services/event_log.h"
#include "app/services/log_page.h"
#include "app/services/shared_services.h"
#include "app/window/window_controls.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/commander.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"
#include "platform/vcl/vcl.h"

namespace ini {
class IniStore;
}

namespace wb {

class CncPage;

// The chart pack's export dialog (picture and data); the Qt view supplies it.
class ChartExportPort {
 public:
  virtual ~ChartExportPort() = default;
  virtual void ShowExportDialog(chart::Chart& chart) = 0;
};

// The controls of each page come in groups the window is made of; the handlers of a page
// take the groups they work on.
class TForm1 : public vcl::Form,
               public LogPageControls,
               public ParametersPageControls,
               public SetupPageControls,
               public CncPageControls {
 public:
  explicit TForm1(vcl::UiPorts& ports);
  ~TForm1() override;

  vcl::UiPorts& Ports() const { return ports_; }

  // ---- Creation and destruction (settings file and the rest of the set-up) ------------------
  void FormCreate(vcl::Component& sender);
  void FormDestroy(vcl::Component& sender);
  // The analysis and geometry pages with the first pocket of the tree selected and shown.
  void GoToAnalysisPage();

  // ---- Frame handlers ----------------------------------------------------------------------
  void PageControl2Change(vcl::Component* sender);
  void PageControl3Change(vcl::Component* sender);
  void ButtonOptimizeClick(vcl::Component& sender);
  void ButtonExportClick(vcl::Component& sender);
  void ButtonBWClick(vcl::Component& sender);
  // Resets a chart's 3-D view; empties the toolbar's label when it serves that chart.
  void ResetChartView(chart::Chart* chart, chart::Commander* toolbar);
  void PocketTreeViewChange(vcl::Component& sender);
  void ReloadKeyClick(vcl::Component& sender);
  void ExitKeyClick(vcl::Component& sender);
  void SynapSpiralCheckClick(vcl::Component& sender);
  void SynapConnectingVisualizationCheckClick(vcl::Component& sender);
  void ShowMemTimerTimer(vcl::Component& sender);
  void UpdateMemoryLabel();

  void ParametersPageResize(vcl::Component& sender);
  void ParametersPanel1Resize(vcl::Component& sender);
  void ParametersScrollBox1Resize(vcl::Component& sender);
  void ParametersPanel2Resize(vcl::Component& sender);
  void ParametersScrollBox2Resize(vcl::Component& sender);
  void AnalysisBottomPanelResize(vcl::Component& sender);

  // A calculation starts or ends: the flag, and the keys that must wait for its end (the
  // memory timer also keeps the Reload key in step with the flag).
  void SetCalculating(bool running);

  // The chart a page shows (nullptr for pages without one).
  chart::Chart* ChartOfPage(const vcl::TabSheet* page);
  // Every chart of the window with the control that holds its place.
  std::vector<ChartHost*> ChartHosts();

  // Dark scheme and the chart's own settings, with the colour memory of its series.
  void StyleChart(chart::Chart& chart);
  // Thick lines for clips (ChartFitCheck) or the thin ones of the screen, on every chart.
  void SetChartLinesThick(bool thick);
  // The first layout of the Parameters and Setup pages (their six resize handlers).
  void LayOutPages();

  // ---- Window fields -------------------------------------------------------------------------
  std::string HostModulePath;
  double UnitsFactor = 0.0;
  double Epsilon = 0.1;
  bool Calculating = false;
  TPocketData* CalculatingPocket = nullptr;
  bool ResultsSaved = true;
  int SpectrumBandBase = 0;
  int SpectrumPointsPerDecade = 0;
  double SpectrumWindowShift = 1.0;
  TPocketData* ShownPocket = nullptr;
  vcl::TreeNode* ShownNode = nullptr;
  bool FillingParameters = false;
  TPocketData ShownPocketCopy{};
  std::unique_ptr<ini::IniStore> IniFile;  // the settings file, open from creation to destruction
  std::unique_ptr<CncPage> Cnc;            // the CNC page's handlers

  // The host's callback 2 (empty: not registered); callback 1 is the run's.
  std::function<void()> ReloadGeometryCallBack;
  // The unsaved-results guard of the results file (may save first; false: the user
  // cancelled). Empty: nothing is unsaved.
  std::function<bool()> ConfirmDiscardResults;
  // The export dialog of the charts (none: the export key does nothing).
  ChartExportPort* ChartExporter = nullptr;

  // ---- Components without a place on the window -------------------------------------------
  vcl::ImageList ImageList1{"ImageList1", 16, 16};
  vcl::PopupMenu PocketPopupMenu{"PocketPopupMenu"};
  vcl::MenuItem PocketPopupMenuItem1{"PocketPopupMenuItem1", "Полный расчет"};
  vcl::MenuItem PocketPopupMenuItem2{"PocketPopupMenuItem2", "Расчет трактории"};
  vcl::MenuItem PocketPopupMenuItem3{"PocketPopupMenuItem3", "Расчет силы резания"};
  vcl::MenuItem PocketPopupMenuItem4{"PocketPopupMenuItem4", "Расчет прогиба"};
  vcl::MenuItem PocketPopupMenuItem5{"PocketPopupMenuItem5", "Экспорт траектории в ЧПУ"};
  vcl::Timer ShowMemTimer{"ShowMemTimer"};

  // The chart toolbar and the window's three buttons in its row.
  chart::Commander TeeCommander;
  vcl::SpeedButton ButtonOptimize{"ButtonOptimize"};
  vcl::SpeedButton ButtonBW{"ButtonBW"};
  vcl::SpeedButton ButtonExport{"ButtonExport"};

  // ---- PageControl1 --------------------------------------------------------------------------
  vcl::PageControl PageControl1{"PageControl1"};
  vcl::TabSheet AnalysisPage{"AnalysisPage"};
  vcl::TabSheet AboutPage{"AboutPage"};

  // Analysis page: tree column.
  vcl::Panel Panel3{"Panel3"};
  vcl::Splitter Splitter1{"Splitter1"};
  vcl::Label PocketCountLabel{"PocketCountLabel"};
  vcl::TreeView PocketTreeView{"PocketTreeView"};
  vcl::Splitter Splitter3{"Splitter3"};
  vcl::ScrollBox VisualizationScrollBox{"VisualizationScrollBox"};
  vcl::GroupBox VisualizationGroup{"VisualizationGroup"};
  vcl::CheckBox ToolPathVisualizationCheck{"ToolPathVisualizationCheck"};
  vcl::CheckBox EmulationVisualizationCheck{"EmulationVisualizationCheck"};
  vcl::CheckBox FrequencyVisualizationCheck{"FrequencyVisualizationCheck"};
  vcl::CheckBox SynapVisualizationCheck{"SynapVisualizationCheck"};
  vcl::CheckBox SynapExtremumVisualizationCheck{"SynapExtremumVisualizationCheck"};
  vcl::CheckBox SynapFullExtremumVisualizationCheck{"SynapFullExtremumVisualizationCheck"};
  vcl::CheckBox SynapSpiralVisualizationCheck{"SynapSpiralVisualizationCheck"};
  vcl::CheckBox SynapWaveExpansionVisualizationCheck{"SynapWaveExpansionVisualizationCheck"};
  vcl::CheckBox SynapConnectingVisualizationCheck{"SynapConnectingVisualizationCheck"};
  vcl::CheckBox NoSoundCheck{"NoSoundCheck"};

  // Analysis page: chart column and bottom row.
  vcl::Panel Panel4{"Panel4"};
  vcl::Panel TeeCommanderPanel{"TeeCommanderPanel"};
  vcl::PageControl PageControl2{"PageControl2"};
  vcl::ProgressBar ProgressBar{"ProgressBar"};
  vcl::Panel AnalysisBottomPanel{"AnalysisBottomPanel"};
  vcl::ComboBox CalcDetailCombo{"CalcDetailCombo"};
  vcl::Button StartCalcPocketKey{"StartCalcPocketKey"};
  vcl::Button StopCalcPocketKey{"StopCalcPocketKey"};
  vcl::SpeedButton PauseKey{"PauseKey"};
  vcl::Button SaveKey{"SaveKey"};
  vcl::Button LoadKey{"LoadKey"};
  vcl::Button CNCExportKey{"CNCExportKey"};
  vcl::Label MemLabel{"MemLabel"};
  vcl::Button ReloadKey{"ReloadKey"};

  // ---- PageControl2 --------------------------------------------------------------------------
  vcl::TabSheet GeometryPage{"GeometryPage"};
  vcl::TabSheet ParametersPage{"ParametersPage"};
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

  // Deflection page.
  ChartHost Freq{"FreqChart"};
  chart::Chart& FreqChart = Freq.chart;
  chart::ColorGridSeries* FreqSeries = nullptr;

  // Rating page.
  ChartHost Rating{"RatingChart"};
  chart::Chart& RatingChart = Rating.chart;
  chart::BarSeries* RatingSeries1 = nullptr;
  chart::BarSeries* RatingSeries2 = nullptr;

  // ---- About page ----------------------------------------------------------------------------
  vcl::Label AboutTitleLabel{"AboutTitleLabel"};
  vcl::Label AboutTextLabel1{"AboutTextLabel1"};
  vcl::Label AboutTextLabel2{"AboutTextLabel2"};
  vcl::Label AboutTextLabel3{"AboutTextLabel3"};
  vcl::Label AboutTextLabel4{"AboutTextLabel4"};

 private:
  void BuildAnalysisPage();
  void BuildVisualizationGroup();
  void BuildAnalysisBottomPanel();
  void BuildChartPages();
  void BuildAboutPage();
  void BuildCharts();
  void BuildComponents();
  void WireScaffold();
  // What the time-axis labels read of the window now.
  TimeAxisContext TimeContext() const;

  vcl::UiPorts& ports_;

 public:
  // ---- Classes of the areas; after the controls and the ports they bind ----------------------
  SharedServices Services{NoSoundCheck, ProgressBar, PauseKey, ports_.beep, ports_.pump};
  EventLog Log{LogMemo, Services, ports_.boxes, ports_.files, ports_.cursor, ports_.clock};
  PocketTree Pockets{PocketTreeBinding{PocketTreeView, GeometryChart, PathSeries, PocketCountLabel,
                                       IdentToolCheck, ChartFitCheck, UnitsFactor, ResultsSaved,
                                       ShownPocket, ShownNode,
                                       [this] { return ReadRecommendations(*this); }, nullptr,
                                       [this] { ports_.pump.ProcessEvents(); }, &Calculating,
                                       [this](std::string_view line) { Log.AppendLogLine(line); }}};
  ResultsFileKeys ResultsFile{ResultsFileKeysBinding{
      *this,
      Pockets,
      Services,
      Log,
      ports_.boxes,
      ports_.files,
      ports_.cursor,
      ports_.pump,
      StartCalcPocketKey,
      CalcDetailCombo,
      SaveKey,
      LoadKey,
      CNCExportKey,
      ReloadKey,
      StopCalcPocketKey,
      ProgressBar,
      MaxFeedAccelerationEdit,
      SpindelPowerEdit,
      SpindelEfficiencySpin,
      SafetyDistanceRecommendationEdit,
      IdentToolCheck,
      ResultsSaved,
      Calculating,
      ShownPocketCopy,
      [this] { GoToAnalysisPage(); },
      &ConfirmDiscardResults,
      [this](TPocketData& pocket) { Parameters.RefuseLoadedValues(pocket); }}};
  // The Parameters page's handlers; hooked at the end of construction.
  wb::ParametersPage Parameters{ParametersPageBinding{
      *this, ParametersPage, ShownPocketCopy, ShownPocket, FillingParameters, Pockets,
      PocketTreeView, GeometryChart, Services, Log, ports_, [this](vcl::Control& control) {
        PageControl1.SetActivePage(&AnalysisPage);
        PageControl2.SetActivePage(&ParametersPage);
        PageControl2Change(&control);
      }}};
  // The Setup page's handlers; hooked at the end of construction.
  SetupPageHandlers Setup{SetupPageBinding{*this, Epsilon, ports_.boxes,
                                           [this] { PageControl1.SetActivePage(&SetupPage); },
                                           [this](vcl::Component& s) { SynapSpiralCheckClick(s); },
                                           [this](bool thick) { SetChartLinesThick(thick); }}};
};

}  // namespace wb
