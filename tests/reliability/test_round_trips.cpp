// What is written and read back is written again byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../cnc/cnc_fixtures.h"
#include "../results/results_fixture.h"
#include "cnc/cnc_reader.h"
#include "cnc/cnc_writer.h"
#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "platform/ini/ini_store.h"
#include "platform/text/ui_locale.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using testing::OnePocket;
using testing::ScratchDir;

std::vector<std::uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Loads `from` and saves what it holds into `to`.
void LoadAndSave(const fs::path& from, const fs::path& to) {
  ResultsDocument doc;
  const ResultsFileLoad load = ReadResultsFile(from, doc);
  ASSERT_TRUE(load.Opened);
  ASSERT_EQ(load.Outcome.Code, ResultsFileCode::kOk) << LoadErrorDetail(load.Outcome);
  ASSERT_EQ(WriteResultsFile(to, doc.SettingsBlock, doc.Saved()).Code, ResultsFileCode::kOk);
}

TEST(ResultsFileRoundTrip, ExampleFileSavesBackToItsOwnBytes) {
  const fs::path dir = ScratchDir("reliability_example");
  const fs::path example =
      fs::path(WB_TEST_DATA_DIR) / ".." / ".." / "examples" / "three-pockets.syp";
  LoadAndSave(example, dir / "a.syp");
  LoadAndSave(dir / "a.syp", dir / "b.syp");
  EXPECT_EQ(Bytes(dir / "a.syp"), Bytes(example));
  EXPECT_EQ(Bytes(dir / "b.syp"), Bytes(dir / "a.syp"));
}

TEST(ResultsFileRoundTrip, MadeFileWithEveryKindOfNodeAndValue) {
  const fs::path dir = ScratchDir("reliability_made");
  // Streams on both sides of the compression threshold, values that are not numbers, an
  // empty operation list and the part node.
  ResultsDocument doc = OnePocket(9, {0, 1, 256, 257, 70000, 3, 0, 12, 100000, 0, 5, 40});
  doc.SettingsBlock.MaxFeedAcceleration = std::numeric_limits<double>::quiet_NaN();
  doc.SettingsBlock.IdentTool = true;
  doc.Nodes[0].Operations[2].Operation->Duration = -std::numeric_limits<double>::infinity();
  doc.Nodes[0].Contour[0].z1 = std::numeric_limits<double>::denorm_min();
  ResultsDocument second = OnePocket(0);
  doc.Nodes.push_back(std::move(second.Nodes[0]));
  doc.Nodes.push_back(DocumentNode{"Все карманы: «ё»", nullptr, {}, {}});
  // A load gives every pocket the feature tag 0 (the pocket no longer lives in a part).
  for (DocumentNode& node : doc.Nodes) {
    if (node.Pocket) node.Pocket->FeatureTag = 0;
  }
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  LoadAndSave(dir / "a.syp", dir / "b.syp");
  LoadAndSave(dir / "b.syp", dir / "c.syp");
  EXPECT_EQ(Bytes(dir / "b.syp"), Bytes(dir / "a.syp"));
  EXPECT_EQ(Bytes(dir / "c.syp"), Bytes(dir / "a.syp"));
}

