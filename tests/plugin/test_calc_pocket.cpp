// The tool-path request: tool and operation parameters, feeds, the host's path and its CLSF
// file read back into the operation's motions; every failure answers -1.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "api/workbench_api.h"
#include "model/records.h"
#include "model/tables.h"
#include "tests/plugin/part_texts.h"
#include "tests/plugin/plugin_harness.h"
#include "tests/scratch_dir.h"

namespace {

using plugintest::PluginHarness;

// A scanned part with one pocket, and the workbench's records for it as the pipeline makes
// them (operation row 3: offset inward, host mode 6).
class CalcPocketTest : public ::testing::Test {
 protected:
  // Resets the fake host, loads the given part text and starts a fresh plug-in, then builds the
  // workbench side of the request from the single scanned pocket. Every test must call it first,
  // since Calc, Tool and Operation read the state it fills in.
  void Scan(const char* part) {
    nxopen::Reset();
    ASSERT_EQ(nxopen::LoadPartText(part, "part.prt"), "");
    harness_ = std::make_unique<PluginHarness>();
    harness_->Start();
    fake_ = harness_->Fake();
    ASSERT_NE(fake_, nullptr);
    ASSERT_EQ(fake_->pockets.size(), 1u);
    // The plug-in's second registered callback is the tool-path request; the binding tests show
    // that registration as "AddCallBack 1".
    calcPocket_ = reinterpret_cast<CalcPocketProc>(fake_->callbacks[1]);
    ASSERT_NE(calcPocket_, nullptr);
    // The tags come from the record the scan handed the workbench, so the request names objects
    // this scan made.
    const wb::THostPocketData& h = fake_->pockets[0].record;
    pocket_.FeatureTag = h.FeatureTag;
    pocket_.OperationTag = h.OperationTag;
    pocket_.ToolTag = h.ToolTag;
    pocket_.Kind = h.Kind;
    // The remaining values are the workbench's own inputs; the assertions in the tests below are
    // traced from them.
    pocket_.Depth = 20.3;
    pocket_.ToolD = 8;
    pocket_.ToolL = 26;
    pocket_.ToolFL = 13;
    pocket_.ToolR1 = 0.5;
    pocket_.ToolZ = 2;
    pocket_.SafetyDistance = 3;
    pocket_.CutDepth = 100;
    pocket_.CutStep = 40;
    pocket_.TableFeed = 358.1;
    pocket_.Rapid = 15000;
    pocket_.EngagesType = 1;
    pocket_.EngagesAngle = 5;
    pocket_.EngagesSpiral = 90;
    pocket_.FilletsType = 1;
    pocket_.FilletsRadius = 2.54;
    // operation_ is built from &pocket_, and RecordsNotOfThisScanAreRefused relies on later edits
    // to pocket_ reaching the request.
    operation_ = wb::NewOperation(&pocket_, 3);
    // Journal, boxes and the log mark are cleared or taken only after the scan, so each test sees
    // only what the request itself did.
    nxopen::ClearJournal();
    nxopen::ClearMessageBoxes();
    logBefore_ = fake_->log.size();
  }

  // The host mode comes from the same operation row (3) the operation was built with.
  int Calc() { return calcPocket_(operation_.get(), wb::OperationTable[3].HostMode); }
  // Gives only the log lines written after Scan; with logBefore_ past the end of a shorter log the
  // iterator arithmetic would be invalid, so Scan must have run.
  std::vector<std::string> NewLog() const {
    const std::vector<std::string> all = harness_->Log();
    return {all.begin() + static_cast<std::ptrdiff_t>(logBefore_), all.end()};
  }
  tag_t Tool() const { return pocket_.ToolTag; }
  tag_t Operation() const { return pocket_.OperationTag; }

