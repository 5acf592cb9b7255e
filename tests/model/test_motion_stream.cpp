/*
 * Writes motions into an operation's MotionStream and reads them back with MotionReader, checking
 * the byte layout and what the reader yields. A line is a 20-byte head of kind, feed, X, Y, Z, and
 * an arc adds a 32-byte tail of centre, axis, radius and turns.
 */
#include <gtest/gtest.h>

#include "model/byte_io.h"
#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"

namespace wb {
namespace {

class MotionStreamTest : public ::testing::Test {
 protected:
  TPocketData pocket{};
  // Each test gets a fresh pocket and operation 0, whose MotionStream starts empty.
  std::unique_ptr<TOperationData> operation = NewOperation(&pocket, 0);

  // Calls Next until it returns false and keeps each move, so a cut or unreadable tail just ends
  // the list.
  std::vector<MotionMove> ReadAll(std::span<const std::uint8_t> bytes) {
    std::vector<MotionMove> moves;
    MotionReader reader(bytes);
    MotionMove move;
    while (reader.Next(move)) moves.push_back(move);
    return moves;
  }
};

TEST_F(MotionStreamTest, LineThenArcMakeTheirRecords) {
  WriteLineMotion(*operation, 600, 10, 0, 0);
  WriteCircleMotion(*operation, 300, 0, -10, 0, 0, 0, 0, 0, 0, 1, 10, 2);
  const auto bytes = operation->MotionStream->PlainCopy();
  // 20 bytes for the line, plus 20 of head and 32 of tail for the arc.
  ASSERT_EQ(bytes.size(), 72u);
  EXPECT_EQ(GetLE<std::int32_t>(std::span(bytes), 0), 1);
  EXPECT_EQ(GetLE<float>(std::span(bytes), 4), 10.0f);
  EXPECT_EQ(GetLE<std::int32_t>(std::span(bytes), 20), 2);
  EXPECT_EQ(GetLE<float>(std::span(bytes), 40 + 20), 1.0f);   // tail at 40: K
  EXPECT_EQ(GetLE<float>(std::span(bytes), 40 + 24), 10.0f);  // R
  EXPECT_EQ(GetLE<std::int32_t>(std::span(bytes), 40 + 28), 2);

  const auto moves = ReadAll(bytes);
  ASSERT_EQ(moves.size(), 2u);
  // Offset is where the move's record starts, right after the 20-byte line.
  EXPECT_EQ(moves[1].Offset, 20u);
  EXPECT_TRUE(moves[1].IsArc());
  // 300 per minute is stored as 5 per second.
  EXPECT_EQ(moves[1].Head.Feed, 5.0f);
  EXPECT_EQ(moves[1].Head.Y, -10.0f);
  EXPECT_EQ(moves[1].Arc.Times, 2);
}

TEST_F(MotionStreamTest, FeedIsStoredPerSecond) {
  WriteLineMotion(*operation, 0, 1, 2, 3);
  WriteLineMotion(*operation, 1000, 1, 2, 3);
  const auto moves = ReadAll(operation->MotionStream->PlainCopy());
  EXPECT_EQ(moves[0].Head.Feed, 0.0f);
  EXPECT_EQ(moves[1].Head.Feed, 1000.0f / 60.0f);  // single-precision division
}

TEST_F(MotionStreamTest, ReaderStopsAtCutRecordsAndSkipsUnknownKinds) {
  ResultStream& stream = *operation->MotionStream;
  AppendMotion(stream, {1, 1, 1, 0, 0});
  AppendMotion(stream, {7, 1, 9, 9, 9});  // unknown kind: passed over
  AppendMotion(stream, {1, 1, 2, 0, 0});
  const TCircleMotionData arc{0, 0, 0, 0, 0, 1, 2, 1};
  AppendMotion(stream, {2, 1, 0, 2, 0}, &arc);
  const auto bytes = stream.PlainCopy();

  struct Case {
    std::size_t length;
    std::size_t moves;
  };
  const Case cases[] = {
      {bytes.size(), 3},      // everything
      {bytes.size() - 1, 2},  // arc tail cut by one byte: the arc is dropped
      {60 + 20, 2},           // arc head without any tail
      {60 + 19, 2},           // less than a head left
      {19, 0},
      {0, 0},
  };
  for (const Case& c : cases) {
    const auto moves = ReadAll(std::span(bytes).first(c.length));
    ASSERT_EQ(moves.size(), c.moves) << "length " << c.length;
    if (c.moves >= 2) {
      // X of 2 shows the second move is the third record, so the kind-7 record was skipped, not
      // returned.
      EXPECT_EQ(moves[1].Head.X, 2.0f);
    }
  }
}

}  // namespace
}  // namespace wb
