// Saving and loading through the window's keys with scripted dialogs and boxes: three
// pockets with nine computed operations each, the caption, the unsaved-results question and
// the keys switched off while a file is written or read.

#include <gtest/gtest.h>

#include <cmath>

#include "app/pockets/results_file_keys.h"
#include "app/pockets/tree_results.h"
#include "model/results/syp_container.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"
#include "tests/results/pocket_rig.h"
#include "tests/results/results_fixture.h"
#include "tests/services/log_rig.h"

namespace wb {
namespace {

using vcl::ModalResult;

struct WindowRig : testing::PocketRig, LogRig {
  vcl::Form window{"Form1"};
  vcl::Button startKey{"StartCalcPocketKey"}, saveKey{"SaveKey"}, loadKey{"LoadKey"},
      cncKey{"CNCExportKey"}, reloadKey{"ReloadKey"}, stopKey{"StopCalcPocketKey"};
  vcl::ComboBox calcDetail{"CalcDetailCombo"};
  vcl::Edit maxFeedAcceleration{"MaxFeedAccelerationEdit"}, spindelPower{"SpindelPowerEdit"},
      safetyDistance{"SafetyDistanceRecommendationEdit"};
  vcl::SpinEdit spindelEfficiency{"SpindelEfficiencySpin"};
  bool calculating = false;
  TPocketData shownCopy{};
  int analysisPageShown = 0;
  ResultsFileKeys keys{ResultsFileKeysBinding{.Window = window,
                                              .Tree = pockets,
                                              .Services = services,
                                              .Log = log,
                                              .Boxes = ui,
                                              .Files = ui,
                                              .Cursor = ui,
                                              .Pump = ui,
                                              .StartCalcPocketKey = startKey,
                                              .CalcDetailCombo = calcDetail,
                                              .SaveKey = saveKey,
                                              .LoadKey = loadKey,
                                              .CNCExportKey = cncKey,
                                              .ReloadKey = reloadKey,
                                              .StopCalcPocketKey = stopKey,
                                              .ProgressBar = progress,
                                              .MaxFeedAccelerationEdit = maxFeedAcceleration,
                                              .SpindelPowerEdit = spindelPower,
                                              .SpindelEfficiencySpin = spindelEfficiency,
                                              .SafetyDistanceRecommendationEdit = safetyDistance,
                                              .IdentToolCheck = identTool,
                                              .ResultsSaved = resultsSaved,
                                              .Calculating = calculating,
                                              .ShownPocketCopy = shownCopy,
                                              .GoToAnalysisPage = [this] { ++analysisPageShown; },
                                              .RefuseLoadedValues = {}}};

  WindowRig() {
    spindelEfficiency.SetRange(0, 100);
    maxFeedAcceleration.SetText("5000");
    spindelPower.SetText("11");
    spindelEfficiency.SetValue(80);
    safetyDistance.SetText("3");
  }

