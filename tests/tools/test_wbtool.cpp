/*
 * Runs the built wbtool on command lines and checks exit codes and JSON output. The tests cover
 * model formulas with fixed arguments, usage errors, refusal of a FIFO and a device as inputs, and
 * the dump of a motion stream cut inside its second move.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "tests/scratch_dir.h"
#include "tests/tools/run_tool.h"

namespace {

using wbtool_test::RunTool;
using wbtool_test::ToolRun;

TEST(Wbtool, ModelCommandsAnswerJson) {
  struct Case {
    const char* arguments;
    const char* key;
    double value;
    double tolerance;
  };
  // Each case names one key of the JSON answer; the limit command is checked twice, once for its
  // value and once for its mode.
  const Case cases[] = {
      {"model force 10 5 10 0.05 1500 0.25", "force", 602.1602, 1e-3},
      {"model compliance 10 60 30 31600", "compliance", 0.0032569556, 1e-10},
      {"model limit 10 60 30 100 313 20 85", "limit", 313.0, 1e-9},
      {"model limit 10 60 30 100 313 20 85", "mode", 1, 0},
      {"model autostep 10 60 30 0.05 100 0 100 313 20 85", "step", 28, 0},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << c.arguments;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_NEAR(json.at(c.key).get<double>(), c.value, c.tolerance) << c.arguments;
  }
}

TEST(Wbtool, BadArgumentsAreRefusedWithUsage) {
  // Exit code 2 marks a usage error: too few numbers, a comma decimal, text where a number goes,
  // an unknown command, or no command at all.
  for (const char* arguments : {"model force 1 2", "model force 10 5 10 0,05 1500 0.25",
                                "model force 10 5 10 0.05 1500 abc", "nonsense", ""}) {
    EXPECT_EQ(RunTool(arguments).exitCode, 2) << arguments;
  }
  // A valid command line with a missing file gives exit 1, not the usage code.
  EXPECT_EQ(RunTool("motion dump /nonexistent/file").exitCode, 1);
}

// A pipe or a device given as any command's input is refused at once, and nothing is
// written: opening a pipe for reading would wait for a writer that never comes (the timeout
// only bounds the test should that come back).
TEST(Wbtool, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  const testutil::ScratchDir dir("wbtool_fifo");
  const std::string fifo = (dir / "input").string();
  // A FIFO made in the scratch folder, along with /dev/zero, serves as an input that is not a
  // regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = (dir / "out").string();
  for (const std::string& input : {fifo, std::string("/dev/zero")}) {
    for (const std::string& arguments :
         {"cnc write " + out + ".drl " + input, "cnc read " + input, "motion dump " + input,
          "syp make " + input + " --out " + out + ".syp", "emulate " + input}) {
      // "timeout 60 " is passed as RunTool's shell prefix, so it runs before the command in the
      // same shell.
      const ToolRun run = RunTool(arguments, "timeout 60 ");
      EXPECT_EQ(run.exitCode, 1) << arguments;
      EXPECT_NE(run.err.find("is not a regular file"), std::string::npos)
          << arguments << ": " << run.err;
    }
  }
  // Neither write command may leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(out + ".drl"));
  EXPECT_FALSE(std::filesystem::exists(out + ".syp"));
}

TEST(Wbtool, MotionDumpListsTheMoves) {
  wb::ResultStream stream;
  wb::AppendMotion(stream, {1, 10, 10, 0, 0});
  const wb::TCircleMotionData arc{0, 0, 0, 0, 0, 1, 10, 1};
  wb::AppendMotion(stream, {2, 5, 0, -10, 0}, &arc);
  // The stream holds one line and one arc; writing one byte less cuts the arc.
  const auto bytes = stream.PlainCopy();
  const testutil::ScratchDir dir("wbtool_motion_dump");
  const auto path = dir / "motions.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size() - 1));
  const ToolRun run = RunTool("motion dump " + path.string());
  ASSERT_EQ(run.exitCode, 0);
  const auto json = nlohmann::json::parse(run.out);
  // "size" is the byte count of the file that was read, one less than the full stream.
  EXPECT_EQ(json["size"], 71);
  ASSERT_EQ(json["moves"].size(), 1u);  // the arc's tail is cut: only the line is read
  EXPECT_EQ(json["moves"][0]["feed"], 10.0);
}

}  // namespace