  // The harness owns the fake workbench; fake_ stays valid only while harness_ lives.
  std::unique_ptr<PluginHarness> harness_;
  fake::Workbench* fake_ = nullptr;
  CalcPocketProc calcPocket_ = nullptr;
  wb::TPocketData pocket_{};
  std::unique_ptr<wb::TOperationData> operation_;
  std::size_t logBefore_ = 0;
};

// The operation's depth values, 23.3 for 266, 254 and 257, are Depth 20.3 plus SafetyDistance 3.
// Percentages and angles pass unchanged: 273 is CutStep 40 and 225 is EngagesSpiral 90.
TEST_F(CalcPocketTest, WritesToolAndOperationThenReadsThePathBack) {
  Scan(plugintest::kOneRectPocketMm);
  ASSERT_EQ(Calc(), 1);
  EXPECT_EQ(nxopen::DoubleParameter(Tool(), 1000), 8.0);
  EXPECT_EQ(nxopen::DoubleParameter(Tool(), 1005), 0.5);
  EXPECT_EQ(nxopen::DoubleParameter(Tool(), 1001), 26.0);
  EXPECT_EQ(nxopen::DoubleParameter(Tool(), 1002), 13.0);
  EXPECT_EQ(nxopen::IntParameter(Tool(), 1017), 2);
  const auto dbl = [&](int i) { return nxopen::DoubleParameter(Operation(), i).value_or(-1); };
  const auto num = [&](int i) { return nxopen::IntParameter(Operation(), i).value_or(-1); };
  EXPECT_EQ(num(300), 4);
  EXPECT_EQ(num(278), 0);
  EXPECT_EQ(num(277), 1);
  EXPECT_EQ(num(260), 2);
  EXPECT_DOUBLE_EQ(dbl(266), 23.3);
  EXPECT_DOUBLE_EQ(dbl(254), 23.3);
  EXPECT_DOUBLE_EQ(dbl(257), 23.3);
  EXPECT_EQ(num(250), 6);
  EXPECT_DOUBLE_EQ(dbl(336), 8.0);
  EXPECT_DOUBLE_EQ(dbl(273), 40.0);
  // EngagesType 1 in the record arrives as 2 in the host, while FilletsType 1 arrives unchanged as
  // 1 in 202.
  EXPECT_EQ(num(218), 2);
  EXPECT_DOUBLE_EQ(dbl(219), 5.0);
  EXPECT_DOUBLE_EQ(dbl(225), 90.0);
  EXPECT_EQ(num(202), 1);
  EXPECT_DOUBLE_EQ(dbl(203), 2.54);
  EXPECT_DOUBLE_EQ(dbl(348), 3.0);
  EXPECT_EQ(num(347), 2);
  for (int index : {405, 335, 316, 339, 337, 352}) EXPECT_EQ(num(index), 1) << index;
  for (int index : {42, 258, 259}) EXPECT_EQ(dbl(index), 0.0) << index;
  // Cutting feeds take TableFeed 358.1 and the other slots take Rapid 15000; every feed is stored
  // per minute.
  for (const auto& [index, value] : std::vector<std::pair<int, double>>{{11, 358.1},
                                                                        {10, 15000},
                                                                        {12, 358.1},
                                                                        {13, 15000},
                                                                        {14, 15000},
                                                                        {15, 15000},
                                                                        {16, 15000},
                                                                        {17, 358.1},
                                                                        {18, 358.1},
                                                                        {19, 358.1}}) {
    const std::optional<UF_PARAM_feed_t> feed = nxopen::Feed(Operation(), index);
    ASSERT_TRUE(feed.has_value()) << index;
    EXPECT_EQ(feed->unit, UF_PARAM_FEED_UNIT_PER_MINUTE);
    EXPECT_DOUBLE_EQ(feed->value, value) << index;
  }
  // The parameters go in the order the host expects them.
  std::vector<int> order;
  // Collects the parameter index of each int or double set, in call order, from the journal.
  for (const nxopen::JournalEntry& e : nxopen::Journal()) {
    if (e.call == "UF_PARAM_set_int_value" || e.call == "UF_PARAM_set_double_value") {
      // The index is read as the number after the first ", " in the journal's argument text.
      order.push_back(std::stoi(e.arguments.substr(e.arguments.find(", ") + 2)));
    }
  }
  const std::vector<int> expected = {1000, 1005, 1001, 1002, 1017, 300, 278, 277, 260, 266, 42,
                                     258,  259,  250,  254,  257,  336, 273, 218, 219, 225, 202,
                                     203,  405,  335,  347,  348,  316, 339, 337, 352};
  EXPECT_EQ(order, expected);

  // Each motion read back from the host's CLSF file must belong to the operation that was passed
  // in.
  ASSERT_FALSE(fake_->motions.empty());
  for (const fake::Motion& m : fake_->motions) EXPECT_EQ(m.operation, operation_.get());
  const std::vector<std::string> log = NewLog();
  ASSERT_GE(log.size(), 8u);
  // The first log line names the tool and the scanned pocket's feature tag; diameter 8 is printed
  // with two decimals and the millimetre unit.
  EXPECT_EQ(log[0], "Заданы параметры инструмента «AUTO_MILL1» для обработки кармана (ID: " +
                        std::to_string(pocket_.FeatureTag) + "):");
  EXPECT_EQ(log[1], "  - диаметр=8.00 мм");
  EXPECT_EQ(log[5], "  - количество зубьев=2");
  EXPECT_EQ(log[6],
            "Путь инструмента для операции мех.обработки «AUTO_OPERATION1» успешно "
            "сгенерирован");
  EXPECT_TRUE(nxopen::MessageBoxes().empty());
}

// A host file full of unknown and hostile records: each kind of warning is logged once with
// its count, and only sane moves reach the workbench.
TEST_F(CalcPocketTest, HostileClsfRecordsAreCountedAndRefused) {
  // The scratch folder holds the CLSF file that the part text names below.
  const testutil::ScratchDir scratch("wb_hostile");
  const std::filesystem::path file = scratch / "hostile.cls";
  {
    std::ofstream out(file);
    out << "FEDRAT/MMPM,600\n";
    // 1000 unknown PPRINT records between moves whose x runs 0 to 9, all at the FEDRAT 600 feed.
    for (int i = 0; i < 1000; ++i) out << "PPRINT/NOTE\nGOTO/" << i % 10 << ",0,-5\n";
    // Of these six records only GOTO/1,1,1 and GOTO/2,2,2 become moves: both circles are refused,
    // so each following GOTO is a straight line, and 1e39 does not fit a float.
    out << "GOTO/1e38,0,0\nCIRCLE/0,0,0,0,0,1,0\nGOTO/1,1,1\nCIRCLE/0,0,0,0,0,1,5,TIMES,-7\n"
           "GOTO/2,2,2\nGOTO/1e39,0,0\n";
  }
  // The part text carries the scratch file's path on its clsf line.
  const std::string part =
      "units mm\nfeature GENERAL_POCKET\n point -20 -10\n point 20 -10\n point 20 10\n"
      " depth 8\n clsf " +
      file.string() + "\n";
  Scan(part.c_str());
  ASSERT_EQ(Calc(), 1);
  // 1000 moves from the loop plus the two straight moves after the refused circles give 1002.
  ASSERT_EQ(fake_->motions.size(), 1002u);
  for (const auto& m : fake_->motions) {
    EXPECT_FALSE(m.arc);
    EXPECT_LE(std::fabs(m.x), 10.0f);
    EXPECT_EQ(m.feed, 600.0f);
  }
  const std::vector<std::string> log = NewLog();
  ASSERT_GE(log.size(), 5u);
  // The warnings come last, one per kind in the order each kind first came; the PPRINT warning
  // carries its 1000 lines.
  const std::vector<std::string> warnings(log.end() - 5, log.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "*** Ошибка: В CLSF файле встречена неизвестная инструкция «PPRINT» "
                          "(строк: 1000)",
                          "*** Ошибка: В CLSF файле встречено перемещение дальше 1000000 мм от "
                          "начала, оно пропущено",
                          "*** Ошибка: В CLSF файле встречена дуга с радиусом не больше нуля, она "
                          "пропущена",
                          "*** Ошибка: В CLSF файле встречена дуга с числом оборотов вне "
                          "диапазона от 1 до 10000, она пропущена",
                          "*** Ошибка: В CLSF файле встречено перемещение без трёх чисел "
                          "координат, оно пропущено"}));
}

