// wbtool cnc write and read, run as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/cnc/cnc_fixtures.h"
#include "tests/tools/run_tool.h"

namespace {

namespace fs = std::filesystem;
using wbtool_test::RunTool;

// Reads the whole file as raw bytes, with no newline translation.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each process gets its own temporary folder, removed after every test, so concurrent runs of the
// binary don't share files.
class WbtoolCnc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wbtool_cnc_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(WbtoolCnc, WriteThenReadBack) {
  cnc_test::Motions m;
  m.Line(0, 0, 0, 0).Line(200, 10, 0, 0);
  {
    std::ofstream f(P("moves.bin"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(m.bytes.data()), std::streamsize(m.bytes.size()));
  }
  ASSERT_EQ(RunTool("cnc write " + P("a.drl") + " " + P("moves.bin")).exitCode, 0);
  // The default rapid of 15000 mm/min is capped at 200 (16 mm/s); 200 mm/min is 3.333 mm/s, or
  // 41.6667 in DRL feed units.
  EXPECT_EQ(Slurp(P("a.drl")), "F200.0000\r\nX0 Y0 Z0\r\nF41.6667\r\nX10000\r\n");
  ASSERT_EQ(RunTool("cnc write " + P("a.STP") + " " + P("moves.bin") + " --rapid 500").exitCode, 0);
  // --rapid 500 is 8.333 mm/s, or F104.1667; in STP, 10 mm is 1200 steps.
  EXPECT_EQ(Slurp(P("a.STP")), "F104.1667\r\nX0 Y0 Z0\r\nF41.6667\r\nX1200\r\n");

  const auto read = RunTool("cnc read " + P("a.drl") + " --motion " + P("back.bin"));
  ASSERT_EQ(read.exitCode, 0);
  const auto j = nlohmann::json::parse(read.out);
  EXPECT_DOUBLE_EQ(j.at("length").get<double>(), 10);
  // Time uses the feed as written: 10 mm at 41.6667 / 12.5 = 3.333 mm/s.
  EXPECT_NEAR(j.at("time").get<double>(), 10 / (41.6667 / 12.5), 1e-9);
  EXPECT_EQ(j.at("moves"), 2);
  EXPECT_TRUE(j.at("warnings").empty());
  // Two moves of 20 bytes each.
  EXPECT_EQ(fs::file_size(P("back.bin")), 40u);
}

TEST_F(WbtoolCnc, BadUseFailsWithoutWriting) {
  cnc_test::Motions m;
  m.Line(0, 0, 0, 0);
  {
    std::ofstream f(P("moves.bin"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(m.bytes.data()), std::streamsize(m.bytes.size()));
  }
  // Exit code 2 marks bad usage (a CLSF target, a non-numeric rapid, no arguments); a missing
  // input only has to fail.
  EXPECT_EQ(RunTool("cnc write " + P("a.cls") + " " + P("moves.bin")).exitCode, 2);
  EXPECT_FALSE(fs::exists(P("a.cls")));
  EXPECT_EQ(RunTool("cnc write " + P("a.drl") + " " + P("moves.bin") + " --rapid x").exitCode, 2);
  EXPECT_NE(RunTool("cnc write " + P("a.drl") + " " + P("missing.bin")).exitCode, 0);
  EXPECT_NE(RunTool("cnc read " + P("missing.drl")).exitCode, 0);
  EXPECT_EQ(RunTool("cnc read").exitCode, 2);
}

// Lists dot-names in the folder; after a failed write none may be left behind.
std::vector<std::string> Hidden(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename());
  }
  return names;
}

// On a full disk (a file-size limit of 512 bytes) the tool fails saying so, and the output
// that was there stays as it was.
TEST_F(WbtoolCnc, FailedWriteKeepsTheOldOutput) {
  cnc_test::Motions m;
  for (int i = 0; i < 200; ++i) m.Line(200, static_cast<float>(i), static_cast<float>(i % 7), 0);
  {
    std::ofstream f(P("moves.bin"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(m.bytes.data()), std::streamsize(m.bytes.size()));
  }
  ASSERT_EQ(RunTool("cnc write " + P("long.drl") + " " + P("moves.bin")).exitCode, 0);
  struct Case {
    const char* out;
    std::string arguments;
  };
  const Case cases[] = {{"a.drl", "cnc write " + P("a.drl") + " " + P("moves.bin")},
                        {"back.bin", "cnc read " + P("long.drl") + " --motion " + P("back.bin")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Seeds the target with "old" so the test can see it is left untouched.
    std::ofstream(P(c.out)) << "old";
    // "ulimit -f 1" limits files to one 512-byte block, below the 200-move program and its
    // read-back stream; exit code 1 marks the write failure, not bad usage.
    const auto run = RunTool(c.arguments, "ulimit -f 1; ");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(P(c.out)), "old");
    EXPECT_TRUE(Hidden(dir_).empty());
  }
}

}  // namespace
