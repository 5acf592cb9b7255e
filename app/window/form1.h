#pragma once
// The workbench window: the groups of controls it is made of (frame, pages), the window's own
// fields, and the handlers of its frame (chart toolbar, Reload, network visualisation
// switches, memory label). No Qt here: window_view.h shows it.
//
// The controls are members of the groups named as the system names them; each model's name is
// the same text. Handlers of the other areas are hooked onto the controls' event lists by the
// classes of those areas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/about_controls.h"
#include "app/pages/analysis_controls.h"
#include "app/pages/chart_pages_controls.h"
#include "app/pages/cnc_controls.h"
#include "app/pages/parameters_controls.h"
#include "app/pages/parameters_page.h"
#include "app/pages/setup_controls.h"
#include "app/pages/setup_page.h"
#include "app/pockets/pocket_tree.h"
#include "app/pockets/results_file_keys.h"
#include "app/services/event_log.h"
#include "app/services/log_page.h"
#include "app/services/shared_services.h"
#include "app/window/frame_controls.h"
#include "app/window/window_controls.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/chart/chart.h"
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
               public FrameControls,
               public LogPageControls,
               public AnalysisPageControls,
               public ParametersPageControls,
               public ChartPagesControls,
               public CncPageControls,
               public SetupPageControls,
               public AboutPageControls {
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

  // A calculation starts or ends: the flag, and the keys that must wait for its end (the
  // memory timer also keeps the Reload key in step with the flag).
  void SetCalculating(bool running);

  // The chart a page shows (nullptr for pages without one).
  chart::Chart* ChartOfPage(const vcl::TabSheet* page);
  // Every chart of the window with the control that holds its place.
  std::vector<ChartHost*> ChartHosts();

  // Dark scheme and the chart's own look (its group's), with the colour memory of its series.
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

 private:
  void WireScaffold();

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
