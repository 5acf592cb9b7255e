// Creation and destruction of the window. Until the settings file is read and written here,
// this does the rest of the set-up only: chart styling, the first layout, the toolbar binding
// and the keys' first states.

#include "core/model/tables.h"
#include "core/window/form1.h"

namespace wb {

void TForm1::FormCreate(vcl::Component& /*sender*/) {
  StyleChart(GeometryChart);
  Calculating = false;
  CalculatingPocket = nullptr;
  LayOutPages();
  EmulationPanel.SetColor(vcl::clBlack);
  ToolShape.SetVisible(false);
  for (chart::Chart* c : {&ForceChart, &FreqChart, &SynapChart, &NonLinearChart, &PerimeterChart,
                          &RatingChart, &CNCChart}) {
    StyleChart(*c);
  }
  MaterialCombo.ClearItems();
  for (const TMaterialConst& m : MaterialTable) MaterialCombo.AddItem(std::string(m.Name));
  SpectrumBandBase = 0;
  SpectrumPointsPerDecade = 0;
  SpectrumWindowShift = 1.0;
  ShownPocket = nullptr;
  ShownNode = nullptr;
  FillingParameters = false;
  ShownPocketCopy.Flags = 0;
  PageControl2Change(this);
  StopCalcPocketKey.SetEnabled(false);
  PauseKey.SetDown(false);
  ResultsSaved = true;
  ProgressBar.SetPosition(0);
  CncProgramStream = NewResultStream();
  PocketPopupMenuItem5.SetEnabled(false);
  CNCExportKey.SetEnabled(PocketPopupMenuItem5.Enabled());
}

void TForm1::FormDestroy(vcl::Component& /*sender*/) {
  FreqSeries->SetActive(false);
  FreqSeries->Clear();
  CncProgramStream.reset();
}

}  // namespace wb
