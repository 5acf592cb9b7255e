// wbtool syp info / plain: a results file read without the window.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/results/results_file.h"
#include "tests/results/results_fixture.h"
#include "tests/tools/run_tool.h"

namespace wb {
namespace {

using namespace wb::testing;
using nlohmann::json;
using wbtool_test::RunTool;

TEST(SypTool, InfoListsPocketsOperationsAndStreams) {
  const auto dir = ScratchDir("tool_info");
  ResultsDocument doc = OnePocket(9, {0, 0, 0, 0, 0, 0, 0, 0, 520, 0, 36});
  doc.Nodes.insert(doc.Nodes.begin(), DocumentNode{"Все карманы:", nullptr, {}, {}});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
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
  const json& op = p["operations"][8];
  EXPECT_EQ(op["name"], "Нейроcмещение");
  EXPECT_EQ(op["Code"], -3);
  EXPECT_EQ(op["Status"], 0x103);
  EXPECT_EQ(op["streams"]["MotionStream"], 520);
  EXPECT_EQ(op["streams"]["ForceSampleStream"], 36);
  EXPECT_EQ(op["streams"]["SpectrumGridStream"], 0);
}

TEST(SypTool, DamagedFileGivesItsCodeAndMessage) {
  const std::string bad = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/";
  const json old = json::parse(RunTool("syp info " + bad + "version-1.1.syp").out);
  EXPECT_EQ(old["code"], 4);
  EXPECT_EQ(old["message"], "Файл имеет более раннюю версию «1.1». Необходима версия «1.2».");
  const auto cut = RunTool("syp info " + bad + "stream-size-minus-5.syp");
  EXPECT_EQ(cut.exitCode, 0);
  const json cutInfo = json::parse(cut.out);
  EXPECT_EQ(cutInfo["code"], 1);
  EXPECT_EQ(cutInfo["message"], "Ошибка чтения файла.");
  EXPECT_EQ(cutInfo["pockets"].size(), 1u);  // what was read before the failure
  EXPECT_NE(RunTool("syp info " + bad + "no-such-file.syp").exitCode, 0);
}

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
  const auto broken =
      RunTool("syp plain " + bad + "container-magic-wrong.syp " + (dir / "b.bin").string());
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(json::parse(broken.out)["code"], 3);
}

}  // namespace
}  // namespace wb