  // Three pockets with nine operations each at the given status, as a calculation leaves them.
  void ThreeComputedPockets(std::uint32_t status = 3) {
    for (int kind = 1; kind <= 3; ++kind) AddOperations(Add(kind), status);
    resultsSaved = false;
  }
  std::string LastLogLine() const { return memo.Lines().empty() ? "" : memo.Lines().back(); }
};

std::string SavedText(const std::filesystem::path& file) {
  return text::Format("Сохранено %.3f Мбайт упакованных данных.",
                      std::filesystem::file_size(file) / 1048576.0);
}

TEST(ResultsFileKeysTest, SaveAndLoadThreePocketsThroughTheWindow) {
  const auto file = testing::ScratchDir("keys_roundtrip") / "three.syp";
  std::vector<std::uint8_t> savedPlain;
  {
    WindowRig rig;
    rig.ThreeComputedPockets();
    bool keysOffWhileWriting = false;
    rig.ui.ScheduleEvent(
        [&] { keysOffWhileWriting = !rig.saveKey.Enabled() && !rig.reloadKey.Enabled(); }, 1);
    rig.ui.ExpectSaveDialog(file.string());
    rig.ui.ExpectBox(ModalResult::kOk);  // the size note, checked below
    rig.keys.SaveKeyClick(rig.saveKey);
    EXPECT_TRUE(keysOffWhileWriting);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(rig.ui.Boxes().size(), 1u);
    EXPECT_EQ(rig.ui.Boxes()[0].request.text, SavedText(file));
    EXPECT_TRUE(rig.resultsSaved);
    EXPECT_NE(rig.LastLogLine().find("!!!!! Данные расчета были сохранены в файл «" +
                                     file.string() + "»"),
              std::string::npos);
    EXPECT_TRUE(rig.saveKey.Enabled());
    EXPECT_FALSE(rig.stopKey.Enabled());
    EXPECT_EQ(rig.ui.Dialogs()[0].request.title, "Сохранение результатов расчета");
    EXPECT_EQ(rig.ui.Dialogs()[0].request.filter, "Файлы Synaptor UG|*.syp|Все файлы|*.*");
    EXPECT_TRUE(rig.ui.Dialogs()[0].request.overwritePrompt);
    savedPlain = testing::PlainOf([&] {
      ResultsDocument doc;
      ReadResultsFile(file, doc);
      return doc;
    }());
  }

  WindowRig rig;
  rig.Add(1);  // something that the load replaces
  rig.maxFeedAcceleration.SetText("1");
  rig.identTool.SetChecked(true);
  rig.ui.ExpectOpenDialog(file.string());
  rig.keys.LoadKeyClick(rig.loadKey);  // nothing computed: no question
  EXPECT_TRUE(rig.ui.Boxes().empty());
  EXPECT_EQ(rig.window.Caption(), file.string());
  ASSERT_EQ(rig.tree.TopCount(), 4);
  EXPECT_EQ(rig.tree.TopItem(0).Text(), "Все карманы:");
  for (int i = 1; i < 4; ++i) {
    const vcl::TreeNode& node = rig.tree.TopItem(i);
    ASSERT_EQ(node.Count(), 9);
    EXPECT_TRUE(node.Expanded());
    const TOperationData* op = PocketTree::OperationOf(node.Item(8));
    EXPECT_EQ(op->Status, 3u);
    EXPECT_EQ(op->Pocket, PocketTree::PocketOf(node));
    EXPECT_EQ(op->MotionStream->Size(), 300);
    EXPECT_EQ(op->MotionStream->Level(), ResultStream::kCompressed);
    EXPECT_EQ(PocketTree::PocketOf(node)->GeometrySeries->ParentChart(), &rig.geometryChart);
  }
  EXPECT_EQ(rig.maxFeedAcceleration.Text(), "5000");
  EXPECT_FALSE(rig.identTool.Checked());
  EXPECT_EQ(rig.countLabel.Caption(), "");
  EXPECT_TRUE(rig.resultsSaved);
  EXPECT_EQ(rig.analysisPageShown, 1);
  EXPECT_NE(rig.LastLogLine().find("!!!!! Данные расчета были загружены из файла «" +
                                   file.string() + "»"),
            std::string::npos);
  // Saving the loaded tree again gives the content of the file.
  VectorPlainOut again;
  WriteResultsContent(again, ResultsSettingsBlock{5000, 11, 80, 3, false},
                      SavedNodesOf(rig.pockets));
  EXPECT_EQ(again.Bytes(), savedPlain);

  // Loaded results count as saved: loading again asks nothing.
  rig.ui.ExpectOpenDialog(file.string());
  rig.keys.LoadKeyClick(rig.loadKey);
  EXPECT_TRUE(rig.ui.Boxes().empty());
  EXPECT_EQ(rig.tree.TopCount(), 4);
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
}

TEST(ResultsFileKeysTest, UnsavedResultsQuestion) {
  const auto dir = testing::ScratchDir("keys_question");
  const std::string question =
      "Вы имеете несохраненные данные предыдущих расчетов\nВы желаете их сохранить?";
  {
    WindowRig rig;  // computed and unsaved: Cancel keeps everything
    rig.ThreeComputedPockets();
    rig.ui.ExpectBox(question, ModalResult::kCancel);
    rig.keys.LoadKeyClick(rig.loadKey);
    EXPECT_EQ(rig.tree.TopCount(), 4);
    EXPECT_TRUE(rig.ui.Boxes()[0].beepBefore);
    EXPECT_EQ(rig.ui.Boxes()[0].request.buttons, vcl::MsgButtons::kYesNoCancel);
  }
  {
    WindowRig rig;  // Yes, then the save dialog cancelled: the window stays open
    rig.ThreeComputedPockets();
    rig.ui.ExpectBox(question, ModalResult::kYes);
    rig.ui.ExpectSaveDialog(std::nullopt);
    bool canClose = true;
    rig.keys.FormCloseQuery(rig.window, canClose);
    EXPECT_FALSE(canClose);
  }
  {
    WindowRig rig;  // Yes and saved: may close
    rig.ThreeComputedPockets();
    rig.ui.ExpectBox(question, ModalResult::kYes);
    rig.ui.ExpectSaveDialog((dir / "q.syp").string());
    rig.ui.ExpectBox(ModalResult::kOk);
    bool canClose = false;
    rig.keys.FormCloseQuery(rig.window, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(std::filesystem::exists(dir / "q.syp"));
  }
  {
    WindowRig rig;  // No gives the results up
    rig.ThreeComputedPockets();
    rig.ui.ExpectBox(question, ModalResult::kNo);
    EXPECT_TRUE(rig.keys.ConfirmDiscardResults());
  }
  {
    WindowRig rig;  // nothing computed, or everything saved: no question
    rig.ThreeComputedPockets(0);
    EXPECT_TRUE(rig.keys.ConfirmDiscardResults());
    rig.ThreeComputedPockets(1);
    rig.resultsSaved = true;
    EXPECT_TRUE(rig.keys.ConfirmDiscardResults());
    EXPECT_TRUE(rig.ui.Boxes().empty());
  }
}

TEST(ResultsFileKeysTest, ErrorsOfSaveAndLoad) {
  const auto dir = testing::ScratchDir("keys_errors");
  WindowRig rig;
  rig.ui.ExpectBox("Отсутствуют данные для записи", ModalResult::kOk);
  rig.keys.SaveKeyClick(rig.saveKey);
  EXPECT_TRUE(rig.ui.Dialogs().empty());

  rig.Add(1);
  const std::string noFolder = (dir / "none" / "a.syp").string();
  rig.ui.ExpectSaveDialog(noFolder);
  rig.ui.ExpectBox("Ошибка!\nНевозможно создать файл «" + noFolder + "»", ModalResult::kOk);
  rig.keys.SaveKeyClick(rig.saveKey);

  const std::string missing = (dir / "missing.syp").string();
  rig.ui.ExpectBox("Ошибка!\nНевозможно открыть файл «" + missing + "».", ModalResult::kOk);
  rig.keys.LoadResultsFile(missing);
  EXPECT_EQ(rig.tree.TopCount(), 1);

  const std::string old = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/version-1.1.syp";
  rig.ui.ExpectBox("Ошибка!\nНевозможно загрузить результаты расчета из файла «" + old +
                       "».\nФайл имеет более раннюю версию «1.1». Необходима версия «1.2».",
                   ModalResult::kOk);
  rig.window.SetCaption("part");
  rig.keys.LoadResultsFile(old);
  EXPECT_EQ(rig.window.Caption(), "part");
  EXPECT_EQ(rig.tree.TopCount(), 1);  // stopped before the tree was emptied
  EXPECT_TRUE(rig.saveKey.Enabled());
  EXPECT_EQ(rig.ui.CurrentCursor(), vcl::Cursor::kDefault);
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
}

// A file refused for its format leaves the window as it was, also when the fault comes only
// after the last node: the box shows over the old tree and settings. A file that fails to
// read still empties the tree first and keeps what was read, as a load always has.
TEST(ResultsFileKeysTest, AFileRefusedForItsFormatLeavesTheWindowAsItWas) {
  struct Case {
    const char* file;
    const char* detail;
    bool windowKept;
  };
  const Case cases[] = {
      {"bytes-after-last-node.syp", "\nФайл имеет неверный формат.", true},
      {"node-text-1-mb.syp", "\nФайл имеет неверный формат.", true},
      {"cut-inside-pocket-record.syp", "\nОшибка чтения файла.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WindowRig rig;
    TPocketData* old = rig.Add(2);
    rig.spindelEfficiency.SetValue(55);  // the files hold 80
    rig.window.SetCaption("part");
    const std::string file = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/" + c.file;
    bool oldTreeUnderTheBox = false;
    rig.ui.ExpectBox(
        "Ошибка!\nНевозможно загрузить результаты расчета из файла «" + file + "»." + c.detail,
        ModalResult::kOk, [&] {
          oldTreeUnderTheBox =
              rig.tree.TopCount() == 1 && PocketTree::PocketOf(rig.tree.TopItem(0)) == old;
        });
    rig.keys.LoadResultsFile(file);
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    EXPECT_EQ(oldTreeUnderTheBox, c.windowKept);
    EXPECT_EQ(rig.spindelEfficiency.Value(), c.windowKept ? 55 : 80);
    EXPECT_EQ(rig.window.Caption(), "part");
    EXPECT_TRUE(rig.loadKey.Enabled());
  }
}

// An edit left invalid is saved as NaN; loaded, it never reaches the edit (nor so the
// settings file): the edit keeps its value and the log names the value refused.
TEST(ResultsFileKeysTest, InvalidSetupValueLeavesTheEditAsItIs) {
  const auto file = testing::ScratchDir("keys_nan") / "nan.syp";
  WindowRig rig;
  rig.ThreeComputedPockets();
  rig.maxFeedAcceleration.SetText("abc");  // saved as NaN
  rig.ui.ExpectSaveDialog(file.string());
  rig.ui.ExpectBox(ModalResult::kOk);
  rig.keys.SaveKeyClick(rig.saveKey);
  rig.maxFeedAcceleration.SetText("1");
  rig.keys.LoadResultsFile(file.string());
  EXPECT_EQ(rig.maxFeedAcceleration.Text(), "1");
  EXPECT_EQ(rig.spindelPower.Text(), "11");
  bool named = false;
  for (const std::string& line : rig.memo.Lines()) {
    named = named || line.find(
                         "*** Ошибка: Файл результатов содержит некорректное значение "
                         "максимального ускорения приводов подач") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(rig.tree.TopCount(), 4);
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
}

TEST(ResultsFileKeysTest, KeysAreRefusedDuringARun) {
  WindowRig rig;
  rig.ThreeComputedPockets();
  rig.calculating = true;
  rig.keys.SaveKeyClick(rig.saveKey);  // no dialog, no box
  rig.keys.LoadKeyClick(rig.loadKey);
  EXPECT_TRUE(rig.ui.Dialogs().empty());
  EXPECT_EQ(rig.tree.TopCount(), 4);
}

TEST(ResultsFileKeysTest, CloseShowsTheHostMenuNote) {
  WindowRig rig;
  rig.ui.ExpectBox(
      "Используйте для закрытия программы меню Unigraphics: «Файл->Утилиты->Выгрузка "
      "динамической библиотеки...»",
      ModalResult::kOk);
  rig.keys.FormClose(rig.window);
  EXPECT_TRUE(rig.ui.Boxes()[0].beepBefore);
}

// The window's own close (its close box in the view) runs the two handlers: the question
// first, and the note only when the window may go.
TEST(ResultsFileKeysTest, ClosingTheWindowAsksThenNotes) {
  const std::string note =
      "Используйте для закрытия программы меню Unigraphics: «Файл->Утилиты->Выгрузка "
      "динамической библиотеки...»";
  struct Case {
    ModalResult answer;
    bool closes;
  };
  for (const Case& c : {Case{ModalResult::kCancel, false}, Case{ModalResult::kNo, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    WindowRig rig;
    rig.ThreeComputedPockets();
    rig.ui.ExpectBox(c.answer);
    if (c.closes) rig.ui.ExpectBox(note, ModalResult::kOk);
    EXPECT_EQ(rig.window.Close(), c.closes);
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    EXPECT_EQ(rig.tree.TopCount(), 4);  // closing hides the window; the results stay
  }
  WindowRig saved;  // nothing unsaved: only the note
  saved.ui.ExpectBox(note, ModalResult::kOk);
  EXPECT_TRUE(saved.window.Close());
}

// A save during a run (the close box's question answered Yes) leaves the run's keys as the
// run set them: Start off, Stop on, and the keys that change results off.
TEST(ResultsFileKeysTest, SavingDuringARunLeavesTheRunsKeys) {
  const auto dir = testing::ScratchDir("keys_run");
  WindowRig rig;
  rig.ThreeComputedPockets();
  rig.calculating = true;
  rig.startKey.SetEnabled(false);
  rig.stopKey.SetEnabled(true);
  for (vcl::Control* key : {&rig.saveKey, &rig.loadKey, &rig.cncKey, &rig.reloadKey}) {
    key->SetEnabled(false);
  }
  rig.ui.ExpectBox(ModalResult::kYes);
  rig.ui.ExpectSaveDialog((dir / "run.syp").string());
  rig.ui.ExpectBox(ModalResult::kOk);  // saved
  rig.ui.ExpectBox(ModalResult::kOk);  // the host menu note
  EXPECT_TRUE(rig.window.Close());
  EXPECT_TRUE(std::filesystem::exists(dir / "run.syp"));
  EXPECT_FALSE(rig.startKey.Enabled());
  EXPECT_TRUE(rig.stopKey.Enabled());
  for (vcl::Control* key : {&rig.saveKey, &rig.loadKey, &rig.cncKey, &rig.reloadKey}) {
    EXPECT_FALSE(key->Enabled()) << key->Name();
  }
  rig.calculating = false;
  rig.keys.SetKeysEnabled(true);
  EXPECT_TRUE(rig.startKey.Enabled());
  EXPECT_FALSE(rig.stopKey.Enabled());
  EXPECT_TRUE(rig.saveKey.Enabled());
}

}  // namespace
}  // namespace wb
