#pragma once
// The controls of the CNC page: the file browser at the right, the program's chart with the
// row of its axis switch and convert key below, the export's save dialog and the program last
// read. The window aggregates them; the CNC page's handlers take them.

#include <memory>

#include "app/controls/window_controls.h"
#include "model/result_stream.h"
#include "platform/chart/vector_series.h"
#include "platform/vcl/vcl.h"

namespace wb {

struct CncPageControls {
  // Lays the controls out on the page; the file browser opens in the current folder.
  void BuildCncPage();
  // Makes the program's two series (hidden until a program is shown).
  void BuildCncSeries();
  // The program chart's own look on top of the dark scheme (grid, depth axis, legend).
  void StyleCncChart();

  vcl::TabSheet CNCPage{"CNCPage"};
  vcl::Panel CNCFilePanel{"CNCFilePanel"};
  vcl::Splitter CNCFilePanelSplitter{"CNCFilePanelSplitter"};
  vcl::DriveComboBox CNCDriveCombo{"CNCDriveCombo"};
  vcl::DirectoryListBox CNCDirectoryList{"CNCDirectoryList"};
  vcl::Splitter CNCSplitter{"CNCSplitter"};
  vcl::FileListBox CNCFileList{"CNCFileList"};
  vcl::FilterComboBox CNCFilterCombo{"CNCFilterCombo"};
  vcl::Panel CNCPanel{"CNCPanel"};
  vcl::CheckBox CNCAxisCheck{"CNCAxisCheck"};
  vcl::Button CNCConvertKey{"CNCConvertKey"};
  ChartHost CNC{"CNCChart"};
  chart::Chart& CNCChart = CNC.chart;
  chart::Vector3DSeries* CNCMillingSeries = nullptr;
  chart::Vector3DSeries* CNCRapidSeries = nullptr;
  // The export's save dialog keeps the file chosen last; the results file, the log and the
  // clips ask for a file afresh each time.
  FileDialog SaveDRLDialog{"SaveDRLDialog", true};
  // The program read from the file browser, as a motion stream.
  std::unique_ptr<ResultStream> CncProgramStream;
};

}  // namespace wb
