#pragma once
// The CNC page of the window: the file browser's click reads a program or CLSF file into
// the window's CncProgramStream and draws it; the convert key and the main toolbar's CNC key
// export a motion stream as a program. The form owns one and hooks its handlers.

#include <string>

#include "cnc/cnc_reader.h"
#include "platform/chart/chart.h"
#include "platform/vcl/component.h"

namespace wb {

class TForm1;
class ResultStream;

class CncPage {
 public:
  explicit CncPage(TForm1& form);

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

  TForm1& form_;
  CncReadResult lastRead_;
};

}  // namespace wb
