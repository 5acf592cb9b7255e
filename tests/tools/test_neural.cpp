// wbtool neural: the derived values of a case, the exact message of a failing check, and
// the files of a dumped analysis.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/scratch_dir.h"
#include "tests/tools/run_tool.h"

namespace {

using wbtool_test::RunTool;
using wbtool_test::ToolRun;

std::string Case(const char* name) { return std::string(WB_TEST_DATA_DIR) + "/neural/" + name; }

TEST(WbtoolNeural, DeriveGivesTheGridsOfTheRectangle) {
  const ToolRun run = RunTool("neural " + Case("rectangle_100x60.json") + " --derive");
  ASSERT_EQ(run.exitCode, 0);
  const auto d = nlohmann::json::parse(run.out);
  // Nx2 = 2·Nx1 − 1 and Ny2 = 2·Ny1 − 1, giving 651 and 401 from 326 and 201.
  EXPECT_EQ(d.at("Nx1"), 326);
  EXPECT_EQ(d.at("Ny1"), 201);
  EXPECT_EQ(d.at("Nx2"), 651);
  EXPECT_EQ(d.at("Ny2"), 401);
  EXPECT_EQ(d.at("levels"), 3);
  // With integer division, 201·201/2 = 20200, 1073741823/20200 = 53155, and times 4 gives 212620.
  EXPECT_EQ(d.at("Q"), (1073741823 / (201 * 201 / 2)) * 4);
  EXPECT_EQ(d.at("Lwin"), 13);
  EXPECT_EQ(d.at("Lkeep"), 11);
  // These keys must be present; their values are not checked.
  for (const char* key : {"s1", "s2", "hLevel", "Ae2"}) EXPECT_TRUE(d.contains(key)) << key;
}

TEST(WbtoolNeural, FailingCheckGivesItsMessage) {
  const ToolRun run = RunTool("neural " + Case("zero_step.json") + " --derive");
  // A failed check exits 1 yet still prints JSON, with the message under "error".
  EXPECT_EQ(run.exitCode, 1);
  const auto d = nlohmann::json::parse(run.out);
  EXPECT_EQ(d.at("error"),
            "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
            "Перемещение Ae инструмента по шагу имеет недопустимое (нулевое или отрицательное) "
            "значение 0% от диаметра инструмента");
}

TEST(WbtoolNeural, DumpWritesTheGridsAndTheLine) {
  const testutil::ScratchDir scratch("wbtool_neural");
  const std::filesystem::path dir = scratch / "dump";
  const ToolRun run =
      RunTool("neural " + Case("rectangle_100x60.json") + " --dump " + dir.string());
  ASSERT_EQ(run.exitCode, 0);
  const auto summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary.at("result"), 1);
  EXPECT_TRUE(summary.at("copyComplete").get<bool>());
  for (const std::string name :
       {"layer1_boundary.txt", "layer1_field.txt", "layer2_field.txt", "extremum_polyline.txt",
        "extremum_vertices.txt", "extremum_chain.txt"}) {
    // Every dump file must exist and be non-empty.
    EXPECT_TRUE(std::filesystem::file_size(dir / name) > 0) << name;
  }
  // One line per row of layer 1, one number per column.
  std::ifstream boundary(dir / "layer1_boundary.txt");
  std::string line;
  int rows = 0;
  while (std::getline(boundary, line)) {
    if (rows++ == 0) {
      // 325 spaces separate 326 numbers, one per column, matching Nx1.
      EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 325);
    }
  }
  // 201 lines, matching Ny1.
  EXPECT_EQ(rows, 201);
}

TEST(WbtoolNeural, UnknownModeIsAUsageError) {
  // --solve is not a mode of neural, so the run must fail.
  EXPECT_NE(RunTool("neural " + Case("rectangle_100x60.json") + " --solve").exitCode, 0);
}

}  // namespace
