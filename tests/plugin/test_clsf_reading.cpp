// Reading back the host's CLSF file: records into motions, and the file's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "model/arc_geometry.h"
#include "plugin/clsf_reader.h"
#include "plugin/numbers.h"

namespace {

// One call the reader made on its sink: a straight move, or an arc with its circle data and turns.
struct Move {
  bool arc = false;
  float feed = 0, x = 0, y = 0, z = 0;
  plugin::ClsfArc arcData{};
  int turns = 0;
};

// A sink that records every move, warning and skipped long line, in the order the reader reports
// them.
class Recorder : public plugin::ClsfSink {
 public:
  std::vector<Move> moves;
  std::vector<std::pair<std::string, std::size_t>> warnings;
  std::vector<std::size_t> longLines;

  void Line(float feed, float x, float y, float z) override {
    moves.push_back({false, feed, x, y, z, {}, 0});
  }
  void Circle(float feed, float x, float y, float z, const plugin::ClsfArc& arc,
              std::int32_t turns) override {
    moves.push_back({true, feed, x, y, z, arc, turns});
  }
  void Warning(std::string_view text, std::size_t count) override {
    warnings.emplace_back(text, count);
  }
  // The unknown keywords the warnings name, each as often as it came.
  std::vector<std::string> Unknown() const {
    constexpr std::string_view kHead =
        "*** Ошибка: В CLSF файле встречена неизвестная инструкция «";
    std::vector<std::string> keywords;
    for (const auto& [text, count] : warnings) {
      if (!std::string_view(text).starts_with(kHead)) continue;
      // The keyword sits between the head and the closing "»", which is two bytes in UTF-8.
      const std::string keyword = text.substr(kHead.size(), text.size() - kHead.size() - 2);
      keywords.insert(keywords.end(), count, keyword);
    }
    return keywords;
  }
  void LongLineSkipped(std::size_t line) override { longLines.push_back(line); }
};

// Feeds the lines one by one and calls Finish after the last. The warning counts the tests check
// cover all the lines.
Recorder ReadLines(const std::vector<std::string>& lines) {
  Recorder r;
  plugin::ClsfReader reader(r);
  for (const std::string& line : lines) reader.ReadLine(line);
  reader.Finish();
  return r;
}

struct Expected {
  bool arc;
  float feed, x, y, z;
  int turns;
};

// name labels the case. moves lists the expected motions in order, and unknown lists the expected
// unknown keywords, each repeated once per line.
struct RecordCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<Expected> moves;
  std::vector<std::string> unknown;
};

class ClsfRecords : public ::testing::TestWithParam<RecordCase> {};

