#pragma once
// The controls of the Analysis page: the pocket tree column (count, tree, its icons and popup
// menu, the visualisation switches), the chart column with the page control of the chart
// pages, the progress bar and the bottom row of keys. The window aggregates them; the result
// browser, the results file keys, the run and the frame's handlers work on them.

#include <initializer_list>
#include <utility>

#include "platform/vcl/vcl.h"

namespace wb {

struct AnalysisPageControls {
  // A page of the chart column with its caption.
  using ChartColumnPage = std::pair<vcl::TabSheet*, const char*>;

  // Lays the tree column and the chart column out on the page; `pages` go into the chart
  // column's page control in this order.
  void BuildAnalysisPage(std::initializer_list<ChartColumnPage> pages);
  // The Reload key keeps to the right end of the bottom row, the memory label fills up to it.
  void AnalysisBottomPanelResize(vcl::Component& sender);

  vcl::TabSheet AnalysisPage{"AnalysisPage"};

  // The tree's icons (also the popup menu's) and its popup menu.
  vcl::ImageList ImageList1{"ImageList1", 16, 16};
  vcl::PopupMenu PocketPopupMenu{"PocketPopupMenu"};
  vcl::MenuItem PocketPopupMenuItem1{"PocketPopupMenuItem1", "Полный расчет"};
  vcl::MenuItem PocketPopupMenuItem2{"PocketPopupMenuItem2", "Расчет трактории"};
  vcl::MenuItem PocketPopupMenuItem3{"PocketPopupMenuItem3", "Расчет силы резания"};
  vcl::MenuItem PocketPopupMenuItem4{"PocketPopupMenuItem4", "Расчет прогиба"};
  vcl::MenuItem PocketPopupMenuItem5{"PocketPopupMenuItem5", "Экспорт траектории в ЧПУ"};

  // Tree column.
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

  // Chart column and bottom row.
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

 private:
  void BuildPocketMenu();
  void BuildVisualizationGroup();
  void BuildAnalysisBottomPanel();
};

}  // namespace wb
