// A long calculation in the real window (Qt widgets, the workbench's own exports, a host that
// hands over pockets and answers path requests) while timers on the Qt event loop click Stop,
// Pause, Save, Load and Reload at random. The run is restarted until every pocket is done;
// then its results must agree with themselves, survive a save and load, and equal those of a
// run nobody interrupted.
//
// WB_LONG_RUN_POCKETS (default 3) and WB_LONG_RUN_CLICKS (default 12) size the run;
// WB_LONG_RUN_SEED replays the clicks of a seed printed by an earlier run.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/pockets/pocket_tree.h"
#include "app/qt/qt_shell.h"
#include "app/workbench.h"
#include "model/force_sample.h"
#include "model/result_stream.h"
#include "model/results/plain_io.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"
#include "platform/qtview/qt_palette.h"
#include "platform/vcl/system_ports.h"
#include "tests/chart/qt/qt_app.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
namespace St = OperationStatus;
using vcl::ModalResult;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

std::vector<std::uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The plain content of a results file, its pockets' feature tags set to 0.
std::vector<std::uint8_t> ContentWithoutTags(const fs::path& file) {
  ResultsDocument doc;
  const ResultsFileLoad load = ReadResultsFile(file, doc);
  EXPECT_TRUE(load.Opened && load.Outcome.Code == ResultsFileCode::kOk) << file;
  for (DocumentNode& node : doc.Nodes) {
    if (node.Pocket) node.Pocket->FeatureTag = 0;
  }
  VectorPlainOut out;
  WriteResultsContent(out, doc.SettingsBlock, doc.Saved());
  return out.Bytes();
}

// Boxes and file dialogs answered without a user: at random while the clicks go on, with the
// answers that keep the results afterwards. Beep, cursor and the pump are the real ones, so
// that the timers of the Qt event loop fire inside the calculation's pumps.
class MonkeyUi : public vcl::MessageBoxPort, public vcl::FileDialogPort {
 public:
  explicit MonkeyUi(std::mt19937& random) : random_(random) {}

  bool randomAnswers = true;
  fs::path saveTo;    // every save goes here
  fs::path loadFrom;  // an open dialog names it when it exists, else is cancelled
  std::vector<std::string> boxes;

  ModalResult ShowMessage(const vcl::MessageBoxRequest& request) override {
    boxes.push_back(request.text);
    switch (request.buttons) {
      case vcl::MsgButtons::kOk:
        return ModalResult::kOk;
      case vcl::MsgButtons::kOkCancel:
        return Pick({ModalResult::kOk, ModalResult::kCancel}, ModalResult::kOk);
      case vcl::MsgButtons::kYesNo:
        return Pick({ModalResult::kYes, ModalResult::kNo}, ModalResult::kYes);
      case vcl::MsgButtons::kYesNoCancel:
        return Pick({ModalResult::kYes, ModalResult::kNo, ModalResult::kCancel}, ModalResult::kNo);
    }
    return ModalResult::kCancel;
  }
  std::optional<vcl::FileDialogResult> OpenFile(const vcl::FileDialogRequest&) override {
    if (loadFrom.empty() || !fs::exists(loadFrom)) return std::nullopt;
    return vcl::FileDialogResult{loadFrom.string(), 1};
  }
  std::optional<vcl::FileDialogResult> SaveFile(const vcl::FileDialogRequest&) override {
    if (randomAnswers && random_() % 8 == 0) return std::nullopt;  // the user cancels
    return vcl::FileDialogResult{saveTo.string(), 1};
  }

 private:
  ModalResult Pick(std::initializer_list<ModalResult> answers, ModalResult settled) {
    if (!randomAnswers) return settled;
    return answers.begin()[random_() % answers.size()];
  }
  std::mt19937& random_;
};

// The window on Qt as the workbench library shows it, with the monkey answering its boxes.
class MonkeyShell : public QtWindowShell {
 public:
  explicit MonkeyShell(std::mt19937& random) : monkey(random) {}
  vcl::UiPorts& Ports() override {
    QtWindowShell::Ports();
    return ports_;
  }
  MonkeyUi monkey;

 private:
  qtview::QtUiPorts qt_;
  vcl::SystemClockPort clock_;
  vcl::SystemMemoryPort memory_;
  vcl::UiPorts ports_{monkey, monkey, qt_, qt_, qt_, clock_, memory_};
};