// Turns are compared only for arcs, since straight moves carry 0.
TEST_P(ClsfRecords, GiveTheirMotions) {
  const RecordCase& c = GetParam();
  const Recorder r = ReadLines(c.lines);
  ASSERT_EQ(r.moves.size(), c.moves.size());
  for (std::size_t i = 0; i < c.moves.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.moves[i].arc, c.moves[i].arc);
    EXPECT_FLOAT_EQ(r.moves[i].feed, c.moves[i].feed);
    EXPECT_FLOAT_EQ(r.moves[i].x, c.moves[i].x);
    EXPECT_FLOAT_EQ(r.moves[i].y, c.moves[i].y);
    EXPECT_FLOAT_EQ(r.moves[i].z, c.moves[i].z);
    if (c.moves[i].arc) {
      EXPECT_EQ(r.moves[i].turns, c.moves[i].turns);
    }
  }
  EXPECT_EQ(r.Unknown(), c.unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClsfRecords,
    ::testing::Values(
        RecordCase{"FeedWithUnitWord",
                   {"FEDRAT/MMPM,250.0000", "GOTO/1,2,3"},
                   {{false, 250, 1, 2, 3, 0}},
                   {}},
        RecordCase{"FeedAlone", {"FEDRAT/250.0", "GOTO/1,2,3"}, {{false, 250, 1, 2, 3, 0}}, {}},
        RecordCase{"FeedInches", {"FEDRAT/IPM,10.0", "GOTO/1,2,3"}, {{false, 10, 1, 2, 3, 0}}, {}},
        // The comma is the last character: the number is looked for at the start.
        RecordCase{"FeedTrailingComma",
                   {"FEDRAT/MMPM,100", "FEDRAT/MMPM,", "GOTO/0,0,0"},
                   {{false, 100, 0, 0, 0, 0}},
                   {}},
        RecordCase{"CuttingBeforeAnyFeedIsRapid", {"GOTO/1,1,1"}, {{false, 0, 1, 1, 1, 0}}, {}},
        RecordCase{"RapidOnlyForTheNextMove",
                   {"FEDRAT/MMPM,300", "RAPID", "GOTO/0,0,5", "GOTO/0,0,-1"},
                   {{false, 0, 0, 0, 5, 0}, {false, 300, 0, 0, -1, 0}},
                   {}},
        RecordCase{"DeltaFromTheLastPoint",
                   {"GOTO/10,10,0", "GODLTA/1,0,0"},
                   {{false, 0, 10, 10, 0, 0}, {false, 0, 11, 10, 0, 0}},
                   {}},
        RecordCase{
            "DeltaBeforeAnyPointFromTheOrigin", {"GODLTA/1,2,3"}, {{false, 0, 1, 2, 3, 0}}, {}},
        RecordCase{"CircleArmsOneMove",
                   {"FEDRAT/MMPM,200", "CIRCLE/0,0,0,0,0,1,5", "GOTO/5,0,0", "GOTO/6,0,0"},
                   {{true, 200, 5, 0, 0, 1}, {false, 200, 6, 0, 0, 0}},
                   {}},
        RecordCase{"CircleTurns",
                   {"CIRCLE/0,0,0,0,0,1,5,TIMES,3", "GOTO/5,0,0"},
                   {{true, 0, 5, 0, 0, 3}},
                   {}},
        RecordCase{"ShortRecordsIgnored",
                   {"GOTO/1,2", "CIRCLE/0,0,0,0,0,1", "GOTO/3,3,3"},
                   {{false, 0, 3, 3, 3, 0}},
                   {}},
        RecordCase{"WithoutArgumentsUnknown",
                   {"GOTO", "GOTO/", "FEDRAT", "CIRCLE/", "/GOTO"},
                   {},
                   {"GOTO", "GOTO", "FEDRAT", "CIRCLE", "/GOTO"}},
        RecordCase{"KnownAndUnknownKeywords",
                   {"TOOL PATH/AUTO_OPERATION1,TOOL,AUTO_MILL1", "TLDATA/MILL,8,0,26,0,0",
                    "MSYS/0,0,0,1,0,0,0,1,0", "PAINT/SPEED,10", "END-OF-PATH", "SPINDL/ON",
                    "goto/1,2,3", "GOTO /1,2,3"},
                   {},
                   {"SPINDL", "goto", "GOTO "}},
        RecordCase{"CommentsSkipped", {"$$ generated", "a$ note", "$GOTO/1,2,3"}, {}, {}},
        RecordCase{"BlanksBeforeNumbers",
                   {"GOTO/ 1.5, -2.25,  +3e1"},
                   {{false, 0, 1.5f, -2.25f, 30, 0}},
                   {}},
        // Numbers that are not finite never reach the workbench.
        RecordCase{
            "NonFiniteRefused",
            {"FEDRAT/MMPM,100", "FEDRAT/MMPM,nan", "GOTO/inf,0,0", "GOTO/1e60,0,0", "GOTO/0,0,0"},
            {{false, 100, 0, 0, 0, 0}},
            {}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// The seven numbers after CIRCLE reach the sink in their written order as the ClsfArc.
TEST(ClsfRecords, CircleKeepsItsData) {
  const Recorder r = ReadLines({"CIRCLE/1.5,2.5,-3,0,0,-1,4.25", "GOTO/5.75,2.5,-3"});
  ASSERT_EQ(r.moves.size(), 1u);
  const plugin::ClsfArc expected = {1.5f, 2.5f, -3, 0, 0, -1, 4.25f};
  EXPECT_EQ(r.moves[0].arcData, expected);
}

// A full circle as the host writes it (an arc back to its start) reaches the workbench with
// its turns as written and its end on its start, which the workbench sweeps as a full circle.
TEST(ClsfRecords, FullCircleIsOneWholeTurn) {
  // Numbers past the seventh on the CIRCLE record are ignored. Start and end are both (5, 0, -2),
  // and PlanArc gets the seven arc numbers plus the turns.
  for (const auto& [times, turns] : {std::pair{"", 1}, {",TIMES,3", 3}}) {
    const Recorder r = ReadLines({"FEDRAT/MMPM,250.0", "GOTO/5.0000,0.0000,-2.0000",
                                  std::string("CIRCLE/0.0000,0.0000,-2.0000,0.0000000,0.0000000,"
                                              "1.0000000,5.0000,0.0600,0.5000,10.0000,0.0000") +
                                      times,
                                  "GOTO/5.0000,0.0000,-2.0000"});
    ASSERT_EQ(r.moves.size(), 2u);
    const Move& circle = r.moves[1];
    ASSERT_TRUE(circle.arc);
    EXPECT_EQ(circle.turns, turns);
    const auto& a = circle.arcData;
    const auto plan = wb::PlanArc({5, 0, -2}, {circle.x, circle.y, circle.z},
                                  {a[0], a[1], a[2], a[3], a[4], a[5], a[6], circle.turns});
    ASSERT_TRUE(plan.has_value());
    // One circle, and one more for each turn past the second, as for any other arc.
    const int circles = std::max(1, turns - 1);
    // With radius 5, turns 1 gives one circle of about 31.42, and turns 3 gives max(1, 2) = 2
    // circles of about 62.83.
    EXPECT_NEAR(std::fabs(plan->Sweep) * plan->Radius, circles * 2 * std::numbers::pi * 5, 1e-9);
  }
}

// Hostile values never reach the workbench: each refused record leaves a warning, and each
// kind of warning comes once with the number of lines that gave it.
TEST(ClsfRecords, HostileValuesAreRefusedOneWarningPerKind) {
  // After each refused circle the next GOTO is a plain line. GOTO/1 through GOTO/7 are the first
  // seven moves at feed 100, since the three absurd feeds are refused and the feed is left as it
  // was.
  const Recorder r = ReadLines({
      "FEDRAT/MMPM,100",
      "CIRCLE/0,0,0,0,0,1,0",
      "GOTO/1,0,0",  // radius 0
      "CIRCLE/0,0,0,0,0,1,-5",
      "GOTO/2,0,0",  // negative radius
      "CIRCLE/0,0,0,0,0,1,5,TIMES,2000000000",
      "GOTO/3,0,0",  // too many turns
      "CIRCLE/0,0,0,0,0,1,5,TIMES,-7",
      "GOTO/4,0,0",  // turns below 1
      "CIRCLE/0,0,0,0,0,1,5,TIMES,99999999999",
      "GOTO/5,0,0",  // beyond an int32
      "CIRCLE/1e38,0,0,0,0,1,5",
      "GOTO/6,0,0",  // centre far away
      "GOTO/1e38,0,0",
      "GODLTA/0,0,1e38",  // points far away
      "GOTO/1e39,0,0",
      "GOTO/1,2",  // no three singles
      "FEDRAT/MMPM,-5",
      "FEDRAT/1e-30",
      "FEDRAT/IPM,1e30",  // absurd feeds
      "GOTO/7,0,0",
      "CIRCLE/0,0,0,0,0,1,5,TIMES,10000",
      "GOTO/-5,0,0",  // the most turns taken
  });
  // Accepted moves are GOTO 1 to 7 and the final arc. The far points, 1e39 (which overflows a
  // float) and the two-number GOTO are dropped.
  ASSERT_EQ(r.moves.size(), 8u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(r.moves[i].arc);
    EXPECT_FLOAT_EQ(r.moves[i].x, static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(r.moves[i].feed, 100);
  }
  EXPECT_TRUE(r.moves[7].arc);
  EXPECT_EQ(r.moves[7].turns, 10000);
  // Turns 2000000000, -7 and 99999999999 give 3 turn warnings, while 10000 turns is still
  // accepted. Radii 0 and -5 give 2 radius warnings.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"*** Ошибка: В CLSF файле встречена дуга с радиусом не больше нуля, она пропущена", 2},
      {"*** Ошибка: В CLSF файле встречена дуга с числом оборотов вне диапазона от 1 до 10000, "
       "она пропущена",
       3},
      {"*** Ошибка: В CLSF файле встречена дуга дальше 1000000 мм от начала, она пропущена", 1},
      {"*** Ошибка: В CLSF файле встречено перемещение дальше 1000000 мм от начала, оно "
       "пропущено",
       2},
      {"*** Ошибка: В CLSF файле встречено перемещение без трёх чисел координат, оно пропущено", 2},
      {"*** Ошибка: В CLSF файле встречена подача вне диапазона от 0.001 до 1000000 мм/мин, "
       "подача не изменена",
       3},
  };
  EXPECT_EQ(r.warnings, expected);
}

// A file of many unknown records gives one warning per keyword with its count; past the kinds
// kept, the rest are counted on one line.
TEST(ClsfRecords, RepeatedWarningsAreCounted) {
  // 100000 SPINDL lines share one warning kind.
  std::vector<std::string> lines(100000, "SPINDL/ON");
  // Besides SPINDL there are kClsfWarningKinds + 49 distinct keywords, so kClsfWarningKinds + 50
  // kinds in all. The kept kinds fill the list, and the 50 left over, one line each, are summed on
  // the last line.
  for (std::size_t i = 0; i < plugin::kClsfWarningKinds + 49; ++i) {
    lines.push_back("KEY" + std::to_string(i) + "/1");
  }
  const Recorder r = ReadLines(lines);
  ASSERT_EQ(r.warnings.size(), plugin::kClsfWarningKinds + 1);
  EXPECT_EQ(r.warnings.front(),
            std::make_pair(
                std::string("*** Ошибка: В CLSF файле встречена неизвестная инструкция «SPINDL»"),
                std::size_t{100000}));
  EXPECT_EQ(r.warnings.back(),
            std::make_pair(std::string("*** Ошибка: В CLSF файле встречены и другие ошибки"),
                           std::size_t{50}));
}

// ---- The file ------------------------------------------------------------------------------

Recorder ReadFile(const std::string& content) {
  // The text is written to a temporary file and rewound so the reader starts at its first byte.
  // Closing the file deletes it.
  std::FILE* file = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), file);
  std::rewind(file);
  Recorder r;
  plugin::ReadClsfFile(file, r);
  std::fclose(file);
  return r;
}

// A CR before the LF is not part of the record, and the last line is read even without a line end.
TEST(ClsfFile, LineEndsOfBothKinds) {
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const std::string e(end);
    const Recorder r = ReadFile("FEDRAT/MMPM,120" + e + "GOTO/1,2,3" + e + "RAPID" + e +
                                "GOTO/4,5,6");  // the last line without an end
    ASSERT_EQ(r.moves.size(), 2u);
    EXPECT_FLOAT_EQ(r.moves[0].feed, 120);
    EXPECT_FLOAT_EQ(r.moves[1].z, 6);
    EXPECT_FLOAT_EQ(r.moves[1].feed, 0);
    EXPECT_TRUE(r.warnings.empty());
  }
}

