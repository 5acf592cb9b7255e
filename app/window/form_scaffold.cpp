// The frame of the window: chart toolbar binding and its buttons, the network visualisation
// switches, the hooks of the resize rules and the memory label.

#include <cmath>

#include "app/plots/chart_colors.h"
#include "app/plots/chart_fit.h"
#include "app/plots/chart_schemes.h"
#include "app/window/form1.h"
#include "platform/text/format.h"

namespace wb {

namespace colors = chart::colors;

// Every lambda captures this. The controls are the window's own members, so these hooks cannot
// outlive the window.
void TForm1::WireScaffold() {
  PageControl2.OnChange.Add([this](vcl::Component& s) { PageControl2Change(&s); });
  PageControl3.OnChange.Add([this](vcl::Component& s) { PageControl3Change(&s); });
  ButtonOptimize.OnClick.Add([this](vcl::Component& s) { ButtonOptimizeClick(s); });
  ButtonBW.OnClick.Add([this](vcl::Component& s) { ButtonBWClick(s); });
  PocketTreeView.OnChange.Add([this](vcl::Component& s) { PocketTreeViewChange(s); });
  // All seven switches share one handler, which recomputes each dependent switch from the current
  // states, so the sender does not matter.
  for (vcl::CheckBox* check :
       {&SynapVisualizationCheck, &SynapExtremumVisualizationCheck, &SynapSpiralVisualizationCheck,
        &SynapSpiral1Check, &SynapSpiral2Check, &SynapOffsetCheck, &NonRecalcCheck}) {
    check->OnClick.Add([this](vcl::Component& s) { SynapSpiralCheckClick(s); });
  }
  SynapConnectingVisualizationCheck.OnClick.Add(
      [this](vcl::Component& s) { SynapConnectingVisualizationCheckClick(s); });
  ShowMemTimer.OnTimer.Add([this](vcl::Component& s) { ShowMemTimerTimer(s); });

  // The Parameters and Setup hooks are added by their own groups; the Analysis and Log bottom rows
  // are hooked here.
  HookParametersResizes();
  AnalysisBottomPanel.OnResize.Add([this](vcl::Component& s) { AnalysisBottomPanelResize(s); });
  LogBottomPanel.OnResize.Add([this](vcl::Component& s) { LogBottomPanelResize(s); });
  HookSetupResizes();
  // The two bottom rows were sized before their handlers existed.
  AnalysisBottomPanelResize(*this);
  LogBottomPanelResize(*this);
}

void TForm1::LayOutPages() {
  ParametersPageResize(*this);
  ParametersPanel1Resize(*this);
  ParametersPanel2Resize(*this);
  SetupPageResize(*this);
  SetupPanel1Resize(*this);
  SetupPanel2Resize(*this);
}

// ---- Chart toolbar ---------------------------------------------------------------------------

void TForm1::PageControl2Change(vcl::Component* sender) {
  // The Synap page holds several charts on an inner page control, so its binding is decided by
  // PageControl3's active page.
  vcl::TabSheet* page = PageControl2.ActivePage();
  if (page == &SynapPage) {
    PageControl3Change(sender);
  } else {
    TeeCommander.SetPanel(ChartOfPage(page));
  }
  // The buttons follow what the toolbar is actually bound to, which covers the Synap branch too.
  chart::Chart* bound = TeeCommander.Panel();
  for (vcl::SpeedButton* b : {&ButtonOptimize, &ButtonBW, &ButtonExport}) {
    b->SetEnabled(bound != nullptr);
  }
  // The BW button shows the bound chart's scheme through its tag. With no chart, the button's down
  // state is left as it was.
  if (bound != nullptr) ButtonBW.SetDown(bound->Tag() == kBlackWhiteScheme);
}

void TForm1::PageControl3Change(vcl::Component* /*sender*/) {
  vcl::TabSheet* page = PageControl3.ActivePage();
  // Only these three inner pages give the toolbar a chart; any other inner page leaves it with
  // none.
  const bool network = page == &SynapChartPage || page == &NonLinearPage || page == &PerimeterPage;
  TeeCommander.SetPanel(network ? ChartOfPage(page) : nullptr);
}

void TForm1::ResetChartView(chart::Chart* c, chart::Commander* toolbar) {
  if (c == nullptr) return;
  chart::View3D& view = c->View();
  view.elevation = 360;
  view.horizOffset = 0;
  view.orthoAngle = 0;
  view.perspective = 15;
  view.rotation = 0;
  view.tilt = 0;
  view.vertOffset = 0;
  view.zoom = 100;
  // The label is emptied only when this toolbar currently serves the reset chart, so another
  // chart's label stays.
  if (toolbar != nullptr && toolbar->Panel() == c) toolbar->SetLabelText({});
}

void TForm1::ButtonOptimizeClick(vcl::Component& /*sender*/) {
  chart::Chart* c = TeeCommander.Panel();
  if (c == nullptr) return;
  ResetChartView(c, &TeeCommander);
  // Geometry and CNC get the equal-scale fit with false and the Synap chart the same fit with
  // true; every other chart goes back to automatic axes.
  if (c == &GeometryChart || c == &CNCChart) {
    FitChartAxesEqualScale(*c, false);
  } else if (c == &SynapChart) {
    FitChartAxesEqualScale(*c, true);
  } else {
    c->LeftAxis().SetAutomatic(true);
    c->BottomAxis().SetAutomatic(true);
  }
}

void TForm1::ButtonBWClick(vcl::Component& /*sender*/) {
  chart::Chart* c = TeeCommander.Panel();
  if (c == nullptr) return;
  // The button's state after the click is the wanted scheme: down means black and white.
  const bool blackWhite = ButtonBW.Down();
  SetChartBlackWhite(*c, blackWhite);
  if (c == &ForceChart) {
    chart::Legend& legend = ForceChart.GetLegend();
    legend.background = {blackWhite ? colors::kWhite : colors::kBlack, false};
    legend.font.color = blackWhite ? colors::kBlack : colors::kYellow;
    if (blackWhite) {
      // The limit lines keep their own colours on paper.
      for (chart::Series* s : {static_cast<chart::Series*>(ForceToolLimitSeries),
                               static_cast<chart::Series*>(ForceSpindelLimitSeries)}) {
        // Each limit line takes back the colour held in its tag, and only on the way to black and
        // white; switching back does not touch them here.
        s->SetColor(ColorFromTag(s->Tag()));
      }
    }
  } else if (c == &CNCChart) {
    chart::Legend& legend = CNCChart.GetLegend();
    legend.background = {blackWhite ? colors::kWhite : colors::kBlack, false};
    legend.frame.color = blackWhite ? colors::kBlack : colors::kWhite;
    // The panel and axis switch beside the CNC chart follow the scheme too, using window colours
    // rather than chart colours.
    CNCPanel.SetColor(blackWhite ? vcl::clWhite : vcl::clBlack);
    CNCAxisCheck.SetFontColor(blackWhite ? vcl::clBlack : vcl::clYellow);
  }
}

// ---- Tree, running flag, switches ----------------------------------------------------------

void TForm1::PocketTreeViewChange(vcl::Component& /*sender*/) {
  // While a calculation runs, a change of selection does not fire the tree's click handlers. The
  // popup menu opens only while some node is selected.
  if (!Calculating) PocketTreeView.OnClick(PocketTreeView);
  PocketPopupMenu.SetAutoPopup(PocketTreeView.Selected() != nullptr);
}

// Only Reload is switched here; on each tick the memory timer recomputes it from Calculating and
// the Load key.
void TForm1::SetCalculating(bool running) {
  Calculating = running;
  ReloadKey.SetEnabled(!running);
}

void TForm1::ExitKeyClick(vcl::Component& /*sender*/) {
  ports_.boxes.ShowMessage(
      {"Эта функция пока не реализована.\nИспользуйте меню Unigraphics: «Файл->Утилиты->Выгрузка "
       "динамической библиотеки...»",
       {},
       vcl::MsgIcon::kNone,
       vcl::MsgButtons::kOk});
}

void TForm1::SynapSpiralCheckClick(vcl::Component& /*sender*/) {
  // Example: with only the offset switch checked, any is true but spiral is false, so wave
  // expansion stays disabled while the other switches are enabled.
  const bool spiral = SynapSpiral1Check.Checked() || SynapSpiral2Check.Checked();
  const bool any = spiral || SynapOffsetCheck.Checked();
  const bool clip = AnimationCheck.Checked();
  SynapVisualizationCheck.SetEnabled(any);
  SynapExtremumVisualizationCheck.SetEnabled(any);
  // Full extremum needs the extremum switch checked or animation on. Wave expansion likewise needs
  // the spiral switch checked or animation on.
  SynapFullExtremumVisualizationCheck.SetEnabled(
      any && (SynapExtremumVisualizationCheck.Checked() || clip));
  SynapSpiralVisualizationCheck.SetEnabled(any);
  SynapWaveExpansionVisualizationCheck.SetEnabled(
      spiral && (SynapSpiralVisualizationCheck.Checked() || clip));
  SynapConnectingVisualizationCheck.SetEnabled(any);
}

void TForm1::SynapConnectingVisualizationCheckClick(vcl::Component& /*sender*/) {
  SpiralSeries3->SetActive(SynapConnectingVisualizationCheck.Checked());
}

// ---- Memory label ----------------------------------------------------------------------------

void TForm1::ShowMemTimerTimer(vcl::Component& /*sender*/) {
  UpdateMemoryLabel();
  // Reload is off whenever Load is (a run, stopped or not, until it has returned; a save or
  // a load): both replace the pockets that one may be working on.
  ReloadKey.SetEnabled(!Calculating && LoadKey.Enabled());
}

void TForm1::UpdateMemoryLabel() {
  const std::optional<vcl::MemoryStatus> status = ports_.memory.SystemMemory();
  // The total is physical memory plus page file, in bytes, summed before conversion to double.
  const double total =
      status ? static_cast<double>(status->totalPhysical + status->totalPageFile) : 0.0;
  // No total would divide by zero: it is as good as no answer.
  if (!status || total <= 0) {
    MemLabel.SetCaption("Ошибка! Невозможно определить размер свободной памяти");
    return;
  }
  const double free = static_cast<double>(status->availablePhysical + status->availablePageFile);
  // Used is this process's memory, not the system's, so it is not total minus free.
  const double used = static_cast<double>(ports_.memory.ProcessMemoryInUse());
  // Example: 2147483648 bytes free of 8589934592 gives 25%, and free shows as 2048.0 Mb, bytes
  // divided by 1048576.
  const int percent = static_cast<int>(std::nearbyint(100.0 * free / total));
  MemLabel.SetCaption(text::Format("Используется %.1f Мб, свободно %.1f Мб (%d%%) памяти",
                                   used / 1048576.0, free / 1048576.0, percent));
}

}  // namespace wb
