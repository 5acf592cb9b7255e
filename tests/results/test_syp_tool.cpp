// wbtool syp info / plain: a results file read without the window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "model/results/results_file.h"
#include "tests/results/results_fixture.h"
#include "tests/tools/run_tool.h"

namespace wb {
namespace {

using namespace wb::testing;
using nlohmann::json;
using wbtool_test::RunTool;

// One pocket of nine operations, preceded by a "Все карманы:" node without a pocket; info lists
// only the node with a pocket, so "pockets" has a single entry.
TEST(SypTool, InfoListsPocketsOperationsAndStreams) {
  const auto dir = ScratchDir("tool_info");
  ResultsDocument doc = OnePocket(9, {0, 0, 0, 0, 0, 0, 0, 0, 520, 0, 36});
  doc.Nodes.insert(doc.Nodes.begin(), DocumentNode{"Все карманы:", nullptr, {}, {}});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  // info prints one JSON object on stdout with code, message, version and pockets; code 0 comes
  // with an empty message.
  const auto run = RunTool("syp info " + (dir / "a.syp").string());
  ASSERT_EQ(run.exitCode, 0);
  const json info = json::parse(run.out);
  EXPECT_EQ(info["code"], 0);
  EXPECT_EQ(info["message"], "");
  EXPECT_DOUBLE_EQ(info["version"].get<double>(), 1.2);
  ASSERT_EQ(info["pockets"].size(), 1u);
  const json& p = info["pockets"][0];
  EXPECT_EQ(p["name"], kPocketText);
  EXPECT_EQ(p["ToolD"], 8.0);
  EXPECT_EQ(p["FeatureTag"], 0.0);
  EXPECT_EQ(p["contour"], 4);
  ASSERT_EQ(p["operations"].size(), 9u);
  // The last operation reports the sizes 520 and 36 given to OnePocket, and a stream given no size
  // is listed with 0.
  const json& op = p["operations"][8];
  EXPECT_EQ(op["name"], "Нейроcмещение");
  EXPECT_EQ(op["Code"], -3);
  EXPECT_EQ(op["Status"], 0x103);
  EXPECT_EQ(op["streams"]["MotionStream"], 520);
  EXPECT_EQ(op["streams"]["ForceSampleStream"], 36);
  EXPECT_EQ(op["streams"]["SpectrumGridStream"], 0);
}

// An older container version gives code 4 and a message naming both versions.
TEST(SypTool, DamagedFileGivesItsCodeAndMessage) {
  const std::string bad = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/";
  const json old = json::parse(RunTool("syp info " + bad + "version-1.1.syp").out);
  EXPECT_EQ(old["code"], 4);
  EXPECT_EQ(old["message"], "Файл имеет более раннюю версию «1.1». Необходима версия «1.2».");
  // A file that fails part way still exits 0 and reports code 1 with the pockets read before the
  // failure; only a file that cannot be opened makes the tool exit nonzero.
  const auto cut = RunTool("syp info " + bad + "stream-size-minus-5.syp");
  EXPECT_EQ(cut.exitCode, 0);
  const json cutInfo = json::parse(cut.out);
  EXPECT_EQ(cutInfo["code"], 1);
  EXPECT_EQ(cutInfo["message"], "Ошибка чтения файла.");
  EXPECT_EQ(cutInfo["pockets"].size(), 1u);  // what was read before the failure
  EXPECT_NE(RunTool("syp info " + bad + "no-such-file.syp").exitCode, 0);
}

// plain writes the unpacked content to the second path, byte for byte what PlainOf gives for the
// saved document.
TEST(SypTool, PlainWritesTheContent) {
  const auto dir = ScratchDir("tool_plain");
  const ResultsDocument doc = OnePocket(3, {0, 0, 0, 0, 0, 0, 0, 0, 1000});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  const auto run =
      RunTool("syp plain " + (dir / "a.syp").string() + " " + (dir / "a.bin").string());
  ASSERT_EQ(run.exitCode, 0);
  std::ifstream f(dir / "a.bin", std::ios::binary);
  const std::vector<std::uint8_t> plain{std::istreambuf_iterator<char>(f), {}};
  EXPECT_EQ(plain, PlainOf(doc));

  const std::string bad = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/";
  // A wrong magic makes plain exit 1 and print JSON with code 3.
  const auto broken =
      RunTool("syp plain " + bad + "container-magic-wrong.syp " + (dir / "b.bin").string());
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(json::parse(broken.out)["code"], 3);
}

// A case with two pockets: the first with a contour and two computed operations, the second
// with none.
constexpr const char* kMakeCase = R"({
  "setup": {"SpindelPower": 11.5},
  "pockets": [
    {"name": "1: Прямоугольный карман",
     "pocket": {"ToolD": 10, "Depth": 12,
                "contour": [[0, 0, 0, 40, 0, 0], [40, 0, 0, 40, 30, 0], [40, 30, 0, 0, 30, 0],
                            [0, 30, 0, 0, 0, 0]]},
     "operations": [
       {"Code": 1, "Status": 1, "motions": [{"line": [0, 5, 5, 10]}, {"line": [600, 35, 5, 0]}]},
       {"Code": -3, "Status": 3, "Duration": 12.5, "motions": [{"line": [250, 5, 5, 0]}]},
       {"Code": 4}, {"Code": 4}]},
    {"name": "2: Цилиндрический карман", "pocket": {"ToolD": 6}}]
})";

