/*
 * Runs wbtool emulate on variants of one pocket case, each written to a scratch folder. The tests
 * check the measured length and time of a move list, the slowing of feeds over passes, and that
 * missing or broken cases exit 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/scratch_dir.h"
#include "tests/tools/run_tool.h"

namespace {

using nlohmann::json;
using wbtool_test::RunTool;

// The pocket and set-up of tests/data/emulation/zigzag.json (100 × 60, 10 deep, tool D 10)
// with the given moves and run, without a picture.
json PocketCase(json motions, const std::string& run) {
  std::ifstream file(std::string(WB_TEST_DATA_DIR) + "/emulation/zigzag.json");
  json doc = json::parse(file);
  // The picture is removed so the run produces no image.
  doc.erase("picture");
  doc["motions"] = std::move(motions);
  doc["run"] = run;
  return doc;
}

json Emulate(const json& doc) {
  const testutil::ScratchDir dir("wbtool_emulate");
  const auto path = dir / "case.json";
  std::ofstream(path) << doc.dump();
  const auto run = RunTool("emulate " + path.string());
  EXPECT_EQ(run.exitCode, 0);
  // A failed run returns an empty json, so the caller's at() throws and gtest records a failure.
  return run.exitCode == 0 ? json::parse(run.out) : json{};
}

TEST(WbtoolEmulate, QuarterArcHasItsLengthAndTime) {
  const json motions = {{{"line", {600, 60, 30, 5}}},
                        {{"arc", {600, 50, 20, 5, 50, 30, 5, 0, 0, 1, 10, 1}}}};
  const json result = Emulate(PocketCase(motions, "measure"));
  EXPECT_EQ(result.at("rc"), 1);
  // A quarter circle of radius 10 is π·10/2 ≈ 15.707963 mm. At 600 mm/min, which is 10 mm/s, it
  // takes 1.570796 s.
  EXPECT_NEAR(result.at("length").get<double>(), 15.707963, 1e-5);
  EXPECT_NEAR(result.at("time").get<double>(), 1.570796, 1e-5);
}

TEST(WbtoolEmulate, OverloadedSlotIsSlowedOverAtMostThreePasses) {
  const json motions = {
      {{"line", {0, 5, 30, 15}}}, {{"line", {600, 5, 30, 0}}}, {{"line", {3000, 95, 30, 0}}}};
  const json result = Emulate(PocketCase(motions, "passes"));
  EXPECT_EQ(result.at("rc"), 1);
  ASSERT_TRUE(result.contains("passes"));
  EXPECT_GE(result["passes"].size(), 2u);
  EXPECT_LE(result["passes"].size(), 3u);
  EXPECT_TRUE(result.at("status").get<unsigned>() & 0x100u);
  const double firstMax = result["passes"][0]["maxForce"];
  const double lastMax = result["passes"].back()["maxForce"];
  // Slowing must lower the peak force from the first pass to the last.
  EXPECT_LT(lastMax, firstMax);
  EXPECT_LT(result["feeds"][2].get<double>(), 50.0);  // 3000 mm/min was 50 mm/s
}

TEST(WbtoolEmulate, BrokenCasesAreRefused) {
  // A missing file and a cut-off JSON document both exit 1.
  EXPECT_EQ(RunTool("emulate /nonexistent/case.json").exitCode, 1);
  const testutil::ScratchDir dir("wbtool_emulate_bad");
  const auto path = dir / "case.json";
  std::ofstream(path) << "{\"run\": ";
  EXPECT_EQ(RunTool("emulate " + path.string()).exitCode, 1);
}

}  // namespace
