// Every bad program and CLSF file in the folder is read; each gives what its .expect.json
// next to it says: moves, length (mm), time (s) and the warnings with their counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cnc/cnc_reader.h"
#include "model/result_stream.h"

namespace {

namespace fs = std::filesystem;

// Any .json name is skipped, so each expectation file is never read as an input and each input is
// paired with one expectation.
TEST(CncBadInputs, EachFileGivesItsExpectedResult) {
  const fs::path folder = fs::path(WB_TEST_DATA_DIR) / "bad-inputs" / "cnc";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path path = entry.path();
    if (path.extension() == ".json") continue;
    ++files;
    SCOPED_TRACE(path.filename().string());
    fs::path expectPath = path;
    // The expectation name is the whole file name plus the suffix, e.g. "a.drl" gives
    // "a.drl.expect.json".
    expectPath += ".expect.json";
    std::ifstream in(path, std::ios::binary);
    auto stream = wb::NewResultStream();
    const wb::CncReadResult r =
        wb::ReadCncProgram(in, wb::CncFileKind(path.filename().string()), *stream);
    std::ifstream expectFile(expectPath);
    if (!expectFile) {
      // With no expectation file, the actual result is printed as JSON in the expected layout,
      // ready to be saved as that file.
      nlohmann::json actual = {{"moves", r.Moves}, {"length", r.Length}, {"time", r.Time}};
      for (const auto& w : r.Warnings) actual["warnings"].push_back({w.Text, w.Count});
      ADD_FAILURE() << "no " << expectPath << "; it reads as " << actual.dump();
      continue;
    }
    const nlohmann::json expect = nlohmann::json::parse(expectFile);
    EXPECT_EQ(r.Moves, expect.at("moves").get<std::int64_t>());
    // Each move takes 20 bytes and each arc adds a 32-byte tail, so 3 moves with "arcs": 1 must
    // leave 3·20 + 32 = 92 bytes.
    EXPECT_EQ(stream->Size(), r.Moves * 20 + expect.value("arcs", 0) * 32);
    EXPECT_NEAR(r.Length, expect.at("length").get<double>(), 1e-6);
    EXPECT_NEAR(r.Time, expect.at("time").get<double>(), 1e-6);
    std::vector<std::pair<std::string, int>> warnings;
    for (const auto& w : r.Warnings) warnings.emplace_back(w.Text, w.Count);
    std::vector<std::pair<std::string, int>> expected;
    // Each warning is a [text, count] pair, and the vectors are compared in order.
    for (const auto& w : expect.at("warnings")) {
      expected.emplace_back(w.at(0).get<std::string>(), w.at(1).get<int>());
    }
    EXPECT_EQ(warnings, expected);
  }
  // An empty or misplaced folder would otherwise pass with no checks at all.
  EXPECT_GT(files, 0);
}

}  // namespace