// Binary mode writes the text bytes as given, with no newline translation.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// make reads a JSON case and writes a results file; its reply counts 2 pockets and 4 operations,
// since the second pocket has none, and gives the plain size that a load must read.
TEST(SypTool, MakeSavesTheCaseAsAResultsFile) {
  const auto dir = ScratchDir("tool_make");
  WriteText(dir / "case.json", kMakeCase);
  const auto run =
      RunTool("syp make " + (dir / "case.json").string() + " --out " + (dir / "a.syp").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json made = json::parse(run.out);
  EXPECT_EQ(made["code"], 0);
  EXPECT_EQ(made["pockets"], 2);
  EXPECT_EQ(made["operations"], 4);

  ResultsDocument doc;
  const ResultsFileLoad load = ReadResultsFile(dir / "a.syp", doc);
  ASSERT_EQ(load.Outcome.Code, ResultsFileCode::kOk);
  EXPECT_EQ(load.PlainRead, made["plain"].get<std::uint64_t>());
  EXPECT_DOUBLE_EQ(doc.SettingsBlock.SpindelPower, 11.5);
  EXPECT_EQ(doc.SettingsBlock.SpindelEfficiency, 85);  // the key's default
  // The load yields three nodes: the "Все карманы:" node without a pocket, then the two pockets of
  // the case.
  ASSERT_EQ(doc.Nodes.size(), 3u);
  EXPECT_EQ(doc.Nodes[0].Text, "Все карманы:");
  EXPECT_EQ(doc.Nodes[0].Pocket, nullptr);
  const DocumentNode& first = doc.Nodes[1];
  EXPECT_EQ(first.Text, "1: Прямоугольный карман");
  EXPECT_EQ(first.Pocket->ToolD, 10);
  EXPECT_EQ(first.Contour.size(), 4u);
  ASSERT_EQ(first.Operations.size(), 4u);
  const TOperationData& zigZag = *first.Operations[0].Operation;
  EXPECT_EQ(first.Operations[0].Text, "Зиг-Заг");
  EXPECT_EQ(zigZag.ConstIndex, 1);
  EXPECT_EQ(zigZag.Status, 1u);
  // Two line motions give 2 * 20 bytes of MotionStream.
  EXPECT_EQ(zigZag.MotionStream->Size(), 2 * 20);
  const TOperationData& offset = *first.Operations[1].Operation;
  EXPECT_EQ(first.Operations[1].Text, "Нейроcмещение");
  EXPECT_EQ(offset.Code, -3);
  EXPECT_EQ(offset.Duration, 12.5);
  // The two offsets share a code: they take their rows in table order.
  EXPECT_EQ(first.Operations[2].Text, "Смещение наружу");
  EXPECT_EQ(first.Operations[3].Text, "Смещение внутрь");
  // Only the second of the two Code 4 operations has HostParam3 set to 1.
  EXPECT_EQ(first.Operations[3].Operation->HostParam3, 1);
  EXPECT_EQ(doc.Nodes[2].Operations.size(), 0u);
  EXPECT_EQ(doc.Nodes[2].Pocket->ToolD, 6);
}

// On a full disk (a file-size limit of 512 bytes) an existing output stays as it was, and the
// failure is one of writing.
TEST(SypTool, FailedWriteKeepsTheOldOutput) {
  const auto dir = ScratchDir("tool_full_disk");
  const ResultsDocument doc = OnePocket(3, {0, 0, 0, 0, 0, 0, 0, 0, 4000});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  // Motions that do not pack below the limit.
  std::string motions;
  // By precedence the feed is 100 + (i * 37 % 911), so i = 30 gives 100 + 199 = 299, and
  // std::to_string prints the coordinates with six decimals.
  for (int i = 0; i < 300; ++i) {
    motions += std::string(i ? "," : "") + "{\"line\": [" + std::to_string(100 + i * 37 % 911) +
               ", " + std::to_string(i * 0.731) + ", " + std::to_string(i * 1.37 / 3) + ", 0]}";
  }
  WriteText(dir / "case.json", R"({"pockets": [{"name": "a", "pocket": {},
                                   "operations": [{"Code": 1, "motions": [)" +
                                   motions + "]}]}]}");
  // ulimit runs in the same shell before the tool, capping the size of every file the tool writes.
  const std::string limit = "ulimit -f 1; ";
  // Both outputs already exist with the content "old", which must survive the failed writes.
  for (const char* out : {"plain.bin", "made.syp"}) std::ofstream(dir / out) << "old";

  const auto plain =
      RunTool("syp plain " + (dir / "a.syp").string() + " " + (dir / "plain.bin").string(), limit);
  // plain reports the failure on stderr and make as a JSON message, both with exit code 1.
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("cannot write"), std::string::npos) << plain.err;
  const auto made = RunTool(
      "syp make " + (dir / "case.json").string() + " --out " + (dir / "made.syp").string(), limit);
  EXPECT_EQ(made.exitCode, 1) << made.err;
  EXPECT_EQ(json::parse(made.out)["message"], "Ошибка записи файла.");
  for (const char* out : {"plain.bin", "made.syp"}) {
    std::ifstream in(dir / out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << out;
  }
  // No file whose name starts with a dot is left in the folder after the failures.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

// A pipe or a device is not a results file: refused at once, without waiting for a writer.
TEST(SypTool, PipeIsRefusedWithoutWaiting) {
  // A FIFO with no writer, /dev/zero and a directory are each refused with exit 1 and "cannot
  // open" on stderr.
  const auto dir = ScratchDir("tool_pipe");
  ASSERT_EQ(::mkfifo((dir / "pipe.syp").c_str(), 0600), 0);
  for (const std::string& file :
       {(dir / "pipe.syp").string(), std::string("/dev/zero"), dir.string()}) {
    // timeout ends the run after 120 s and kills it 5 s later if needed, so a tool blocked on
    // opening the FIFO fails the test instead of hanging it.
    const auto run = RunTool("syp info " + file, "timeout -k 5 120 ");
    EXPECT_EQ(run.exitCode, 1) << file;
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
  }
  ResultsDocument doc;
  // The library, called directly, also reports the FIFO as not opened.
  EXPECT_FALSE(ReadResultsFile(dir / "pipe.syp", doc).Opened);
}

// Each bad case must exit nonzero, name the offending key path on stderr and leave no a.syp; the
// last case is valid.
TEST(SypTool, MakeRefusesABadCaseAndWritesNothing) {
  const auto dir = ScratchDir("tool_make_bad");
  struct Case {
    const char* text;
    const char* error;  // part of the message on stderr
  };
  const Case cases[] = {
      {R"({"pockets": [{"name": "a", "pocket": {"ToolD": "x"}}]})", "pockets[0].pocket.ToolD"},
      {R"({"pockets": [{"name": "a", "pocket": {}, "colour": 1}]})",
       "pockets[0]: unknown key \"colour\""},
      {R"({"pockets": [{"name": "a", "pocket": {}, "operations": [{"Code": 42}]}]})",
       "pockets[0].operations[0].Code: no strategy"},
      {R"({"pockets": [{"name": "a", "pocket": {},
                        "operations": [{"Code": 4}, {"Code": 4}, {"Code": 4}]}]})",
       "pockets[0].operations[2].Code: more operations than strategies"},
      {R"({"pockets": [{"name": "a", "pocket": {}, "operations": [{"Status": 1}]}]})",
       "pockets[0].operations[0].Code: missing"},
      {R"({"pockets": [{"name": "a", "operations": []}]})", "pockets[0].pocket: expected"},
      {R"({"pockets": [{"name": "a", "pocket": {},
                        "operations": [{"Code": 1, "motions": [{"line": [1, 2]}]}]}]})",
       "pockets[0].operations[0].motions"},
      {R"({"pockets": 3})", "pockets: expected an array"},
      {R"({"pocket": {}, "pockets": []})", "unknown key \"pocket\""},
      {R"({"setup": {"SpindelPower": 9}, "pockets": []})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(dir / "case.json", c.text);
    const auto run =
        RunTool("syp make " + (dir / "case.json").string() + " --out " + (dir / "a.syp").string());
    if (std::string(c.error).empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.err;  // a case with no pockets is a file with none
      // The valid case's output is removed so the folder holds no a.syp afterwards.
      std::filesystem::remove(dir / "a.syp");
      continue;
    }
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.syp"));
  }
  // Without --out the tool exits with 2.
  EXPECT_EQ(
      RunTool("syp make " + (dir / "case.json").string() + " " + (dir / "a.syp").string()).exitCode,
      2);
}

}  // namespace
}  // namespace wb
