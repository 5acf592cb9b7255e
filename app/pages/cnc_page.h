#pragma once
// The CNC page of the window: the file browser's click reads a program or CLSF file into
// the page's CncProgramStream and draws it; the convert key and the main toolbar's CNC key
// export a motion stream as a program. The window's areas own one; it hooks its handlers
// when made.

#include <string>

#include "app/controls/cnc_controls.h"
#include "cnc/cnc_reader.h"
#include "platform/chart/chart.h"
#include "platform/chart/commander.h"
#include "platform/vcl/vcl.h"

namespace wb {

class ResultStream;
class SharedServices;

// What the page works on beyond its own controls.
struct CncPageBinding {
  CncPageControls& Controls;
  chart::Commander& TeeCommander;  // the chart toolbar: its tool buttons over the legend
  vcl::Button& CNCExportKey;       // the bottom row's export key
  const vcl::Edit& RapidEdit;      // the machine's rapid feed, for the program's rapid moves
  const vcl::TreeView& PocketTreeView;
  const double& Epsilon;  // the chord tolerance of arcs
  SharedServices& Services;
  vcl::UiPorts& Ports;
};

class CncPage {
 public:
  explicit CncPage(CncPageBinding binding);
  // The chart's mouse goes back to nobody: the window may outlive the page.
  ~CncPage();
  CncPage(const CncPage&) = delete;
  CncPage& operator=(const CncPage&) = delete;

  void CNCFileListClick(vcl::Component& sender);
  void CNCDirectoryListChange(vcl::Component& sender);
  void CNCAxisCheckClick(vcl::Component& sender);
  // Pointer in the chart's pixels.
  void CNCChartMouseDown(int x, int y);
  void CNCChartMouseUp(int x, int y);
  void CNCChartGetLegendText(chart::LegendStyle style, int index, std::string& text) const;
  void CNCFilePanelResize(vcl::Component& sender);
  void CNCPanelResize(vcl::Component& sender);
  void CNCConvertKeyClick(vcl::Component& sender);
  void CNCExportKeyClick(vcl::Component& sender);

  // Writes a motion stream as a program into a file the user picks; without a stream, the
  // stream of the strategy selected in the pocket tree.
  void ExportTrajectory(const ResultStream* stream);

  // What the last file shown gave.
  const CncReadResult& LastRead() const { return lastRead_; }

 private:
  void ErrorBox(const std::string& text);
  void Wire();

  CncPageBinding b_;
  CncPageControls& c_;
  CncReadResult lastRead_;
};

}  // namespace wb