// The host: N rectangular pockets of growing size, each path a plunge and two straight cuts
// inside its pocket, and a reload that hands every pocket over anew.
struct Host {
  static inline Workbench* bench = nullptr;
  static inline int pockets = 0;
  static inline int requests = 0;

  static double Side(int i) { return 40.0 + 4.0 * i; }

  static void HandOver() {
    for (int i = 0; i < pockets; ++i) {
      THostPocketData h{};
      h.Kind = 1;
      h.FeatureTag = 100 + static_cast<std::uint32_t>(i);
      h.GeometryTag = h.FeatureTag;  // a load keeps it, and clears the feature tag
      const double s = Side(i);
      h.Area = s * s;
      h.Depth = 10;
      bench->AddPocket(&h);
      const double points[] = {0, 0, 0, s, 0, 0, s, s, 0, 0, s, 0, 0, 0, 0};
      bench->AddFloorCurve(points, 5, h.GeometrySeries);
    }
  }

  static std::int32_t CalcPocket(void* operation, std::int32_t /*hostMode*/) {
    ++requests;
    auto* op = static_cast<TOperationData*>(operation);
    const int i = static_cast<int>(op->Pocket->GeometryTag) - 100;
    const auto s = static_cast<float>(Side(i));
    bench->AddLineMotion(op, 0, 2, s / 2, 15);
    bench->AddLineMotion(op, 600, 2, s / 2, 5);
    bench->AddLineMotion(op, 600, s - 10, s / 2, 5);
    bench->AddLineMotion(op, 600, s - 10, s - 10, 5);
    bench->AddLineMotion(op, 0, s - 10, s - 10, 15);
    return 1;
  }

  static void Reload() {
    bench->DestroyPockets();
    HandOver();
  }
};

struct OpResult {
  std::vector<std::uint8_t> motion, forces;
};
// Pocket and strategy row: the results of every operation.
using Results = std::map<std::pair<int, int>, OpResult>;

class Window {
 public:
  Window(const fs::path& folder, int pockets, std::mt19937& random)
      : shell_(random), bench_(shell_, pocketPort_) {
    Host::bench = &bench_;
    Host::pockets = pockets;
    bench_.AddCallBack(reinterpret_cast<void*>(&Host::CalcPocket), 1);
    bench_.AddCallBack(reinterpret_cast<void*>(&Host::Reload), 2);
    bench_.ShowForm(nullptr, (folder / "libCavitor.so").string(), "");
    bench_.SetUnits(1);
    Host::HandOver();
    TForm1& f = Form();
    // The host's six strategies, the emulation and spectrum shown, no clips.
    const std::vector<vcl::CheckBox*> strategies{
        &f.ZigCheck,          &f.ZigZagCheck,       &f.OffsetOutCheck,
        &f.OffsetInCheck,     &f.LoopCheck,         &f.TrochoidalCheck,
        &f.SynapSpiral1Check, &f.SynapSpiral2Check, &f.SynapOffsetCheck};
    for (std::size_t i = 0; i < strategies.size(); ++i) {
      strategies[i]->SetChecked(static_cast<int>(i) < kHostOperationCount);
    }
    // The path's turn lasts 10 s an operation: shown, it would be most of the run.
    f.ToolPathVisualizationCheck.SetChecked(false);
    f.EmulationVisualizationCheck.SetChecked(true);
    f.FrequencyVisualizationCheck.SetChecked(true);
    f.AnimationCheck.SetChecked(false);
    f.NonRecalcCheck.SetChecked(true);
    f.CalcDetailCombo.SetItemIndex(0);
  }
  ~Window() {
    if (Form().Calculating) Click("StopCalcPocketKey");
    bench_.Unload(false);
    Host::bench = nullptr;
  }

  TForm1& Form() const { return *bench_.Form1(); }
  MonkeyUi& Monkey() { return shell_.monkey; }