// A program read back is the same path, and it writes a program that reads and writes back
// to itself. (The first program may carry axis words that round to the value before: the
// writer compares the millimetres it was given, not the rounded numbers.)
TEST(CncRoundTrip, ProgramReadBackIsTheSamePathAndWritesBackToItself) {
  cnc_test::Motions m;
  m.Line(900, 0, 0, 5)
      .Line(300, 10.0005f, 0, 5)
      .Line(300, 10.0005f, 20.25f, -1.5f)
      .Arc(150, 30.25f, 0.25f, -1.5f, {20.25f, 0.25f, -1.5f, 0, 0, 1, 10, 1})
      .Line(15000, 30.25f, 0.25f, 5);
  for (const CncKind kind : {CncKind::kDrl, CncKind::kStp}) {
    SCOPED_TRACE(static_cast<int>(kind));
    CncWriteOptions options;
    options.Kind = kind;
    options.Epsilon = 0.01;
    std::string programs[3];
    CncReadResult reads[2];
    std::ostringstream first;
    WriteCncProgram(m.bytes, first, options);
    programs[0] = first.str();
    for (int i = 0; i < 2; ++i) {
      std::istringstream in(programs[i]);
      auto stream = NewResultStream();
      reads[i] = ReadCncProgram(in, kind, *stream);
      EXPECT_TRUE(reads[i].Warnings.empty());
      std::ostringstream out;
      CopyAndWriteCncProgram(stream.get(), &out, options);
      programs[i + 1] = out.str();
    }
    EXPECT_EQ(reads[1].Moves, reads[0].Moves);
    EXPECT_EQ(reads[1].Length, reads[0].Length);
    EXPECT_EQ(reads[1].Time, reads[0].Time);
    EXPECT_EQ(programs[2], programs[1]);
  }
}

// The settings store under both decimal separators: what is written reads back as the same
// values, and a rewrite of the read text changes nothing.
TEST(SettingsRoundTrip, ValuesReadBackAndRewriteIsStable) {
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    text::ScopedDecimalSeparator scoped(separator);
    ini::IniStore store("/nonexistent/a.ini");
    store.SetText("\xEF\xBB\xBF; kept\r\n[Main]\r\nUnknown = x\r\n\r\n[Other]\r\nA=1\r\n");
    const double reals[] = {0.1, -1e-300, 1.5e300, 123456789012345.0, 0};
    for (std::size_t i = 0; i < std::size(reals); ++i) {
      store.WriteFloat("Main", "Real" + std::to_string(i), reals[i]);
    }
    store.WriteInteger("Main", "Min", std::numeric_limits<int>::min());
    store.WriteBool("CuttingParameters", "Flag", true);
    store.WriteString("Other", "Text", "Фреза  «Ø10»");

    ini::IniStore back("/nonexistent/a.ini");
    back.SetText(store.Text());
    EXPECT_EQ(back.Text(), store.Text());
    for (std::size_t i = 0; i < std::size(reals); ++i) {
      EXPECT_EQ(back.ReadFloat("Main", "Real" + std::to_string(i), -7), reals[i]);
    }
    EXPECT_EQ(back.ReadInteger("main", "MIN", 0), std::numeric_limits<int>::min());
    EXPECT_TRUE(back.ReadBool("CuttingParameters", "Flag", false));
    EXPECT_EQ(back.ReadString("Other", "Text", ""), "Фреза  «Ø10»");
    EXPECT_EQ(back.ReadString("Main", "Unknown", ""), "x");
  }
}

// Stray CRs (a line edited elsewhere) in a file of LF lines, and a file of one line that ends
// in CR: values read without the CR, the text is kept, and writing one key changes only its line.
TEST(SettingsRoundTrip, StrayCarriageReturnsStayOnLinesNotWritten) {
  const auto fixture =
      Bytes(fs::path(WB_TEST_DATA_DIR) / "bad-inputs" / "settings" / "stray-cr.ini");
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {std::string(fixture.begin(), fixture.end()),
       "; settings of the workbench\n[Main]\r\nA=1\r\r\nB=3\n"},
      {"[Main]\r", "[Main]\r\nB=3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ini::IniStore store("/nonexistent/a.ini");
    store.SetText(c.text);
    EXPECT_EQ(store.ReadInteger("Main", "A", 1), 1);
    store.WriteInteger("Main", "B", 3);
    EXPECT_EQ(store.Text(), c.expected);
    ini::IniStore back("/nonexistent/a.ini");
    back.SetText(store.Text());
    EXPECT_EQ(back.Text(), store.Text());
  }
}

}  // namespace
}  // namespace wb