// Lengths and feeds are divided by 25.4 on an inch part: diameter 8 becomes about 0.315, printed
// as 0.31 with an inch sign. The CutStep percentage 40 and the 90 degree angle pass unchanged.
TEST_F(CalcPocketTest, InchPartDividesLengthsButNotPercentages) {
  Scan(plugintest::kOneRectPocketInch);
  ASSERT_EQ(Calc(), 1);
  EXPECT_DOUBLE_EQ(nxopen::DoubleParameter(Tool(), 1000).value_or(-1), 8 / 25.4);
  EXPECT_DOUBLE_EQ(nxopen::DoubleParameter(Operation(), 266).value_or(-1), 23.3 / 25.4);
  EXPECT_DOUBLE_EQ(nxopen::DoubleParameter(Operation(), 273).value_or(-1), 40.0);
  EXPECT_DOUBLE_EQ(nxopen::DoubleParameter(Operation(), 225).value_or(-1), 90.0);
  EXPECT_DOUBLE_EQ(nxopen::Feed(Operation(), 11)->value, 358.1 / 25.4);
  EXPECT_EQ(NewLog()[1], "  - диаметр=0.31 \"");
}

// Takes the CLSF file path from the quoted argument, starting with "/", of the single
// UF_SETUP_generate_clsf call.
TEST_F(CalcPocketTest, ClsfFileInAPrivateFolderGoneAtUnload) {
  Scan(plugintest::kOneRectPocketMm);
  ASSERT_EQ(Calc(), 1);
  const std::vector<nxopen::JournalEntry> clsf = nxopen::JournalOf("UF_SETUP_generate_clsf");
  ASSERT_EQ(clsf.size(), 1u);
  const std::string& args = clsf[0].arguments;
  const std::size_t begin = args.find("\"/");
  ASSERT_NE(begin, std::string::npos) << args;
  const std::string file = args.substr(begin + 1, args.find('"', begin + 1) - begin - 1);
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  EXPECT_EQ(std::filesystem::path(file).filename(), "auto_mill.cls");
  // The folder is made per session with a "cavitor-" name, readable only by its owner (mode 0700),
  // and Cleanup removes it with its file.
  EXPECT_EQ(folder.filename().string().rfind("cavitor-", 0), 0u) << folder;
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  harness_->Cleanup();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A tool tag of 0 or a null operation gives -1 without any log line.
TEST_F(CalcPocketTest, RecordsNotOfThisScanAreRefused) {
  Scan(plugintest::kOneRectPocketMm);
  pocket_.ToolTag = 0;
  EXPECT_EQ(Calc(), -1);
  EXPECT_TRUE(NewLog().empty());
  pocket_.ToolTag = fake_->pockets[0].record.ToolTag;
  EXPECT_EQ(calcPocket_(nullptr, 6), -1);
  // A pocket of a results file names tags this scan did not make.
  pocket_.OperationTag = fake_->pockets[0].record.OperationTag + 1000;
  EXPECT_EQ(Calc(), -1);
  ASSERT_EQ(NewLog().size(), 1u);
  EXPECT_EQ(NewLog()[0].rfind("*** Ошибка: ", 0), 0u);
  EXPECT_TRUE(nxopen::JournalOf("UF_PARAM_set_double_value").empty());
  EXPECT_TRUE(fake_->motions.empty());
}

// name labels the test case, and call with nth picks which call of that function the fake host
// fails, counting from 1. code is the error it returns, with 0 for a failure that has no code.
struct HostFailure {
  const char* name;
  const char* call;
  // HostMode traces as follows: by the order test, int sets go 1017, 300, 278, 277, 260, 250, so
  // the sixth int set is parameter 250.
  int nth;
  int code;
  const char* logStart;
  const char* box;  // null: no box
};

class CalcPocketFailures : public CalcPocketTest,
                           public ::testing::WithParamInterface<HostFailure> {};

// Every failure makes the request answer -1, leaves an error as the last log line, and hands the
// workbench no motions.
TEST_P(CalcPocketFailures, LogBoxAndMinusOne) {
  const HostFailure& c = GetParam();
  Scan(plugintest::kOneRectPocketMm);
  nxopen::InjectError(c.call, c.nth, c.code);
  EXPECT_EQ(Calc(), -1);
  const std::vector<std::string> log = NewLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind(c.logStart, 0), 0u) << log.back();
  // With a nonzero code the host's own text for that code must appear in the logged error.
  if (c.code != 0) {
    char message[UF_FAIL_MESSAGE_LEN + 1] = {};
    UF_get_fail_message(c.code, message);
    EXPECT_NE(log.back().find(message), std::string::npos) << log.back();
  }
  if (c.box != nullptr) {
    ASSERT_EQ(nxopen::MessageBoxes().size(), 1u);
    EXPECT_EQ(nxopen::MessageBoxes()[0].rfind(c.box, 0), 0u) << nxopen::MessageBoxes()[0];
  } else {
    EXPECT_TRUE(nxopen::MessageBoxes().empty());
  }
  EXPECT_TRUE(fake_->motions.empty());
}