  // A click on the key's widget, as a user's: nothing happens while it is disabled.
  void Click(const char* name) {
    auto* button = shell_.Window()->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  bool Enabled(const char* name) const {
    const auto* button = shell_.Window()->findChild<QAbstractButton*>(name);
    return button != nullptr && button->isEnabled();
  }

  // Every pocket's every host strategy has reached the deflection stage.
  bool Done() const {
    TForm1& f = Form();
    const int pockets = f.PocketTreeView.TopCount() - 1;
    if (pockets != Host::pockets) return false;
    for (int p = 1; p <= pockets; ++p) {
      const vcl::TreeNode& node = f.PocketTreeView.TopItem(p);
      if (node.Count() < kHostOperationCount) return false;
      for (int k = 0; k < kHostOperationCount; ++k) {
        const TOperationData* op = PocketTree::OperationOf(node.Item(k));
        if (!op || St::Stage(op->Status) != St::kStageDeflection) return false;
      }
    }
    return true;
  }

  // Starts the part's calculation; returns when it has ended (finished or stopped).
  void StartPart() {
    TForm1& f = Form();
    f.PocketTreeView.SetSelected(&f.PocketTreeView.TopItem(0));
    Click("StartCalcPocketKey");
  }

  // Every operation's stage agrees with what its streams hold, and every pocket's flags with
  // its operations' stages.
  void ExpectConsistent(const std::string& when) const {
    SCOPED_TRACE(when);
    TForm1& f = Form();
    for (int p = 1; p < f.PocketTreeView.TopCount(); ++p) {
      vcl::TreeNode& node = f.PocketTreeView.TopItem(p);
      const TPocketData* pocket = PocketTree::PocketOf(node);
      ASSERT_NE(pocket, nullptr);
      std::vector<const TOperationData*> ops;
      for (int k = 0; k < node.Count(); ++k) {
        const TOperationData* op = PocketTree::OperationOf(node.Item(k));
        ASSERT_NE(op, nullptr);
        ops.push_back(op);
        SCOPED_TRACE(node.Text() + " / " + node.Item(k).Text());
        const std::uint32_t stage = St::Stage(op->Status);
        EXPECT_EQ(St::FailedStage(op->Status), 0u);
        if (stage >= St::kStageToolPath) {
          EXPECT_GT(op->MotionStream->Size(), 0);
        }
        if (stage >= St::kStageEmulation) {
          EXPECT_GT(op->ForceSampleStream->Size(), 0);
          EXPECT_EQ(op->ForceSampleStream->Size() % TForceSample::Size, 0);
          EXPECT_GT(op->Duration, 0);
        }
        if (stage >= St::kStageDeflection) {
          EXPECT_GE(op->MaxDeflection, 0);
        }
      }
      EXPECT_EQ(pocket->Flags & PocketFlags::kResultKinds, PocketFlagsFromStages(ops))
          << node.Text();
    }
  }

  Results Collect() const {
    Results all;
    TForm1& f = Form();
    for (int p = 1; p < f.PocketTreeView.TopCount(); ++p) {
      vcl::TreeNode& node = f.PocketTreeView.TopItem(p);
      for (int k = 0; k < node.Count(); ++k) {
        const TOperationData* op = PocketTree::OperationOf(node.Item(k));
        all[{p, k}] = {op->MotionStream->PlainCopy(), op->ForceSampleStream->PlainCopy()};
      }
    }
    return all;
  }

 private:
  MonkeyShell shell_;
  PocketPort pocketPort_;
  Workbench bench_;
};

// Runs the event loop for about `ms` milliseconds.
void Idle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Clicks of random keys at random moments, `left` of them, from the Qt event loop.
class Clicker {
 public:
  Clicker(Window& window, std::mt19937& random, int clicks)
      : window_(window), random_(random), left_(clicks) {
    if (left_ > 0) Next();
  }
  int Left() const { return left_; }
  std::map<std::string, int> counts;

 private:
  void Next() {
    QTimer::singleShot(static_cast<int>(20 + random_() % 400), &context_, [this] {
      static const char* const kKeys[] = {"StopCalcPocketKey", "PauseKey", "SaveKey", "LoadKey",
                                          "ReloadKey"};
      // A user clicks the keys that are on, mostly; now and then one that is off.
      std::vector<const char*> keys;
      for (const char* k : kKeys) {
        if (window_.Enabled(k)) keys.push_back(k);
      }
      if (keys.empty() || random_() % 8 == 0) keys.assign(std::begin(kKeys), std::end(kKeys));
      const char* key = keys[random_() % keys.size()];
      ++counts[std::string(key) + (window_.Enabled(key) ? "" : " (off)")];
      if (std::getenv("WB_LONG_RUN_TRACE")) {
        std::cerr << "click " << key << (window_.Enabled(key) ? "" : " (off)")
                  << (window_.Form().Calculating ? " calculating" : "") << std::endl;
      }
      // The next click is due before this one returns: a save or load pumps events too.
      const bool last = --left_ == 0;
      if (!last) Next();
      // The last click leaves no pause behind: nobody would be left to end it. A pause left
      // down before a last Save or Load would hold that load in its progress for ever.
      if (last && window_.Form().PauseKey.Down()) window_.Click("PauseKey");
      window_.Click(key);
      if (last && window_.Form().PauseKey.Down()) window_.Click("PauseKey");
    });
  }

