/*
 * Runs wbtool deflect on case files from the deflection test data and checks the JSON it prints:
 * rc, the largest deflection, the window count, and the spectrum grid as a hex string.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/run_tool.h"

namespace {

using wbtool_test::RunTool;
using wbtool_test::ToolRun;

ToolRun RunDeflect(const std::string& caseFile) {
  return RunTool(std::string("deflect ") + WB_TEST_DATA_DIR + "/deflection/" + caseFile);
}

TEST(WbtoolDeflect, ConstantForceHasNoDeflection) {
  const ToolRun run = RunDeflect("constant.json");
  ASSERT_EQ(run.exitCode, 0);
  const auto result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result.at("rc"), 1);
  EXPECT_EQ(result.at("MaxDeflection").get<double>(), 0.0);
  EXPECT_EQ(result.at("windows"), 1);
  // Header: base −39 (fmin 0.5 Hz), 128 per decade, one window of 130 rows, min 0, step 0;
  // then 130 zero bytes.
  const std::string grid = result.at("grid");
  // These are the first 16 header bytes as little-endian 32-bit integers: d9ffffff is −39,
  // 80000000 is 128, 01000000 is 1 and 82000000 is 130. The rest of the header and all 130 value
  // bytes must be zero.
  EXPECT_EQ(grid.substr(0, 32), "d9ffffff800000000100000082000000");
  EXPECT_EQ(grid.size(), 2u * (32 + 130));
  EXPECT_EQ(grid.find_first_not_of('0', 32), std::string::npos);
}

TEST(WbtoolDeflect, SamplesFromAFileBesideTheCase) {
  const ToolRun run = RunDeflect("alternating.json");
  ASSERT_EQ(run.exitCode, 0);
  const auto result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result.at("rc"), 1);
  EXPECT_EQ(result.at("windows"), 7);  // 32 steps, windows of 8 every 4
  EXPECT_GT(result.at("MaxDeflection").get<double>(), 0.1);
  EXPECT_EQ(result.at("bandBase"), -3);
  EXPECT_EQ(result.at("pointsPerDecade"), 10);
  // Two hex digits per byte: 32 header bytes plus 7 windows of 12 rows.
  EXPECT_EQ(result.at("grid").get<std::string>().size(), 2u * (32 + 7 * 12));
}

TEST(WbtoolDeflect, ShortRecordFailsWithTheMessage) {
  const ToolRun run = RunDeflect("too_wide.json");
  // A failing case still exits 0; rc −1 and MaxDeflection −1 carry the failure.
  ASSERT_EQ(run.exitCode, 0);
  const auto result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result.at("rc"), -1);
  EXPECT_EQ(result.at("MaxDeflection").get<double>(), -1.0);
  EXPECT_EQ(result.at("message"),
            "Ошибка!\nНеверно выбрана ширина окна анализа. Окно анализа на 62.50% шире "
            "временного ряда.");
}

// A missing case file is a tool error with exit 1, not a failure reported in JSON.
TEST(WbtoolDeflect, MissingCaseIsAnError) { EXPECT_EQ(RunDeflect("missing.json").exitCode, 1); }

}  // namespace
