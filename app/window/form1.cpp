/*
 * Builds the window's controls in a fixed order. First come the outer page control and its four
 * captioned pages, then each group's build step, including the inner analysis pages with their
 * captions, the charts and the CNC series. Then it picks the first active pages and the design
 * size, and hooks the events last.
 */
#include "app/window/form1.h"

#include "app/controls/form_layout.h"
#include "platform/ini/ini_store.h"

namespace wb {

using layout::Dock;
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

  BuildFrame();
  BuildLogPage();
  BuildAnalysisPage({{&GeometryPage, "Геометрия"},
                     {&ParametersPage, "Параметры"},
                     {&SynapPage, "Нейросеть"},
                     {&ForcePage, "Сила резания"},
                     {&FreqPage, "Прогиб инструмента"},
                     {&RatingPage, "Сравнение"},
                     {&CNCPage, "ЧПУ"}});
  BuildParametersPage();
  BuildChartPages();
  BuildCncPage();
  BuildSetupPage();
  BuildAboutPage();
  BuildCharts();
  BuildCncSeries();

  // The active pages are chosen only once every build step has added its pages.
  PageControl1.SetActivePage(&AnalysisPage);
  PageControl2.SetActivePage(&GeometryPage);
  PageControl3.SetActivePage(&SynapChartPage);
  // The size of the window at design; everything aligned follows from here.
  SetBounds(0, 0, 800, 576);
  // Hooks come after the bounds are set, and WireScaffold also calls the two bottom-row resize
  // handlers directly, because those rows were sized before their hooks existed.
  WireScaffold();
}

TForm1::~TForm1() {
  // The toolbar must not keep a chart that goes before it.
  TeeCommander.SetPanel(nullptr);
}

}  // namespace wb
