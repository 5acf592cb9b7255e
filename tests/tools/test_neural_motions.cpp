// wbtool neural --out: the whole planner's motion stream written to a file, the same bytes
// on every run, and with --dump the path cells and the eight network streams beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/tools/run_tool.h"

namespace {

namespace fs = std::filesystem;
using wbtool_test::RunTool;

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WbtoolNeuralMotions, OutWritesTheMotionsAndDumpAddsCellsAndStreams) {
  const std::string rectangle = std::string(WB_TEST_DATA_DIR) + "/neural/rectangle_100x60.json";
  const testutil::ScratchDir dir("wbtool_motions");

  const auto first = RunTool("neural " + rectangle + " --out " + (dir / "a.bin").string());
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const auto summary = nlohmann::json::parse(first.out);
  EXPECT_EQ(summary.at("result"), 1);
  const std::vector<char> motions = Bytes(dir / "a.bin");
  EXPECT_EQ(static_cast<long long>(motions.size()), summary.at("motionBytes").get<long long>());
  EXPECT_GT(motions.size(), 0u);
  EXPECT_EQ(motions.size() % 20, 0u);  // line moves only

  const auto dumped = RunTool("neural " + rectangle + " --out " + (dir / "b.bin").string() +
                              " --dump " + (dir / "dump").string());
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  EXPECT_EQ(Bytes(dir / "b.bin"), motions);
  for (const char* name :
       {"path_cells.txt", "network_grid.bin", "contour.bin", "engage_line.bin", "spiral1.bin",
        "spiral2.bin", "spiral3.bin", "perimeter.bin", "nonlinear.bin"}) {
    EXPECT_TRUE(fs::exists(dir / "dump" / name)) << name;
  }
  EXPECT_GT(fs::file_size(dir / "dump" / "path_cells.txt"), 0u);
  EXPECT_GT(fs::file_size(dir / "dump" / "spiral1.bin"), 0u);
  EXPECT_EQ(fs::file_size(dir / "dump" / "nonlinear.bin"), 0u);  // code -1 has no scale

  EXPECT_NE(RunTool("neural " + rectangle + " --out").exitCode, 0);
}

}  // namespace
