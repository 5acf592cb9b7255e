#pragma once
// The Save and Load keys of the results file, the unsaved-results guard and the window's close
// handlers, with the switching of the main keys while a file is written or read.

#include <functional>
#include <string>

#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "model/results/results_file.h"
#include "platform/vcl/vcl.h"

namespace wb {

struct ResultsFileKeysBinding {
  // The window as a frame only: its caption becomes the name of a loaded file, and its close
  // asks about unsaved results first.
  vcl::Form& Window;
  PocketTree& Tree;
  SharedServices& Services;
  EventLog& Log;
  vcl::MessageBoxPort& Boxes;
  vcl::FileDialogPort& Files;
  vcl::CursorPort& Cursor;
  vcl::PumpPort& Pump;

  // The keys switched together, and the Stop key that stays off.
  vcl::Control& StartCalcPocketKey;
  vcl::Control& CalcDetailCombo;
  vcl::Control& SaveKey;
  vcl::Control& LoadKey;
  vcl::Control& CNCExportKey;
  vcl::Control& ReloadKey;
  vcl::Control& StopCalcPocketKey;
  vcl::ProgressBar& ProgressBar;

  // The Setup values saved with the results.
  vcl::Edit& MaxFeedAccelerationEdit;
  vcl::Edit& SpindelPowerEdit;
  vcl::SpinEdit& SpindelEfficiencySpin;
  vcl::Edit& SafetyDistanceRecommendationEdit;
  vcl::CheckBox& IdentToolCheck;

  bool& ResultsSaved;
  const bool& Calculating;
  TPocketData& ShownPocketCopy;
  // Shows the analysis and geometry pages with the first node.
  std::function<void()> GoToAnalysisPage;
  // Checks each loaded pocket's values as the Parameters page would.
  std::function<void(TPocketData&)> RefuseLoadedValues;
};

class ResultsFileKeys {
 public:
  // Hooks the Save and Load keys' clicks and the window's close handlers.
  explicit ResultsFileKeys(ResultsFileKeysBinding binding);
  ~ResultsFileKeys();
  ResultsFileKeys(const ResultsFileKeys&) = delete;
  ResultsFileKeys& operator=(const ResultsFileKeys&) = delete;

  void SaveKeyClick(vcl::Component& sender);
  void LoadKeyClick(vcl::Component& sender);
  void LoadResultsFile(const std::string& fileName);
  // True when the caller may go on: nothing unsaved, or the user saved or gave it up.
  bool ConfirmDiscardResults();
  void FormCloseQuery(vcl::Component& sender, bool& canClose);
  void FormClose(vcl::Component& sender);
  void SetKeysEnabled(bool on);

  // A save or a load is under way: both pump messages, so a handler that runs meanwhile
  // (a close, an unload) must not take the window away under them.
  bool Busy() const { return busy_ > 0; }
  // Ends a running load at its next progress report, without a box; a save goes on.
  void StopLoad() { stopLoad_ = true; }

 private:
  void Save();
  ResultsSettingsBlock SettingsOfControls() const;
  void ApplySettings(const ResultsSettingsBlock& settings);
  void ErrorBox(const std::string& text);
  // The highest stage any operation of the tree has reached.
  std::uint32_t HighestStage() const;

  ResultsFileKeysBinding b_;
  int busy_ = 0;
  bool stopLoad_ = false;
  int saveHandler_ = 0;
  int loadHandler_ = 0;
  int closeHandler_ = 0;
};

}  // namespace wb
