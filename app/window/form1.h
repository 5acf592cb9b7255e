#pragma once
// The workbench window: the groups of controls it is made of (frame, pages), the window's own
// fields, and the handlers of its frame (chart toolbar, network visualisation switches, memory
// label). No Qt here: window_view.h shows it.
//
// The controls are members of the groups named as the system names them; each model's name is
// the same text. Handlers of the other areas are hooked onto the controls' event lists by the
// classes of those areas (app/window_areas.h makes them).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/about_controls.h"
#include "app/controls/analysis_controls.h"
#include "app/controls/chart_pages_controls.h"
#include "app/controls/cnc_controls.h"
#include "app/controls/parameters_controls.h"
#include "app/controls/setup_controls.h"
#include "app/controls/window_controls.h"
#include "app/services/log_page.h"
#include "app/window/frame_controls.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/chart/chart.h"
#include "platform/vcl/vcl.h"

namespace ini {
class IniStore;
}

namespace wb {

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

  // ---- Frame handlers ----------------------------------------------------------------------
  void PageControl2Change(vcl::Component* sender);
  void PageControl3Change(vcl::Component* sender);
  void ButtonOptimizeClick(vcl::Component& sender);
  void ButtonBWClick(vcl::Component& sender);
  // Resets a chart's 3-D view; empties the toolbar's label when it serves that chart.
  void ResetChartView(chart::Chart* chart, chart::Commander* toolbar);
  void PocketTreeViewChange(vcl::Component& sender);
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
  // Why the settings file was there but not read (errno; 0 when read or missing): its keys
  // took their defaults.
  int SettingsReadError = 0;

 private:
  void WireScaffold();

  vcl::UiPorts& ports_;
};

}  // namespace wb
