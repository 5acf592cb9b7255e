/*
 * Builds the CNC page: a tool-path chart with a black bottom strip and a file browser on the
 * right. The strip holds the axis switch and the convert key. In the browser, the drive combo,
 * folder list, filter combo and file list are chained together. BuildCncSeries adds the milling
 * and rapid-move series hidden. StyleCncChart gives the chart its grids, inverted depth axis and
 * check-box legend, then records the two series' colours. It dereferences those series, so it must
 * run after BuildCncSeries.
 */
#include "app/controls/cnc_controls.h"

#include <filesystem>
#include <system_error>

#include "app/controls/form_layout.h"
#include "app/plots/chart_colors.h"
#include "app/plots/chart_schemes.h"

namespace wb {

using layout::Dock;
using layout::Put;
using vcl::Align;

void CncPageControls::BuildCncPage() {
  Dock(CNCFilePanel, CNCPage, Align::kRight, 190);
  Dock(CNCFilePanelSplitter, CNCPage, Align::kRight, 4);
  Dock(CNCPanel, CNCPage, Align::kBottom, 32);
  CNCPanel.SetColor(vcl::clBlack);
  Dock(CNC.host, CNCPage, Align::kClient);
  Put(CNCAxisCheck, CNCPanel, 8, 6, 140, layout::kCheckH);
  CNCAxisCheck.SetCaption("Выводить оси");
  CNCAxisCheck.SetFontColor(vcl::clYellow);
  CNCAxisCheck.SetChecked(true);
  Put(CNCConvertKey, CNCPanel, 300, 4, 200, 25);
  CNCConvertKey.SetCaption("Конвертирова в другой формат");

  Dock(CNCDriveCombo, CNCFilePanel, Align::kTop, layout::kFieldH);
  Dock(CNCDirectoryList, CNCFilePanel, Align::kTop, 160);
  Dock(CNCSplitter, CNCFilePanel, Align::kTop, 4);
  Dock(CNCFilterCombo, CNCFilePanel, Align::kBottom, layout::kFieldH);
  Dock(CNCFileList, CNCFilePanel, Align::kClient);
  // The drive combo steers the folder list, which steers the file list, while the filter combo
  // narrows the file list. The mask matches the filter's first entry.
  CNCDriveCombo.SetDirList(&CNCDirectoryList);
  CNCDirectoryList.SetFileList(&CNCFileList);
  CNCFilterCombo.SetFileList(&CNCFileList);
  CNCFileList.SetMask("*.drl;*.stp;*.cls");
  // The file browser opens in the current folder, as a new window's does.
  std::error_code error;
  // This overload reports through `error` instead of throwing. If the current folder cannot be
  // read, the folder list is left unset here.
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (!error) CNCDirectoryList.SetDirectory(folder.string());
  CNCFilterCombo.SetFilter(
      "Все поддерживаемые|*.drl;*.stp;*.cls|Файлы DRL|*.drl|Файлы STP|*.stp|Файлы "
      "CLSF|*.cls|Все файлы|*.*");
}

void CncPageControls::BuildCncSeries() {
  CNCMillingSeries = &CNCChart.AddNewSeries<chart::Vector3DSeries>("CNCMillingSeries");
  CNCMillingSeries->SetColor(chart::colors::kYellow);
  CNCRapidSeries = &CNCChart.AddNewSeries<chart::Vector3DSeries>("CNCRapidSeries");
  CNCRapidSeries->SetColor(chart::colors::kWhite);
  CNCMillingSeries->SetActive(false);
  CNCRapidSeries->SetActive(false);
}

void CncPageControls::StyleCncChart() {
  chart::Chart& c = CNCChart;
  // Grid lines are shown on the left, bottom and top depth axes.
  for (chart::Axis* a : {&c.LeftAxis(), &c.BottomAxis(), &c.DepthTopAxis()}) {
    a->GridPen().visible = true;
  }
  c.DepthTopAxis().SetInverted(true);
  c.DepthTopAxis().SetVisible(true);
  chart::Legend& legend = c.GetLegend();
  legend.alignment = chart::LegendAlignment::Bottom;
  legend.checkBoxes = true;
  legend.colorSymbols = false;
  legend.fontSeriesColor = true;
  legend.shadow = false;
  legend.background = {chart::colors::kBlack, false};
  legend.frame.color = chart::colors::kWhite;
  legend.frame.visible = true;
  legend.visible = true;
  // Both series are set by BuildCncSeries, so neither pointer is null here.
  for (chart::Series* s : {CNCMillingSeries, CNCRapidSeries}) RememberSeriesColor(*s);
}

}  // namespace wb
