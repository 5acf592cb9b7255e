/*
 * Feeds small DRL, STP and CLSF texts through ReadCncProgram and checks both the returned totals
 * and the motion records it left in the result stream. ReadText does each read into a new result
 * stream, notes whether the stream ended plain or compressed, then decodes a plain copy with
 * MotionReader, so a test sees the points, feeds and arc data next to length, time, move count and
 * warnings. Feeds are checked in mm/s and points in mm after the reader's unit conversion. The
 * last tests cover how repeated warnings merge, the bound on kept warnings and the text
 * CncWarningsText builds from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "cnc/cnc_reader.h"
#include "model/arc_geometry.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"

namespace {

using wb::CncKind;

// level holds the stream's storage level (plain or compressed), taken right after the read.
struct Read {
  wb::CncReadResult result;
  std::vector<wb::MotionMove> moves;
  int level = 0;
};

Read ReadText(const std::string& text, CncKind kind) {
  auto stream = wb::NewResultStream();
  std::istringstream in(text);
  Read r;
  r.result = wb::ReadCncProgram(in, kind, *stream);
  r.level = stream->Level();
  const auto bytes = stream->PlainCopy();
  wb::MotionReader reader(bytes);
  wb::MotionMove move;
  while (reader.Next(move)) r.moves.push_back(move);
  return r;
}

void ExpectPoint(const wb::MotionMove& m, double x, double y, double z) {
  EXPECT_NEAR(m.Head.X, x, 1e-3);
  EXPECT_NEAR(m.Head.Y, y, 1e-3);
  EXPECT_NEAR(m.Head.Z, z, 1e-3);
}

// Every character of the second argument is a delimiter and empty tokens are dropped, so input
// made only of delimiters, or empty input, gives no tokens.
TEST(SplitTokens, RunsOfDelimitersOnlySeparate) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(wb::SplitTokens("  X1  Y2 ", " "), (V{"X1", "Y2"}));
  EXPECT_EQ(wb::SplitTokens("GOTO/1,,2/", ",/"), (V{"GOTO", "1", "2"}));
  EXPECT_EQ(wb::SplitTokens("", " "), V{});
  EXPECT_EQ(wb::SplitTokens(",/,", ",/"), V{});
}

// DRL words are in µm and F is 12.5 per mm/s, so F12.5 is 1 mm/s; the first point adds no length,
// then 10 + 5 mm at 1 mm/s gives 15 mm and 15 s.
TEST(ProgramReader, LengthAndTimeOfTheMoves) {
  const Read r = ReadText("F12.5\r\nX0 Y0 Z0\r\nX10000\r\nY5000\r\n", CncKind::kDrl);
  EXPECT_DOUBLE_EQ(r.result.Length, 15);
  EXPECT_DOUBLE_EQ(r.result.Time, 15);
  EXPECT_EQ(r.result.Moves, 3);
  ASSERT_EQ(r.moves.size(), 3u);
  EXPECT_FLOAT_EQ(r.moves[0].Head.Feed, 1);
  ExpectPoint(r.moves[2], 10, 5, 0);
}

// A lone X5 makes no move; the feed in force when the point completes is used, so F200 gives 200 /
// 12.5 = 16 mm/s and F100 gives 8.
TEST(ProgramReader, MovesNeedAllThreeAxesAndFeedLinesAppendNothing) {
  const Read r =
      ReadText("X5\nF200\n\nY1 Z2\nF100\nX1000 Y2000 Z-500\nX1000 Y2000 Z-500\n", CncKind::kDrl);
  ASSERT_EQ(r.moves.size(), 3u);  // "Y1 Z2" completes the point X5
  ExpectPoint(r.moves[0], 0.005, 0.001, 0.002);
  EXPECT_FLOAT_EQ(r.moves[0].Head.Feed, 16);
  ExpectPoint(r.moves[1], 1, 2, -0.5);
  EXPECT_FLOAT_EQ(r.moves[1].Head.Feed, 8);
  EXPECT_EQ(r.moves[2].Head.Kind, wb::kLineMotion);  // same point: a move of length 0
  // Length is counted only from the first complete point, so the X5 line adds nothing.
  EXPECT_NEAR(r.result.Length, std::hypot(0.995, 1.999, 0.502), 1e-9);
}

// STP words count 1/120 mm, so 1000 gives 8.333 mm, 2000 gives 16.667 and -500 gives -4.167.
TEST(ProgramReader, StepsAreOneHundredTwentiethsOfAMillimetre) {
  const Read r = ReadText("F200\r\nX1000 Y2000 Z-500\r\n", CncKind::kStp);
  ASSERT_EQ(r.moves.size(), 1u);
  ExpectPoint(r.moves[0], 8.333, 16.667, -4.167);
}

// X1000 still adds 1 mm of length, but a move with a NaN feed adds no time.
TEST(ProgramReader, FeedBeforeAnyFeedWordIsNotANumberAndNotTimed) {
  const Read r = ReadText("X0 Y0 Z0\nX1000\n", CncKind::kDrl);
  ASSERT_EQ(r.moves.size(), 2u);
  EXPECT_TRUE(std::isnan(r.moves[1].Head.Feed));
  EXPECT_DOUBLE_EQ(r.result.Length, 1);
  EXPECT_DOUBLE_EQ(r.result.Time, 0);
}

TEST(ProgramReader, WordsThatAreNotWhollyNumbersArePassedOver) {
  // Comma decimals, hex, infinities and trailing text are no numbers; F0 is the rapid feed.
  const Read r =
      ReadText("F0\nX1,5 Y0 Z0 X0x10 Xinf Xnan X1e999\nX0 Y0 Z0 G1\nX2.5e3\n", CncKind::kDrl);
  // No X word on the second line parses, so it completes no point; the third line ends at the
  // origin with G1 ignored, and X2.5e3 is 2500 µm. F0 gives 16 mm/s, the same as F200.
  ASSERT_EQ(r.moves.size(), 2u);
  ExpectPoint(r.moves[0], 0, 0, 0);
  EXPECT_FLOAT_EQ(r.moves[0].Head.Feed, 16);
  ExpectPoint(r.moves[1], 2.5, 0, 0);
}

// Thirteen 20-byte records are enough for the stream to be held compressed, while a single record
// stays plain.
TEST(ProgramReader, BigResultsAreKeptCompressed) {
  std::string program = "F100\n";
  for (int i = 0; i < 13; ++i) program += "X" + std::to_string(i) + " Y0 Z0\n";
  EXPECT_EQ(ReadText(program, CncKind::kDrl).level, wb::ResultStream::kCompressed);  // 260 bytes
  EXPECT_EQ(ReadText("X0 Y0 Z0\n", CncKind::kDrl).level, wb::ResultStream::kPlain);
}

// 11 + (max − 16) + 5 characters make the line exactly kCncMaxLineBytes long; the later Z7000
// replacing Z0 proves it was read whole, while the 70000-space line, X9 included, is dropped.
TEST(ProgramReader, LinesOfSixtyFourKilobytesAreReadWhole) {
  std::string longLine = "X1000 Y0 Z0" + std::string(wb::kCncMaxLineBytes - 16, ' ') + "Z7000";
  ASSERT_LE(longLine.size(), wb::kCncMaxLineBytes);
  const Read r =
      ReadText("F100\r\n" + longLine + "\r\n" + std::string(70000, ' ') + "X9\r\n", CncKind::kDrl);
  ASSERT_EQ(r.moves.size(), 1u);
  ExpectPoint(r.moves[0], 1, 0, 7);
  ASSERT_EQ(r.result.Warnings.size(), 1u);  // the longer line is passed over, with a warning
}

// ---- CLSF ------------------------------------------------------------------------------

TEST(ClsfReader, FeedUnits) {
  // feed is the expected mm/s: 600 mm/min is 10, 60 in/min is 25.4, an unknown unit warns and
  // falls back to mm/min, a zero feed is the rapid 16, and a bare FEDRAT/30 keeps the earlier IPM,
  // giving 12.7.
  struct Case {
    const char* fedrat;
    double feed;  // mm/s
    int warnings;
  } cases[] = {{"FEDRAT/MMPM,600", 10, 0},
               {"FEDRAT/IPM,60", 25.4, 0},
               {"FEDRAT/CMPM,600", 10, 1},
               {"fedrat/mmpm,0", 16, 0},
               {"FEDRAT/IPM,60\nFEDRAT/30", 12.7, 0}};
  for (const Case& c : cases) {
    const Read r = ReadText(std::string(c.fedrat) + "\nGOTO/1,2,3\n", CncKind::kClsf);
    ASSERT_EQ(r.moves.size(), 1u) << c.fedrat;
    EXPECT_NEAR(r.moves[0].Head.Feed, c.feed, 1e-5) << c.fedrat;
    ASSERT_EQ(r.result.Warnings.size(), std::size_t(c.warnings)) << c.fedrat;
  }
  // The unknown-unit warning comes from the FEDRAT line itself, even with no move after it.
  const Read bad = ReadText("FEDRAT/CMPM,600\n", CncKind::kClsf);
  EXPECT_EQ(bad.result.Warnings[0].Text,
            "Ошибка!\nНеизвестные единицы измерения скорости подачи «CMPM».\nБудут "
            "использованы миллиметры в минуту.");
}

// The GOTO before FEDRAT is dropped; length is 5 (origin to 3,4,0) plus 10 up Z, and since rapids
// are timed at the 1 mm/s feed, time is also 15.
TEST(ClsfReader, MovesBeforeTheFirstFeedAreLeftOut) {
  const Read r = ReadText(
      "TOOL PATH/A\nRAPID\nGOTO/5,5,5\nFEDRAT/MMPM,60\nGOTO/0,0,0\nRAPID\nGOTO/3,4,0\n"
      "GOTO/3,4,10\nEND-OF-PATH\n",
      CncKind::kClsf);
  ASSERT_EQ(r.moves.size(), 3u);
  EXPECT_FLOAT_EQ(r.moves[0].Head.Feed, 16);  // the skipped move's RAPID is still pending
  EXPECT_FLOAT_EQ(r.moves[1].Head.Feed, 16);  // rapid: recorded at 16, timed at the feed
  EXPECT_FLOAT_EQ(r.moves[2].Head.Feed, 1);
  EXPECT_DOUBLE_EQ(r.result.Length, 15);
  EXPECT_DOUBLE_EQ(r.result.Time, 15);
  EXPECT_TRUE(r.result.Warnings.empty());
}

// Only two moves: the first GODLTA has no earlier point to add to and yields no move.
TEST(ClsfReader, DeltaMovesAddToThePreviousPoint) {
  const Read r =
      ReadText("FEDRAT/MMPM,60\nGODLTA/1,0,0\nGOTO/10,10,0\nGODLTA/1,0,0\n", CncKind::kClsf);
  ASSERT_EQ(r.moves.size(), 2u);
  ExpectPoint(r.moves[1], 11, 10, 0);
}

TEST(ClsfReader, CirclesBecomeArcRecordsWithTheirLength) {
  // A half turn of radius 5 from (5,0,0) to (-5,0,0) and, with TIMES 2, one turn more.
  for (const auto& [times, turns, sweeps] : {std::tuple{"", 1, 1.0},
                                             {",TIMES", 1, 1.0},
                                             {",TIMES,2", 2, 3.0},
                                             {",TIMES,0", 0, 0.0},
                                             {",TIMES,10001", 0, 0.0},
                                             {",TIMES,x", 1, 1.0}}) {
    // CIRCLE gives centre 0,0,0, axis 0,0,1 and radius 5; sweeps counts half circles, so TIMES,2
    // adds one full turn to the half: 3·π·5 ≈ 47.12 mm.
    const Read r = ReadText(std::string("FEDRAT/MMPM,60\nGOTO/5,0,0\n"
                                        "CIRCLE/0,0,0,0,0,1,5,0.01,0.5,1,2") +
                                times + "\nGOTO/-5,0,0\n",
                            CncKind::kClsf);
    ASSERT_EQ(r.moves.size(), 2u) << times;
    // TIMES 0 and 10001 fall outside the accepted turns, and the move is measured as the 10 mm
    // chord.
    if (turns == 0) {  // a malformed CIRCLE: the move is a line
      EXPECT_EQ(r.moves[1].Head.Kind, wb::kLineMotion) << times;
      EXPECT_DOUBLE_EQ(r.result.Length, 10);
      continue;
    }
    ASSERT_EQ(r.moves[1].Head.Kind, wb::kArcMotion) << times;
    EXPECT_EQ(r.moves[1].Arc.Times, turns);
    EXPECT_FLOAT_EQ(r.moves[1].Arc.R, 5);
    EXPECT_NEAR(r.result.Length, sweeps * std::numbers::pi * 5, 1e-9) << times;
  }
}

// An arc that ends where it starts is a full circle: its record keeps the turns read, and
// its length and every reader of the stream sweep the circle once, and once more for each
// turn past the second (a turn is a pass over the circle that ends at the end point).
TEST(ClsfReader, ArcEndingOnItsStartIsAFullTurn) {
  // circles is the number of full sweeps: one for 1 or 2 turns, then one more per turn past the
  // second, so 10000 turns give 9999.
  struct Case {
    const char* times;
    std::int32_t turns;
    int circles;
  };
  for (const Case c :
       {Case{"", 1, 1}, {",TIMES,2", 2, 1}, {",TIMES,3", 3, 2}, {",TIMES,10000", 10000, 9999}}) {
    const Read r =
        ReadText(std::string("FEDRAT/MMPM,60\nGOTO/5,0,0\nCIRCLE/0,0,0,0,0,1,5,0.01,0.5,1,2") +
                     c.times + "\nGOTO/5,0,0\n",
                 CncKind::kClsf);
    ASSERT_EQ(r.moves.size(), 2u) << c.times;
    ASSERT_EQ(r.moves[1].Head.Kind, wb::kArcMotion);
    EXPECT_EQ(r.moves[1].Arc.Times, c.turns) << c.times;
    const double circle = 2 * std::numbers::pi * 5;
    EXPECT_NEAR(r.result.Length, c.circles * circle, 1e-9 * c.circles) << c.times;
    // PlanArc must agree with the reader; its Sweep is negative for this clockwise turn about +Z,
    // so −Sweep·R is the arc length.
    const auto plan = wb::PlanArc({5, 0, 0}, {5, 0, 0}, r.moves[1].Arc);
    ASSERT_TRUE(plan.has_value());
    EXPECT_NEAR(-plan->Sweep * 5, c.circles * circle, 1e-9 * c.circles) << c.times;
    ASSERT_EQ(r.result.Warnings.size(), 1u);
    EXPECT_EQ(r.result.Warnings[0].Text,
              "Ошибка!\nДуга заканчивается в своей начальной точке.\nОна прочитана как полный "
              "оборот.");
  }
}

// Distinct warnings are kept up to a bound (a hostile file of a million unknown commands
// must not keep a million texts); the lines past it are counted and shown as one line.
TEST(ClsfReader, WarningsPastTheKeptOnesAreCounted) {
  // Each pass adds a new command plus one more CMD0, so CMD0 occurs kept + 500 + 1 times, and the
  // 500 distinct texts past the bound go to OtherWarnings.
  std::string text;
  for (std::size_t i = 0; i < wb::kCncWarningsKept + 500; ++i) {
    text += "CMD" + std::to_string(i) + "/1\nCMD0/1\n";
  }
  const Read r = ReadText(text, CncKind::kClsf);
  ASSERT_EQ(r.result.Warnings.size(), wb::kCncWarningsKept);
  EXPECT_EQ(r.result.Warnings[0].Count, static_cast<int>(wb::kCncWarningsKept) + 501);
  EXPECT_EQ(r.result.OtherWarnings, 500);
  const std::string box = wb::CncWarningsText(r.result.Warnings, r.result.OtherWarnings);
  // The box shows ten kept messages and summarizes the remaining kept ones (990) and the 500
  // uncounted lines.
  EXPECT_TRUE(box.ends_with("\nИ ещё сообщений: 990.\nИ ещё строк с другими ошибками: 500."))
      << box;
}

TEST(ClsfReader, WarningsAreCountedOncePerText) {
  // The first MSYS is the standard system and the axis 0,0,1 is normal, so neither warns; "$$"
  // comment lines give no warning either.
  const Read r = ReadText(
      "MSYS/0,0,0,1,0,0,0,1,0\nMSYS/0,0,0,0,1,0,1,0,0\nFEDRAT/MMPM,60\nGOTO/0,0,0,0,0,1\n"
      "GOTO/1,0,0,1,0,0\nGOTO/2,0,0,1,0,0\nSPINDL/1000\nSPINDL/2000\nCOOLNT/ON\n$$ note\n",
      CncKind::kClsf);
  EXPECT_EQ(r.moves.size(), 3u);  // moves with a strange tool axis are read as usual
  ASSERT_EQ(r.result.Warnings.size(), 4u);
  EXPECT_EQ(r.result.Warnings[0].Text,
            "Ошибка!\nНайдена неизвестная система координат в команде "
            "«MSYS/0,0,0,0,1,0,1,0,0».\nБудет использована стандартная система координат.");
  EXPECT_EQ(r.result.Warnings[1].Text,
            "Ошибка!\nНеизвестное направление оси инструмента «1,0,0».\nБудут использовано "
            "направление «0,0,1».");
  EXPECT_EQ(r.result.Warnings[1].Count, 2);
  EXPECT_EQ(r.result.Warnings[2].Text, "Ошибка!\nНайдена неизвестная команда «SPINDL».");
  EXPECT_EQ(r.result.Warnings[2].Count, 2);
  // The shared "Ошибка!" heading is printed once, and a count above one is appended in parentheses
  // after its text.
  EXPECT_EQ(wb::CncWarningsText(r.result.Warnings),
            "Ошибка!\nНайдена неизвестная система координат в команде "
            "«MSYS/0,0,0,0,1,0,1,0,0».\nБудет использована стандартная система координат.\n"
            "Неизвестное направление оси инструмента «1,0,0».\nБудут использовано направление "
            "«0,0,1». (строк: 2)\nНайдена неизвестная команда «SPINDL». (строк: 2)\nНайдена "
            "неизвестная команда «COOLNT».");
}

// Of twelve warnings, W0–W9 are shown and the last two are only counted.
TEST(ClsfReader, AtMostTenWarningsAreShown) {
  std::vector<wb::CncWarning> many;
  for (int i = 0; i < 12; ++i) many.push_back({"Ошибка!\nW" + std::to_string(i), 1});
  const std::string text = wb::CncWarningsText(many);
  EXPECT_NE(text.find("W9"), std::string::npos);
  EXPECT_EQ(text.find("W10"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\nИ ещё сообщений: 2.")) << text;
}

}  // namespace
