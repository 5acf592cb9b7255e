/*
 * Connects the Save and Load keys and the window's close handlers to the results file. A save runs
 * dialog, file creation, writing with progress, then a box and log line. A load opens the file
 * once to check it, rebuilds the tree through a TreeResultsSink, applies the saved settings and
 * runs the Parameters-page check on every loaded pocket. Both hold busy_ through a BusyScope and
 * switch the keys with SetKeysEnabled while the message pump runs. ResultsSaved, set only by a
 * successful save, is what ConfirmDiscardResults reads when a load or the close box would drop
 * results.
 */
#include "app/pockets/results_file_keys.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/pockets/loaded_values.h"
#include "app/pockets/tree_results.h"
#include "platform/fs/file_texts.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {
namespace {

using namespace results_texts;

// Why a file written in place could not take its new length; nothing for other failures.
std::string RoomLine(const files::SaveResult& failure) {
  return failure.step == files::SaveResult::kNotReserved
             ? std::string(files::texts::RoomDetail(failure.error))
             : std::string();
}
// 2^20 bytes per megabyte: a size of 3145728 bytes is reported as 3.0.
constexpr double kBytesPerMegabyte = 1048576.0;

// Only the save dialog asks before overwriting an existing file; both hide the read-only box and
// can be resized.
vcl::FileDialogRequest DialogRequest(std::string_view title, bool save) {
  vcl::FileDialogRequest request;
  request.title = std::string(title);
  request.filter = std::string(kFilter);
  request.defaultExt = std::string(kDefaultExt);
  request.overwritePrompt = save;
  request.hideReadOnly = true;
  request.enableSizing = true;
  return request;
}

// Counts a save or a load for as long as it is on the stack.
class BusyScope {
 public:
  // The counter drops in the destructor, so every return path releases it, including the early
  // returns after a failed create or open.
  explicit BusyScope(int& depth) : depth_(depth) { ++depth_; }
  ~BusyScope() { --depth_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& depth_;
};

struct LoadStopped : std::runtime_error {
  LoadStopped() : std::runtime_error("the load was stopped") {}
};

// Rounds to the nearest whole percent: 512 of 2048 bytes gives 25. An empty content size gives 0,
// not a division by zero.
int Percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(
      std::nearbyint(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
}

}  // namespace

ResultsFileKeys::ResultsFileKeys(ResultsFileKeysBinding binding) : b_(std::move(binding)) {
  // The handles returned by Add are kept so the destructor removes exactly these handlers from the
  // shared events.
  saveHandler_ = b_.SaveKey.OnClick.Add([this](vcl::Component& sender) { SaveKeyClick(sender); });
  loadHandler_ = b_.LoadKey.OnClick.Add([this](vcl::Component& sender) { LoadKeyClick(sender); });
  // OnCloseQuery is a single slot, not a list, so this replaces whatever was set before, and the
  // destructor clears it.
  b_.Window.OnCloseQuery = [this](vcl::Component& sender, bool& canClose) {
    FormCloseQuery(sender, canClose);
  };
  closeHandler_ = b_.Window.OnClose.Add([this](vcl::Component& sender) { FormClose(sender); });
}

ResultsFileKeys::~ResultsFileKeys() {
  b_.SaveKey.OnClick.Remove(saveHandler_);
  b_.LoadKey.OnClick.Remove(loadHandler_);
  b_.Window.OnCloseQuery = nullptr;
  b_.Window.OnClose.Remove(closeHandler_);
}

// With on true during a run, only the detail combo comes back: the four file and export keys stay
// off because the run's flag is read here too.
void ResultsFileKeys::SetKeysEnabled(bool on) {
  b_.CalcDetailCombo.SetEnabled(on);
  // During a run (a save asked for by the close box) Start and Stop belong to the run, and
  // the keys that would change the results stay off until it ends.
  for (vcl::Control* key : {&b_.SaveKey, &b_.LoadKey, &b_.CNCExportKey, &b_.ReloadKey}) {
    key->SetEnabled(on && !b_.Calculating);
  }
  // Outside a run, Start follows on and Stop is always off, since no calculation is left to stop
  // after a save or load.
  if (b_.Calculating) return;
  b_.StartCalcPocketKey.SetEnabled(on);
  b_.StopCalcPocketKey.SetEnabled(false);
}

void ResultsFileKeys::ErrorBox(const std::string& text) {
  b_.Services.BeepUnlessSilent();
  b_.Boxes.ShowMessage({text, "", vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

ResultsSettingsBlock ResultsFileKeys::SettingsOfControls() const {
  ResultsSettingsBlock s;
  s.MaxFeedAcceleration = text::StrToFloatLoose(b_.MaxFeedAccelerationEdit.Text());
  s.SpindelPower = text::StrToFloatLoose(b_.SpindelPowerEdit.Text());
  s.SpindelEfficiency = b_.SpindelEfficiencySpin.Value();
  s.SafetyDistance = text::StrToFloatLoose(b_.SafetyDistanceRecommendationEdit.Text());
  s.IdentTool = b_.IdentToolCheck.Checked();
  return s;
}

// A value the page would refuse (an empty edit was saved as NaN) stays out of the control, and
// so out of the settings file: the control keeps its value and the log names the one refused.
void ResultsFileKeys::ApplySettings(const ResultsSettingsBlock& s) {
  // The refusal line gets the field's name, the refused value and the value the edit keeps, read
  // back from its text.
  const auto put = [this](vcl::Edit& edit, double value, std::string_view name) {
    if (IsLoadablePositive(value)) {
      edit.SetText(text::Format("%g", value));
    } else {
      b_.Log.AppendLogLine(LoadedValueRefusal(name, value, {}, text::StrToFloatLoose(edit.Text())));
    }
  };
  put(b_.MaxFeedAccelerationEdit, s.MaxFeedAcceleration, "максимального ускорения приводов подач");
  put(b_.SpindelPowerEdit, s.SpindelPower, "мощности привода шпинделя");
  vcl::SpinEdit& efficiency = b_.SpindelEfficiencySpin;
  // Both spin bounds are inclusive: a value equal to MinValue or MaxValue is taken.
  if (s.SpindelEfficiency >= efficiency.MinValue() &&
      s.SpindelEfficiency <= efficiency.MaxValue()) {
    efficiency.SetValue(s.SpindelEfficiency);
  } else {
    b_.Log.AppendLogLine(LoadedValueRefusal("коэффициента полезного действия привода шпинделя",
                                            s.SpindelEfficiency, {}, efficiency.Value()));
  }
  put(b_.SafetyDistanceRecommendationEdit, s.SafetyDistance,
      "рекомендуемого расстояния до заготовки");
  // The check box has no invalid value, so it is always taken from the file.
  b_.IdentToolCheck.SetChecked(s.IdentTool);
}

void ResultsFileKeys::SaveKeyClick(vcl::Component&) {
  // The key is off during a run, a save and a load; a stray click does nothing.
  if (b_.Calculating || Busy()) return;
  Save();
}

void ResultsFileKeys::Save() {
  // A tree with no top-level node has nothing to write, so the error box comes before any dialog.
  if (b_.Tree.Binding().PocketTreeView.TopCount() == 0) {
    ErrorBox(std::string(kNothingToSave));
    return;
  }
  const auto chosen = b_.Files.SaveFile(DialogRequest(kSaveTitle, true));
  if (!chosen) return;
  const std::string& name = chosen->fileName;
  // Busy starts only after a file name is chosen; a cancelled dialog never counts as a save.
  const BusyScope busy(busy_);
  b_.Pump.ProcessEvents();  // repaint where the dialog was
  auto [writer, created] = CreateResultsFile(name);
  if (!writer) {
    if (created.step == files::SaveResult::kNotCreated) {
      ErrorBox(std::string(files::texts::kCannotCreate) + name + "»" +
               std::string(files::texts::CauseDetail(created.error)));
    } else {
      // The name was made and its first bytes did not fit: a failed write, as later ones.
      ErrorBox(std::string(kCannotSave) + name + "»." +
               SaveErrorDetail(ResultsFileCode::kReadWrite) + RoomLine(created));
    }
    return;
  }
  b_.Cursor.SetCursor(vcl::Cursor::kHourGlass);
  // The keys go off and the events are served once, so the disabled keys and the hourglass show
  // before the write starts.
  SetKeysEnabled(false);
  b_.Pump.ProcessEvents();

  const std::vector<SavedNode> nodes = SavedNodesOf(b_.Tree);
  const std::uint64_t total = ResultsContentSize(nodes);
  b_.ProgressBar.SetEnabled(true);
  b_.Services.ReportProgress(0);
  // The writer reports bytes written against the precomputed total and asks for a pump only when
  // its flag is set.
  const ResultsFileSave result = WriteResultsFile(
      std::move(writer), SettingsOfControls(), nodes, [&](std::uint64_t written, bool pump) {
        b_.Services.ReportProgress(Percent(written, total));
        if (pump) b_.Pump.ProcessEvents();
      });
  const double megabytes = static_cast<double>(result.PackedSize) / kBytesPerMegabyte;
  if (result.Code != ResultsFileCode::kOk) {
    ErrorBox(std::string(kCannotSave) + name + "»." + SaveErrorDetail(result.Code) +
             RoomLine(result.Failure));
  }
  // The progress bar, cursor and keys are restored whether the write failed or not, before any
  // success box is shown.
  b_.ProgressBar.SetPosition(0);
  b_.ProgressBar.SetEnabled(false);
  b_.Cursor.SetCursor(vcl::Cursor::kDefault);
  SetKeysEnabled(true);
  b_.Pump.ProcessEvents();
  // ResultsSaved is set only here, so a failed write leaves ConfirmDiscardResults still asking.
  if (result.Code == ResultsFileCode::kOk) {
    b_.Services.BeepUnlessSilent();
    b_.Boxes.ShowMessage({text::Format(kSavedInfo, megabytes), "", vcl::MsgIcon::kInformation,
                          vcl::MsgButtons::kOk});
    b_.ResultsSaved = true;
    b_.Log.AppendLogLine(text::Format(kSavedLog, name, megabytes));
  }
}

void ResultsFileKeys::LoadResultsFile(const std::string& name) {
  if (Busy()) return;  // one file at a time: the caller refuses a second one
  const BusyScope busy(busy_);
  // A stopped load leaves the flag set, so it is cleared for this one.
  stopLoad_ = false;
  auto reader = SypReader::Open(name);
  if (!reader) {
    ErrorBox(std::string(kCannotOpen) + name + "».");
    return;
  }
  reader.reset();  // ReadResultsFile opens it again; this only tells a missing file early
  b_.Cursor.SetCursor(vcl::Cursor::kHourGlass);
  SetKeysEnabled(false);
  b_.ProgressBar.SetEnabled(true);
  b_.Services.ReportProgress(0);
  // A load empties the tree, so the shown pocket is let go and the copy's flags zeroed before any
  // record is freed.
  b_.Tree.Binding().ShownPocket = nullptr;
  b_.ShownPocketCopy.Flags = 0;

  TreeResultsSink sink(
      b_.Tree, [this](const ResultsSettingsBlock& s) { ApplySettings(s); },
      [this](int percent) {
        b_.Services.ReportProgress(percent);
        if (stopLoad_) throw LoadStopped();  // ends the read like a failure, quietly
      });
  const ResultsFileLoad load = ReadResultsFile(name, sink);
  // Finish runs after every read, also a failed or stopped one.
  sink.Finish();
  const ResultsLoadOutcome& outcome = load.Outcome;
  // Every top-level pocket is checked, even after a failed or stopped read, so whatever was loaded
  // passes the Parameters page's rules.
  if (b_.RefuseLoadedValues) {
    vcl::TreeView& tree = b_.Tree.Binding().PocketTreeView;
    for (int i = 0; i < tree.TopCount(); ++i) {
      if (TPocketData* pocket = PocketTree::PocketOf(tree.TopItem(i)))
        b_.RefuseLoadedValues(*pocket);
    }
  }
  const double megabytes = static_cast<double>(load.PlainRead) / kBytesPerMegabyte;
  if (stopLoad_) {
    // Stopped for the window to go: nothing to report.
  } else if (!load.Opened) {
    // Gone between the two opens: reported as a read failure.
    ErrorBox(std::string(kCannotLoad) + name + "»." + std::string(kReadFailed));
  } else if (outcome.Code != ResultsFileCode::kOk) {
    ErrorBox(std::string(kCannotLoad) + name + "»." + LoadErrorDetail(outcome));
  }
  // The analysis page is shown for every outcome, and before the keys are enabled again.
  if (b_.GoToAnalysisPage) b_.GoToAnalysisPage();
  b_.ProgressBar.SetPosition(0);
  b_.ProgressBar.SetEnabled(false);
  SetKeysEnabled(true);
  b_.Pump.ProcessEvents();
  b_.Cursor.SetCursor(vcl::Cursor::kDefault);
  // The caption and log line change only when the file opened, was read fully and was not stopped.
  if (!stopLoad_ && load.Opened && outcome.Code == ResultsFileCode::kOk) {
    b_.Services.BeepUnlessSilent();
    b_.Log.AppendLogLine(text::Format(kLoadedLog, name, megabytes));
    b_.Window.SetCaption(name);
  }
}

void ResultsFileKeys::LoadKeyClick(vcl::Component&) {
  if (b_.Calculating || Busy()) return;
  // The unsaved-results question comes before the open dialog and may itself run a save.
  if (!ConfirmDiscardResults()) return;
  const auto chosen = b_.Files.OpenFile(DialogRequest(kLoadTitle, false));
  if (!chosen) return;
  b_.Pump.ProcessEvents();
  LoadResultsFile(chosen->fileName);
}

std::uint32_t ResultsFileKeys::HighestStage() const {
  std::uint32_t stage = 0;
  // Only operation nodes carry a TOperationData; pocket and part nodes are skipped, and an empty
  // tree gives stage 0.
  for (const vcl::TreeNode* node : b_.Tree.Binding().PocketTreeView.AllNodes()) {
    if (const TOperationData* op = PocketTree::OperationOf(*node)) {
      stage = std::max(stage, OperationStatus::Stage(op->Status));
    }
  }
  return stage;
}

bool ResultsFileKeys::ConfirmDiscardResults() {
  if (b_.ResultsSaved) return true;
  // Results below the tool-path stage are not worth asking about.
  if (HighestStage() < OperationStatus::kStageToolPath) return true;
  b_.Services.BeepUnlessSilent();
  const vcl::ModalResult answer =
      b_.Boxes.ShowMessage({std::string(kUnsavedQuestion), "", vcl::MsgIcon::kConfirmation,
                            vcl::MsgButtons::kYesNoCancel});
  switch (answer) {
    case vcl::ModalResult::kYes:
      Save();
      // A cancelled save dialog or a failed write leaves ResultsSaved false, so the load or close
      // is refused.
      return b_.ResultsSaved;
    case vcl::ModalResult::kNo:
      return true;
    // Cancel, and any other answer such as closing the box, keeps the results and stops the
    // caller.
    default:
      return false;
  }
}

void ResultsFileKeys::FormCloseQuery(vcl::Component&, bool& canClose) {
  canClose = ConfirmDiscardResults();
}

void ResultsFileKeys::FormClose(vcl::Component&) {
  b_.Services.BeepUnlessSilent();
  b_.Boxes.ShowMessage(
      {std::string(kCloseInfo), "", vcl::MsgIcon::kInformation, vcl::MsgButtons::kOk});
}

}  // namespace wb
