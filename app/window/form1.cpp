#include "app/window/form1.h"

#include "app/pages/cnc_page.h"
#include "app/window/form_layout.h"
#include "app/window/tree_icons.h"
#include "platform/ini/ini_store.h"

namespace wb {

using layout::Dock;
using layout::Put;
using layout::Titled;
using vcl::Align;

TForm1::TForm1(vcl::UiPorts& ports) : vcl::Form("Form1"), ports_(ports) {
  SetCaption("Form1");
  Dock(PageControl1, *this, Align::kClient);
  for (vcl::TabSheet* page : {&LogPage, &AnalysisPage, &SetupPage, &AboutPage}) {
    PageControl1.AddPage(*page);
  }
  Titled(LogPage, "Журнал");
  Titled(AnalysisPage, "Анализ");
  Titled(SetupPage, "Настройки");
  Titled(AboutPage, "О программе");

  BuildComponents();
  BuildLogPage();
  BuildAnalysisPage();
  BuildParametersPage(ParametersPage);
  BuildChartPages();
  BuildCncPage();
  BuildSetupPage();
  BuildAboutPage();
  BuildCharts();

  PageControl1.SetActivePage(&AnalysisPage);
  PageControl2.SetActivePage(&GeometryPage);
  PageControl3.SetActivePage(&SynapChartPage);
  // The size of the window at design; everything aligned follows from here.
  SetBounds(0, 0, 800, 576);
  WireScaffold();
  SaveLogKey.OnClick.Add([this](vcl::Component& s) { Log.SaveLogKeyClick(s); });
  ClearLogMemoKey.OnClick.Add([this](vcl::Component& s) { Log.ClearLogMemoKeyClick(s); });
  Parameters.HookEvents();
  Setup.HookEvents();
  Cnc = std::make_unique<CncPage>(CncPageBinding{*this, TeeCommander, CNCExportKey, RapidEdit,
                                                 PocketTreeView, Epsilon, Services, ports_});
}

TForm1::~TForm1() {
  // The toolbar must not keep a chart that goes before it.
  TeeCommander.SetPanel(nullptr);
}

void TForm1::BuildComponents() {
  FillTreeIcons(ImageList1);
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
  ShowMemTimer.SetInterval(100);

  Titled(ButtonOptimize, "Оптимизировать", "Оптимизировать масштаб");
  Titled(ButtonBW, "Ч/Б", "Черно-белая палитра");
  ButtonBW.SetToggle(true);
  Titled(ButtonExport, "Экспорт", "Экспортировать график");
}

void TForm1::BuildAnalysisPage() {
  Dock(AnalysisBottomPanel, AnalysisPage, Align::kBottom, 34);
  Dock(ProgressBar, AnalysisPage, Align::kBottom, 8);
  ProgressBar.SetHint("Прогресс текущей операции");
  Dock(Panel3, AnalysisPage, Align::kLeft, 190);
  Dock(Splitter1, AnalysisPage, Align::kLeft, 4);
  Dock(Panel4, AnalysisPage, Align::kClient);

  Dock(PocketCountLabel, Panel3, Align::kTop, 20);
  PocketCountLabel.SetAlignment(vcl::TextAlign::kCenter);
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
  for (vcl::TabSheet* page :
       {&GeometryPage, &ParametersPage, &SynapPage, &ForcePage, &FreqPage, &RatingPage, &CNCPage}) {
    PageControl2.AddPage(*page);
  }
  Titled(GeometryPage, "Геометрия");
  Titled(ParametersPage, "Параметры");
  Titled(SynapPage, "Нейросеть");
  Titled(ForcePage, "Сила резания");
  Titled(FreqPage, "Прогиб инструмента");
  Titled(RatingPage, "Сравнение");
  Titled(CNCPage, "ЧПУ");
  BuildAnalysisBottomPanel();
}

void TForm1::BuildVisualizationGroup() {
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
    s.check.SetChecked(&s.check != &NoSoundCheck);
    top += 21;
  }
  VisualizationGroup.SetHeight(top + 6);
}

void TForm1::BuildAnalysisBottomPanel() {
  // Wide enough for the longest captions the result browser gives the detail list and Start.
  AnalysisBottomPanel.SetWidth(800);
  Put(CalcDetailCombo, AnalysisBottomPanel, 4, 6, 170, layout::kFieldH);
  CalcDetailCombo.SetItems(
      {"Полный расчет", "Расчет траектории", "Сила резания", "Прогиб инструмента"});
  CalcDetailCombo.SetItemIndex(0);
  Put(StartCalcPocketKey, AnalysisBottomPanel, 178, 5, 130, 25);
  Titled(StartCalcPocketKey, "Расчитать", "Начать расчет");
  Put(StopCalcPocketKey, AnalysisBottomPanel, 312, 5, 78, 25);
  Titled(StopCalcPocketKey, "Остановить", "Остановить расчет");
  Put(PauseKey, AnalysisBottomPanel, 394, 5, 50, 25);
  Titled(PauseKey, "Пауза", "Приостановить операцию");
  PauseKey.SetToggle(true);
  Put(SaveKey, AnalysisBottomPanel, 448, 5, 70, 25);
  Titled(SaveKey, "Сохранить", "Сохранить результаты расчетов в файл");
  Put(LoadKey, AnalysisBottomPanel, 522, 5, 70, 25);
  Titled(LoadKey, "Загрузить", "Загрузить результаты расчетов из файла");
  Put(CNCExportKey, AnalysisBottomPanel, 596, 5, 40, 25);
  Titled(CNCExportKey, "ЧПУ", "Экспортировать управляющую программу ЧПУ в файл");
  Put(MemLabel, AnalysisBottomPanel, 642, 10, 56, 16);
  Put(ReloadKey, AnalysisBottomPanel, 700, 5, 76, 25);
  Titled(ReloadKey, "Обновить",
         "Обновить геометрию (загрузить геометрию активной части из Unigraphics)");
}

void TForm1::BuildAboutPage() {
  Put(AboutTitleLabel, AboutPage, 24, 24, 700, 20);
  AboutTitleLabel.SetCaption("Synavor: анализ и оптимизация фрезерной обработки карманов");
  const char* lines[] = {
      "Траектории инструмента по стратегиям САМ системы и клеточной нейронной сети.",
      "Эмуляция резания с защитой от перегрузок: сила, время и производительность обработки.",
      "Прогиб инструмента и спектр силы резания с учетом резонанса шпинделя и заготовки.",
      "Сравнение стратегий, программы ЧПУ, сохранение и загрузка результатов расчетов.",
  };
  vcl::Label* labels[] = {&AboutTextLabel1, &AboutTextLabel2, &AboutTextLabel3, &AboutTextLabel4};
  int top = 64;
  for (int i = 0; i < 4; ++i) {
    Put(*labels[i], AboutPage, 24, top, 740, 36);
    labels[i]->SetCaption(lines[i]);
    top += 40;
  }
}

}  // namespace wb