  Window& window_;
  std::mt19937& random_;
  int left_;
  QObject context_;  // a click still due goes with the clicker
};

class LongRun : public ::testing::Test {
 protected:
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    dir_ = fs::path(::testing::TempDir()) / ("reliability_long_run_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "plain");
    fs::create_directories(dir_ / "clicked");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LongRun, RandomClicksLeaveConsistentResultsEqualToAnUninterruptedRun) {
  const int pockets = EnvInt("WB_LONG_RUN_POCKETS", 3);
  const int clicks = EnvInt("WB_LONG_RUN_CLICKS", 12);
  const auto seed = static_cast<std::uint32_t>(EnvInt("WB_LONG_RUN_SEED", std::random_device{}()));
  std::cout << "long run: " << pockets << " pockets, " << clicks
            << " clicks, WB_LONG_RUN_SEED=" << seed << std::endl;
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);

  Results plain;
  {
    Window window(dir_ / "plain", pockets, random);
    window.StartPart();
    ASSERT_TRUE(window.Done());
    window.ExpectConsistent("uninterrupted");
    plain = window.Collect();
  }
  ASSERT_EQ(plain.size(), static_cast<std::size_t>(pockets * kOperationCount));

  Window window(dir_ / "clicked", pockets, random);
  MonkeyUi& monkey = window.Monkey();
  monkey.saveTo = dir_ / "clicked" / "results.syp";
  monkey.loadFrom = monkey.saveTo;
  int starts = 0;
  {
    Clicker clicker(window, random, clicks);
    while (!window.Done() || clicker.Left() > 0) {
      ASSERT_LT(starts, clicks + 5) << "the calculation never ends";
      if (!window.Done()) {
        window.StartPart();
        ++starts;
      }
      // The keys of an idle window get their clicks too.
      Idle(static_cast<int>(random() % 1000));
      ASSERT_FALSE(window.Form().Calculating);
      window.ExpectConsistent("after start " + std::to_string(starts));
      if (HasFatalFailure()) return;
    }
    std::cout << "clicks:";
    for (const auto& [key, n] : clicker.counts) std::cout << " " << key << " " << n;
    std::cout << "; starts " << starts << ", boxes " << monkey.boxes.size() << "\n";
  }
  ASSERT_TRUE(window.Done());
  window.ExpectConsistent("finished");
  const Results clicked = window.Collect();
  ASSERT_EQ(clicked.size(), plain.size());
  for (const auto& [key, result] : plain) {
    SCOPED_TRACE("pocket " + std::to_string(key.first) + ", row " + std::to_string(key.second));
    EXPECT_TRUE(clicked.at(key).motion == result.motion);
    EXPECT_TRUE(clicked.at(key).forces == result.forces);
  }

  // Saved, loaded and saved again: the same content but for the pockets' feature tags, which
  // a load clears; saved once more, the same bytes.
  monkey.randomAnswers = false;
  const fs::path first = dir_ / "clicked" / "first.syp";
  const fs::path second = dir_ / "clicked" / "second.syp";
  monkey.saveTo = first;
  window.Click("SaveKey");
  ASSERT_TRUE(fs::exists(first));
  monkey.loadFrom = first;
  window.Click("LoadKey");
  window.ExpectConsistent("loaded");
  EXPECT_TRUE(window.Done());
  const Results loaded = window.Collect();
  EXPECT_TRUE(loaded.size() == clicked.size());
  for (const auto& [key, result] : clicked) {
    EXPECT_TRUE(loaded.count(key) && loaded.at(key).motion == result.motion &&
                loaded.at(key).forces == result.forces)
        << "pocket " << key.first << ", row " << key.second;
  }
  monkey.saveTo = second;
  window.Click("SaveKey");
  EXPECT_TRUE(ContentWithoutTags(first) == ContentWithoutTags(second));
  const fs::path third = dir_ / "clicked" / "third.syp";
  monkey.loadFrom = second;
  window.Click("LoadKey");
  monkey.saveTo = third;
  window.Click("SaveKey");
  EXPECT_TRUE(Bytes(second) == Bytes(third));
}

}  // namespace
}  // namespace wb
