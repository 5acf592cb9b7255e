// Creation and destruction of the window (the rest of the set-up, and the settings file read
// into the controls and written back from them).

#include <cerrno>

#include "app/window/form1.h"
#include "app/window/settings_binding.h"
#include "model/tables.h"
#include "platform/fs/file_texts.h"
#include "platform/ini/ini_store.h"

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

  // Without a module path there is no settings file: every key keeps its default.
  IniFile = std::make_unique<ini::IniStore>(SettingsFilePath(HostModulePath));
  SettingsReadError = 0;
  if (!IniFile->Path().empty() && !IniFile->Load()) SettingsReadError = errno != 0 ? errno : EIO;
  ReadSettings({*this, Epsilon, *this}, *IniFile);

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
  // A file that is there but could not be read holds settings the window never had: it
  // stays as it is (the log said so when the window was made).
  if (IniFile && !IniFile->Path().empty() && !IniFile->KeepsUnreadFile()) {
    WriteSettings({*this, Epsilon, *this}, *IniFile);
    // One box for the whole file; the old file stays as it was.
    if (const files::SaveResult saved = IniFile->Save(); !saved) {
      std::string message(settings_texts::kNotWritten);
      message += IniFile->Path() + "».";
      message += saved.step == files::SaveResult::kNotReserved
                     ? files::texts::RoomDetail(saved.error)
                     : files::texts::CauseDetail(saved.error);
      Ports().boxes.ShowMessage({message, {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
    }
  }
  IniFile.reset();
  CncProgramStream.reset();
}

}  // namespace wb
