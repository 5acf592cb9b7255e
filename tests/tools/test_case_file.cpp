// The one case-file reader of wbtool: every bad case of tests/data/bad-inputs/case is refused
// with its error by the command its name begins with; the bad engine inputs of
// tests/data/bad-inputs/{emulation,deflection} fail with the engine's message; good cases
// read as the window's settings would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/run_tool.h"
#include "tools/wbtool/case_file.h"

namespace {

using wbtool_test::RunTool;
using wbtool_test::ToolRun;
namespace fs = std::filesystem;

// Each .json case here has an .error file beside it that holds the expected message.
const fs::path kBadInputs = fs::path(WB_TEST_DATA_DIR) / "bad-inputs";

// Only the first line is used; an empty or missing file gives an empty string.
std::string FirstLine(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  // One line per message: "\n" stands for a line break.
  for (std::size_t at = line.find("\\n"); at != std::string::npos; at = line.find("\\n", at)) {
    line.replace(at, 2, "\n");
  }
  return line;
}

TEST(CaseFile, EveryBadCaseIsRefusedWithItsError) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kBadInputs / "case")) {
    if (entry.path().extension() != ".json") continue;
    ++seen;
    const std::string name = entry.path().stem().string();
    // The command is the file stem up to its first hyphen, or the whole stem if there is none; for
    // example, a stem "neural-zero" runs neural.
    const std::string command = name.substr(0, name.find('-'));
    // neural needs a mode on its command line, and --derive is used here.
    const std::string mode = command == "neural" ? " --derive" : "";
    const ToolRun run = RunTool(command + " " + entry.path().string() + mode);
    const std::string expected = FirstLine(fs::path(entry.path()).replace_extension(".error"));
    EXPECT_EQ(run.exitCode, 1) << name;
    // The error only has to appear somewhere in stderr, and stdout must stay empty.
    EXPECT_NE(run.err.find(expected), std::string::npos) << name << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << name;
  }
  EXPECT_GT(seen, 0);
}

TEST(CaseFile, BadEngineInputsFailWithTheEnginesMessage) {
  struct Area {
    const char* folder;
    const char* command;
    int exitCode;
  };
  int seen = 0;
  // deflect reports its failure in JSON yet exits 0, while emulate exits 1; both must print rc −1
  // and the message from the .error file.
  for (const Area area : {Area{"emulation", "emulate", 1}, Area{"deflection", "deflect", 0}}) {
    for (const auto& entry : fs::directory_iterator(kBadInputs / area.folder)) {
      if (entry.path().extension() != ".json") continue;
      ++seen;
      const std::string name = entry.path().filename().string();
      const ToolRun run = RunTool(std::string(area.command) + " " + entry.path().string());
      ASSERT_EQ(run.exitCode, area.exitCode) << name << ": " << run.err;
      const auto result = nlohmann::json::parse(run.out);
      EXPECT_EQ(result.at("rc"), -1) << name;
      EXPECT_EQ(result.at("message"), FirstLine(fs::path(entry.path()).replace_extension(".error")))
          << name;
    }
  }
  EXPECT_GT(seen, 0);
}

TEST(CaseFile, SettingsReadAsTheWindowWouldGiveThem) {
  // A comma or a point as decimal mark, 0 for false and 4096.0 for an integer are all accepted.
  // SolverThreads is declared as an own key, so it is kept in Own.
  const wbtool::CaseFile c = wbtool::ParseCase(
      R"({"setup": {"DynamicWindowWidth": "2,5", "MinimalFrequency": "0.25",
                    "EnableBlankResonance": false, "EnableSpindelResonance": 0,
                    "DynamicWindowSize": 4096.0, "EmulationArraySize": 8},
          "operation": {"Code": -2, "Duration": 12.5},
          "SolverThreads": 1})",
      {.OwnKeys = {"SolverThreads"}});
  EXPECT_EQ(c.Setup.DynamicWindowWidth, 2.5);
  EXPECT_EQ(c.Setup.MinimalFrequency, 0.25);
  EXPECT_FALSE(c.Setup.EnableBlankResonance);
  EXPECT_FALSE(c.Setup.EnableSpindelResonance);
  EXPECT_EQ(c.Setup.DynamicWindowSize, 4096);
  EXPECT_EQ(c.Setup.EmulationArraySize, 8);
  EXPECT_EQ(c.Setup.ErrorOfApproximation, 0.1);  // not given: the key's default
  EXPECT_TRUE(c.HasCode);
  EXPECT_EQ(c.Code, -2);
  EXPECT_EQ(c.Duration, 12.5);
  EXPECT_EQ(c.Own.at("SolverThreads"), 1);
}

// Each segment is a start x, y, z followed by an end x, y, z.
TEST(CaseFile, ContoursAreClosedLoopsThatDoNotCross) {
  using Loop = std::vector<wb::ContourSegment>;
  const Loop square = {
      {0, 0, 0, 40, 0, 0}, {40, 0, 0, 40, 40, 0}, {40, 40, 0, 0, 40, 0}, {0, 40, 0, 0, 0, 0}};
  Loop withIsland = square;
  for (const wb::ContourSegment& s :
       Loop{{10, 10, 0, 10, 20, 0}, {10, 20, 0, 20, 20, 0}, {20, 20, 0, 10, 10, 0}}) {
    withIsland.push_back(s);
  }
  Loop touching = square;  // an island whose corner sits on the outline
  for (const wb::ContourSegment& s :
       Loop{{40, 20, 0, 30, 25, 0}, {30, 25, 0, 30, 15, 0}, {30, 15, 0, 40, 20, 0}}) {
    touching.push_back(s);
  }
  EXPECT_EQ(wbtool::CheckContour(square), "");
  EXPECT_EQ(wbtool::CheckContour(withIsland), "");
  // Three sides of the square do not return to the start point.
  EXPECT_EQ(wbtool::CheckContour(Loop(square.begin(), square.begin() + 3)),
            "the loop from segment 0 is not closed");
  // The island's vertex (40, 20) lies on the square's segment 1, from (40, 0) to (40, 40), and
  // this counts as a crossing even though the two segments only touch.
  EXPECT_EQ(wbtool::CheckContour(touching), "segments 1 and 4 of two loops cross");
  // A segment that moves only in z has no length, so length is measured in x and y.
  EXPECT_EQ(wbtool::CheckContour(Loop{{0, 0, 0, 0, 0, 1}}), "segment 0 has no length");
}

// The second argument bounds the size: a 10-byte file is read with a bound of 10 and throws with a
// bound of 9.
TEST(CaseFile, OnlyBoundedRegularFilesAreRead) {
  const fs::path path =
      fs::temp_directory_path() / ("wbtool_bounded_" + std::to_string(::getpid()));
  std::ofstream(path) << "0123456789";
  EXPECT_EQ(wbtool::ReadRegularFile(path, 10).size(), 10u);
  EXPECT_THROW(wbtool::ReadRegularFile(path, 9), std::runtime_error);
  fs::remove(path);
  // A directory is refused, and so is a path that no longer exists.
  EXPECT_THROW(wbtool::ReadRegularFile(fs::temp_directory_path(), 1 << 20), std::runtime_error);
  EXPECT_THROW(wbtool::ReadRegularFile(path, 1 << 20), std::runtime_error);  // gone
}

}  // namespace
