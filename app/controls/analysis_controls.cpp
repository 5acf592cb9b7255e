/*
 * Builds the Analysis page. The page holds the bottom key row and the progress bar, then a
 * 190-wide tree column, a splitter and the chart column filling the rest. BuildAnalysisPage is the
 * entry point and calls the private builders for the popup menu, the visualisation switches and
 * the bottom row. The chart pages it receives go into PageControl2 in the caller's order.
 * AnalysisBottomPanelResize keeps the Reload key at the right end and stretches the memory label,
 * working from the lefts and widths that BuildAnalysisBottomPanel sets.
 */
#include "app/controls/analysis_controls.h"

#include "app/controls/form_layout.h"
#include "app/controls/tree_icons.h"

namespace wb {

using layout::Dock;
using layout::Put;
using layout::Titled;
using vcl::Align;

void AnalysisPageControls::BuildAnalysisPage(std::initializer_list<ChartColumnPage> pages) {
  // BuildPocketMenu fills ImageList1, which both the popup menu and the tree below use as their
  // images.
  BuildPocketMenu();
  Dock(AnalysisBottomPanel, AnalysisPage, Align::kBottom, 34);
  Dock(ProgressBar, AnalysisPage, Align::kBottom, 8);
  ProgressBar.SetHint("Прогресс текущей операции");
  Dock(Panel3, AnalysisPage, Align::kLeft, 190);
  Dock(Splitter1, AnalysisPage, Align::kLeft, 4);
  Dock(Panel4, AnalysisPage, Align::kClient);

  Dock(PocketCountLabel, Panel3, Align::kTop, 20);
  PocketCountLabel.SetAlignment(vcl::TextAlign::kCenter);
  // The visualisation scroll box takes 244 pixels at the foot of the tree column with Splitter3
  // above it, and the tree fills what is left.
  Dock(VisualizationScrollBox, Panel3, Align::kBottom, 244);
  Dock(Splitter3, Panel3, Align::kBottom, 4);
  Dock(PocketTreeView, Panel3, Align::kClient);
  PocketTreeView.SetReadOnly(true);
  PocketTreeView.SetImages(&ImageList1);
  PocketTreeView.SetPopupMenu(&PocketPopupMenu);
  PocketTreeView.SetColor(vcl::clWindow);
  BuildVisualizationGroup();

  Dock(TeeCommanderPanel, Panel4, Align::kTop, 30);
  Dock(PageControl2, Panel4, Align::kClient);
  // Every page is added before any is titled, and both loops walk `pages` in the same order, so
  // the tab order matches the caller's list.
  for (const ChartColumnPage& page : pages) PageControl2.AddPage(*page.first);
  for (const ChartColumnPage& page : pages) Titled(*page.first, page.second);
  BuildAnalysisBottomPanel();
}

void AnalysisPageControls::BuildPocketMenu() {
  FillTreeIcons(ImageList1);
  // The items are added in this order, so the menu shows PocketPopupMenuItem1 through
  // PocketPopupMenuItem5 top to bottom.
  for (vcl::MenuItem* item : {&PocketPopupMenuItem1, &PocketPopupMenuItem2, &PocketPopupMenuItem3,
                              &PocketPopupMenuItem4, &PocketPopupMenuItem5}) {
    PocketPopupMenu.Add(*item);
  }
  PocketPopupMenu.SetImages(&ImageList1);
  PocketPopupMenuItem1.SetImageIndex(kIconAllDone);
  PocketPopupMenuItem2.SetImageIndex(kIconRunningToolPath);
  PocketPopupMenuItem3.SetImageIndex(kIconRunningForce);
  PocketPopupMenuItem4.SetImageIndex(kIconRunningDeflection);
  PocketPopupMenuItem5.SetImageIndex(kIconCncExport);
}

void AnalysisPageControls::BuildVisualizationGroup() {
  // The height of 4 is only the starting value; the group's real height is set after the last
  // switch is placed.
  Put(VisualizationGroup, VisualizationScrollBox, 1, 0, 182, 4);
  Titled(VisualizationGroup, "Визуализация:");
  struct Switch {
    vcl::CheckBox& check;
    const char* caption;
    const char* hint;
  };
  const Switch switches[] = {
      {ToolPathVisualizationCheck, "Траектория инструмента",
       "Демонстрировать путь инструмента после его формирования в САМ системе Unigraphics"},
      {EmulationVisualizationCheck, "Эмуляция резания",
       "Демонстрировать эмуляцию процесса резания с помощью растровой графики"},
      {FrequencyVisualizationCheck, "Частотный анализ",
       "Демонстрировать этапы создания частотной карты процесса резания"},
      {SynapVisualizationCheck, "Работа нейронной сети",
       "Демонстрировать этапы анализа кармана клеточной нейронной сетью (сильно замедляет "
       "работу сети)"},
      {SynapExtremumVisualizationCheck, "Построение экстремума",
       "Демонстрации процесс построения линии экстремума (линии симметрии кармана)"},
      {SynapFullExtremumVisualizationCheck, "Все точки экстремума",
       "Данная опция используется для отладки алгоритма построения линии экстремума"},
      {SynapSpiralVisualizationCheck, "Построение нейроспирали",
       "Демонстрировать процесс создания спиральной траектории на основе нейроанализа кармана"},
      {SynapWaveExpansionVisualizationCheck, "Волновое возбуждение",
       "Демонстрировать зоны волнового возбуждения нейросети при построении спиральной "
       "траектории (сильно замедляет работу)"},
      {SynapConnectingVisualizationCheck, "Линии соединения",
       "Демонстрировать линии соединения витков спирали, разорванных границей кармана "
       "(загромождают график)"},
      {NoSoundCheck, "Отключить звуки", "Отключить звуковое сопровождение диалоговых сообщений"},
  };
  int top = layout::kGroupTop;
  for (const Switch& s : switches) {
    Put(s.check, VisualizationGroup, 6, top, 174, layout::kCheckH);
    Titled(s.check, s.caption, s.hint);
    // The switch is found by address: every switch starts checked except NoSoundCheck, so sounds
    // are on by default.
    s.check.SetChecked(&s.check != &NoSoundCheck);
    top += 21;
  }
  // There are ten switches on a 21 step, so `top` ends at kGroupTop + 210, and 6 more pads the
  // group's bottom edge.
  VisualizationGroup.SetHeight(top + 6);
}

void AnalysisPageControls::BuildAnalysisBottomPanel() {
  // Wide enough for the longest captions the result browser gives the detail list and Start.
  AnalysisBottomPanel.SetWidth(800);
  Put(CalcDetailCombo, AnalysisBottomPanel, 4, 6, 170, layout::kFieldH);
  CalcDetailCombo.SetItems(
      {"Полный расчет", "Расчет траектории", "Сила резания", "Прогиб инструмента"});
  // Index 0, the full calculation, is the detail selected at start.
  CalcDetailCombo.SetItemIndex(0);
  Put(StartCalcPocketKey, AnalysisBottomPanel, 178, 5, 130, 25);
  Titled(StartCalcPocketKey, "Расчитать", "Начать расчет");
  Put(StopCalcPocketKey, AnalysisBottomPanel, 312, 5, 78, 25);
  Titled(StopCalcPocketKey, "Остановить", "Остановить расчет");
  Put(PauseKey, AnalysisBottomPanel, 394, 5, 50, 25);
  Titled(PauseKey, "Пауза", "Приостановить операцию");
  // Toggle mode keeps the Pause key down until it is pressed again.
  PauseKey.SetToggle(true);
  // The file keys carry pictures and hints only, so the memory label gets the rest of the row.
  Put(SaveKey, AnalysisBottomPanel, 448, 5, 25, 25);
  Titled(SaveKey, "", "Сохранить результаты расчетов в файл");
  Put(LoadKey, AnalysisBottomPanel, 475, 5, 25, 25);
  Titled(LoadKey, "", "Загрузить результаты расчетов из файла");
  Put(CNCExportKey, AnalysisBottomPanel, 502, 5, 25, 25);
  Titled(CNCExportKey, "", "Экспортировать управляющую программу ЧПУ в файл");
  // The 165 width of MemLabel and the 700 left of ReloadKey are only starting positions;
  // AnalysisBottomPanelResize recomputes both from the panel's client width.
  Put(MemLabel, AnalysisBottomPanel, 533, 10, 165, 16);
  Put(ReloadKey, AnalysisBottomPanel, 700, 5, 76, 25);
  Titled(ReloadKey, "Обновить",
         "Обновить геометрию (загрузить геометрию активной части из Unigraphics)");
}

void AnalysisPageControls::AnalysisBottomPanelResize(vcl::Component& /*sender*/) {
  // With a client width of 800 and Reload 76 wide, Reload's left becomes 800 - 76 - 4 = 720.
  // MemLabel's width then becomes 720 - 533 - 3 = 184.
  ReloadKey.SetLeft(AnalysisBottomPanel.ClientWidth() - ReloadKey.Width() - 4);
  MemLabel.SetWidth(ReloadKey.Left() - MemLabel.Left() - 3);
}

}  // namespace wb
