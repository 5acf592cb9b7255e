#pragma once
// The areas every workbench window has beside its controls: services, log, pocket tree,
// results file keys and the Parameters, Setup and CNC pages. Each is made after the ones it
// uses and handed them, and they go in the reverse order, before the window. The two keys of
// the frame that join areas with the host (Reload and the chart export) are wired here too.

#include <functional>

#include "app/pages/cnc_page.h"
#include "app/pages/parameters_page.h"
#include "app/pages/result_browser.h"
#include "app/pages/setup_page.h"
#include "app/pipeline/calculation_pipeline.h"
#include "app/pipeline/neural_window.h"
#include "app/pockets/pocket_tree.h"
#include "app/pockets/results_file_keys.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"

namespace chart {
class Chart;
}

namespace wb {

class TForm1;

// What the window's owner gives the frame keys; either may be empty.
struct WindowHostHooks {
  // The host's geometry reload (its callback 2).
  std::function<void()> ReloadGeometry;
  // The export dialog of a chart (empty: the export key does nothing).
  std::function<void(chart::Chart&)> ExportChart;
};

class WindowAreas {
  TForm1& form_;  // first: every area below is made from it
  WindowHostHooks hooks_;

 public:
  // Makes the areas and hooks their handlers; the window has been built.
  explicit WindowAreas(TForm1& form, WindowHostHooks hooks = {});
  ~WindowAreas();
  WindowAreas(const WindowAreas&) = delete;
  WindowAreas& operator=(const WindowAreas&) = delete;

  // The analysis and geometry pages with the first pocket of the tree selected and shown.
  void GoToAnalysisPage();
  // The window's creation (its settings file read); a settings file that was there but could
  // not be read is logged.
  void FormCreate();
  // The window's end: every pocket freed, then the window's own (settings file written).
  void FormDestroy();
  // Handler of ReloadKey: never during a run, and only once unsaved results are settled.
  void ReloadKeyClick(vcl::Component& sender);
  // Handler of ButtonExport: the dialog for the chart the toolbar serves, if any.
  void ButtonExportClick(vcl::Component& sender);

  SharedServices Services;
  EventLog Log;
  PocketTree Pockets;
  ResultsFileKeys ResultsFile;
  ParametersPage Parameters;
  SetupPageHandlers Setup;
  CncPage Cnc;
};

// What the calculation run works with of the window.
RunWindow RunWindowOf(TForm1& form);
// What the calculation run works with of the areas.
RunAreas RunAreasOf(WindowAreas& areas);
// What the neural adapter works on.
NeuralWindowBinding NeuralBindingOf(TForm1& form, WindowAreas& areas);
// What the result browser works on: the window's groups and fields, and the areas it calls.
ResultBrowserBinding BrowserBindingOf(TForm1& form, WindowAreas& areas);

}  // namespace wb