// The feed cases show feeds set in the order 11, 10, 12 to 19: the second record request names
// feed 10 and the tenth store names feed 19. A generation failure without a code is logged without
// the host text and shows no box.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcPocketFailures,
    ::testing::Values(
        HostFailure{"ToolDiameter", "UF_PARAM_set_double_value", 1, UF_ERR_INVALID_ARGUMENT,
                    "*** Ошибка: Невозможно задать параметр 1000 инструмента",
                    "Невозможно задать параметры инструмента*"},
        HostFailure{"ToolTeeth", "UF_PARAM_set_int_value", 1, UF_ERR_INVALID_TAG,
                    "*** Ошибка: Невозможно задать параметр 1017 инструмента",
                    "Невозможно задать параметры инструмента*"},
        HostFailure{"HostMode", "UF_PARAM_set_int_value", 6, UF_ERR_NOT_FOUND,
                    "*** Ошибка: Невозможно задать параметр 250 операции мех.обработки",
                    "Невозможно задать параметры операции мех.обработки*"},
        HostFailure{"FeedRecord", "UF_PARAM_ask_subobj_ptr_value", 2, UF_ERR_NOT_FOUND,
                    "*** Ошибка: Невозможно задать подачу 10 операции мех.обработки",
                    "Невозможно задать подачи операции мех.обработки*"},
        HostFailure{"FeedStore", "UF_PARAM_set_subobj_ptr_value", 10, UF_ERR_INVALID_ARGUMENT,
                    "*** Ошибка: Невозможно задать подачу 19 операции мех.обработки",
                    "Невозможно задать подачи операции мех.обработки*"},
        HostFailure{"Generation", "UF_PARAM_generate", 1, UF_ERR_PATH_GENERATION,
                    "*** Ошибка: Невозможно сформировать путь инструмента для операции "
                    "мех.обработки «AUTO_OPERATION1». ",
                    "Невозможно сформировать путь инструмента для операции мех.обработки*"},
        HostFailure{"NoPathWithoutCode", "UF_PARAM_generate", 1, 0,
                    "*** Ошибка: Невозможно сформировать путь инструмента для операции "
                    "мех.обработки «AUTO_OPERATION1»",
                    nullptr},
        HostFailure{"ClsfOutput", "UF_SETUP_generate_clsf", 1, UF_ERR_FILE,
                    "*** Ошибка: Невозможно создать выходной CLSF файл «",
                    "Невозможно создать выходной CLSF файл для операции мех.обработки*"}),
    [](const ::testing::TestParamInfo<HostFailure>& info) { return info.param.name; });

}  // namespace