// The CR LF after the record that fits does not count toward the limit. The skipped record is
// reported by its 1-based line number, 2, with no warning.
TEST(ClsfFile, LongRecordReadWholeTooLongSkipped) {
  // A record up to the limit is read whole however long (here padded with blanks before its
  // last number); one byte more and it is skipped, and reading goes on after it.
  const std::string head = "GOTO/1,2,";
  // head is 9 bytes, so kMaxClsfLine - 10 blanks and the final "7" make exactly kMaxClsfLine
  // bytes.
  const std::string fits = head + std::string(plugin::kMaxClsfLine - head.size() - 1, ' ') + "7";
  ASSERT_EQ(fits.size(), plugin::kMaxClsfLine);
  const std::string tooLong = head + std::string(plugin::kMaxClsfLine - head.size(), ' ') + "8";
  const Recorder r = ReadFile(fits + "\r\n" + tooLong + "\n" + "GOTO/4,5,6\n");
  ASSERT_EQ(r.moves.size(), 2u);
  EXPECT_FLOAT_EQ(r.moves[0].z, 7);
  EXPECT_FLOAT_EQ(r.moves[1].z, 6);
  EXPECT_EQ(r.longLines, std::vector<std::size_t>{2});
  EXPECT_TRUE(r.warnings.empty());
}

// ---- Parameter expressions -----------------------------------------------------------------

TEST(ExpressionValue, NumberAfterTheFirstEqualsSign) {
  // The value is the leading number after the first "=", or of the whole text when there is no
  // "=". "a=b=3" and "abc" give 0, "1,5" stops at the comma, and "inf" gives 0.
  const std::vector<std::pair<const char*, double>> cases = {
      {"p12=20", 20},    {"20.5", 20.5}, {"Length=  12.5mm", 12.5},
      {"p=-3.5e1", -35}, {"p=1,5", 1},   {"a=b=3", 0},
      {"abc", 0},        {"", 0},        {"p=", 0},
      {"p=inf", 0},      {" 7", 7},      {"p=.5", 0.5}};
  for (const auto& [text, value] : cases) {
    EXPECT_DOUBLE_EQ(plugin::ExpressionValue(text), value) << text;
  }
}

}  // namespace
