// Overload protection: lowering the feeds and rewriting the motion stream.
#include <gtest/gtest.h>

#include <cmath>

#include "emulation_fixture.h"
#include "model/byte_io.h"

namespace wb {
namespace {

using testing::EmulationCase;
using testing::RecordingObserver;

constexpr double kRapid = 250;  // mm/s

// A stream of the given moves and its feeds as read back after a rewrite.
struct Stream {
  std::unique_ptr<ResultStream> stream = NewResultStream();
  std::vector<std::int64_t> positions;
  void Line(float feed) {
    positions.push_back(stream->Position());
    AppendMotion(*stream, {kLineMotion, feed, 1, 2, 3});
  }
  void Arc(float feed) {
    positions.push_back(stream->Position());
    const TCircleMotionData arc{1, 2, 3, 0, 0, 1, 5, 2};
    AppendMotion(*stream, {kArcMotion, feed, 1, 2, 3}, &arc);
  }
  std::vector<float> Feeds() const {
    std::vector<float> feeds;
    const StreamSnapshot snapshot(*stream);
    MotionReader reader(snapshot.Bytes());
    MotionMove move;
    while (reader.Next(move)) feeds.push_back(move.Head.Feed);
    return feeds;
  }
};

TEST(OverloadProtection, LowestLoweredFeedOfAMoveWins) {
  for (const auto& [exponent, feed] : {std::pair{4.0 / 3, 5.746348}, std::pair{1.0, 6.6}}) {
    Stream s;
    s.Line(10);
    std::vector<TForceDataItem> rows = {{0, 0, 10, 1.2}, {0, 0, 10, 1.5}, {0, 0, 10, 0.7}};
    EXPECT_TRUE(LowerOverloadedFeeds(rows, exponent));
    EXPECT_EQ(rows[2].Feed, 10);  // not overloaded: kept
    RewriteMotionFeeds(*s.stream, rows, kRapid);
    EXPECT_NEAR(s.Feeds()[0], feed, 1e-5) << exponent;
  }
  std::vector<TForceDataItem> calm = {{0, 0, 10, 1.0}, {0, 0, 10, 0.2}};
  EXPECT_FALSE(LowerOverloadedFeeds(calm, 1));
}

TEST(OverloadProtection, RewriteKeepsRapidsTailsAndUnknownHeads) {
  Stream s;
  s.Line(0);  // rapid, cut above A
  s.Line(0);  // rapid, no overload
  s.Arc(10);  // lowered; its tail stays
  s.positions.push_back(s.stream->Position());
  AppendMotion(*s.stream, {9, 3, 0, 0, 0});  // unknown kind
  s.Line(10);                                // lowered by less than 1e-12
  s.Line(10);                                // lowered
  const auto p = s.positions;
  std::vector<TForceDataItem> rows = {
      {p[0], 0, 100, 1},
      {p[0], 0, 120, 1},
      {7, 0, 1, 1},  // a row of no record's head: passed over
      {p[1], 0, kRapid, 1},
      {p[2], 0, 8, 1},
      {p[4], 0, 10 - 1e-14, 1},
      {p[5], 0, 4, 1},
  };
  RewriteMotionFeeds(*s.stream, rows, kRapid);
  EXPECT_EQ(s.Feeds(), (std::vector<float>{100, 0, 8, 10, 4}));
  const StreamSnapshot after(*s.stream);
  const auto bytes = after.Bytes();
  ASSERT_EQ(bytes.size(), 20u * 6 + 32);
  EXPECT_EQ(GetLE<float>(bytes, p[2] + 20 + 24), 5.0f);  // the arc's radius
  EXPECT_EQ(GetLE<std::int32_t>(bytes, p[3]), 9);        // the unknown head
  EXPECT_EQ(GetLE<float>(bytes, p[3] + 4), 3.0f);
}

TEST(OverloadProtection, CutArcAtTheEndIsDropped) {
  Stream s;
  s.Line(10);
  s.stream->Write(EncodeMotionRecord({kArcMotion, 10, 0, 0, 0}));
  s.stream->Write(std::vector<std::uint8_t>(20, 0));
  s.stream->Write(std::vector<std::uint8_t>(7, 1));
  RewriteMotionFeeds(*s.stream, {}, kRapid);
  EXPECT_EQ(s.stream->Size(), 20);
}

// A slot far beyond the admissible force.
EmulationCase OverloadedSlot(double limit) {
  EmulationCase e;
  e.input.ForceLimit = limit;
  e.Line(0, 2, 20, 15);
  e.Line(600, 2, 20, 5);
  e.Line(600, 30, 20, 5);
  e.Line(0, 30, 20, 15);
  return e;
}

TEST(OverloadProtection, OverloadedRunLowersTheFeedOfTheCuttingMoves) {
  EmulationCase e = OverloadedSlot(100);
  RecordingObserver observer;
  const auto r = e.Full(observer, true);
  ASSERT_EQ(r.Code, StageResult::Done);
  EXPECT_EQ(e.operation->Status & OperationStatus::kFeedLowered, OperationStatus::kFeedLowered);
  const StreamSnapshot snapshot(*e.operation->MotionStream);
  MotionReader reader(snapshot.Bytes());
  MotionMove move;
  std::vector<float> feeds;
  while (reader.Next(move)) feeds.push_back(move.Head.Feed);
  ASSERT_EQ(feeds.size(), 4u);
  EXPECT_EQ(feeds[0], 0);  // the first move places the tool above the material
  // The plunge cuts nothing sideways, but its last steps share their averaging window with
  // the slot's first ones, and the retract's first steps with the slot's last ones: the
  // rapid retract becomes a feed move.
  EXPECT_LT(feeds[1], 10);
  const double lowered = 10 * std::pow(0.99 * 100 / r.MaxForce, 4.0 / 3);
  EXPECT_NEAR(feeds[2], lowered, 1e-5 * lowered);
  EXPECT_GT(feeds[3], 0);
  EXPECT_LT(feeds[3], kRapid);

  // The next pass at the lowered feed stays within about 0.99 A.
  RecordingObserver second;
  const auto again = EmulateCutting(*e.operation, e.input, RunKind::Full, e.rows, second);
  EXPECT_LT(again.MaxForce, 100 * 1.02);
}

TEST(OverloadProtection, NoOverloadLeavesStatusAndStreamAsTheyWere) {
  EmulationCase e = OverloadedSlot(1e6);
  const auto before = e.MotionBytes();
  RecordingObserver observer;
  ASSERT_EQ(e.Full(observer, true).Code, StageResult::Done);
  EXPECT_EQ(e.operation->Status & OperationStatus::kFeedLowered, 0u);
  EXPECT_EQ(e.MotionBytes(), before);
}

TEST(OverloadProtection, NoAdmissibleForceMeansNoProtection) {
  EmulationCase e = OverloadedSlot(0);
  const auto before = e.MotionBytes();
  RecordingObserver observer;
  ASSERT_EQ(e.Full(observer, true).Code, StageResult::Done);
  EXPECT_EQ(e.operation->Status, 0u);
  EXPECT_EQ(e.MotionBytes(), before);
  EXPECT_EQ(e.rows.front().ForceRatio, 0);  // untouched rows
}

TEST(OverloadProtection, StopBeforeTheRewriteLeavesTheStream) {
  EmulationCase e = OverloadedSlot(100);
  const auto before = e.MotionBytes();
  RecordingObserver observer;
  observer.stopAtPump = 1;  // the clock stands: the pump after lowering is the first
  const auto r = e.Full(observer, true);
  EXPECT_EQ(r.Code, StageResult::Stopped);
  EXPECT_EQ(observer.pumps, 1);
  EXPECT_EQ(e.MotionBytes(), before);
  EXPECT_EQ(e.operation->Duration, -1);
}

TEST(OverloadProtection, FewerRowsThanStepsAreFilledAndNoMore) {
  EmulationCase e = OverloadedSlot(100);
  EmulationObserver quiet;
  const auto measure = e.Measure(quiet);
  std::vector<TForceDataItem> rows(10);
  const auto r = EmulateCutting(*e.operation, e.input, RunKind::Full, rows, quiet);
  EXPECT_EQ(r.Code, StageResult::Done);
  EXPECT_GT(measure.Steps, 10);
  EXPECT_EQ(r.Samples, measure.Steps);
}

TEST(OverloadProtection, ThreePassesWhileTheFeedKeepsBeingLowered) {
  EmulationCase e = OverloadedSlot(100);
  const auto before = e.MotionBytes();
  RecordingObserver observer;
  const EmulationPasses run =
      RunEmulationPasses(*e.operation, e.input, {.FullPasses = 3}, observer);
  ASSERT_EQ(run.Report.Code, StageResult::Done);
  // The bit stays, so every pass runs; each rewrites the stream again, changing nothing
  // more than what its own overloads ask.
  ASSERT_EQ(run.Passes.size(), 3u);
  for (const EmulationPassFigures& pass : run.Passes) {
    EXPECT_TRUE(pass.Status & OperationStatus::kFeedLowered);
  }
  EXPECT_GT(run.Passes[1].Duration, run.Passes[0].Duration);  // slower feeds take longer
  EXPECT_LE(run.Passes[2].MaxForce, run.Passes[1].MaxForce * 1.001);
  EXPECT_EQ(run.Passes[2].Duration, e.operation->Duration);
  EXPECT_EQ(e.MotionBytes().size(), before.size());
}

TEST(OverloadProtection, PassesStopOnceTheFeedStaysAndAfterAFailure) {
  {
    EmulationCase e = OverloadedSlot(1e6);
    RecordingObserver observer;
    const EmulationPasses run = RunEmulationPasses(*e.operation, e.input, {}, observer);
    EXPECT_EQ(run.Report.Code, StageResult::Done);
    EXPECT_EQ(run.Passes.size(), 1u);
    EXPECT_EQ(e.operation->ForceSampleStream->Size(),
              run.Report.Samples * static_cast<std::int64_t>(TForceSample::Size));
  }
  {
    EmulationCase e = OverloadedSlot(100);
    e.input.ToolD = 0;
    RecordingObserver observer;
    const EmulationPasses run = RunEmulationPasses(*e.operation, e.input, {}, observer);
    EXPECT_EQ(run.Report.Code, StageResult::Failed);
    EXPECT_TRUE(run.Passes.empty());
    EXPECT_EQ(observer.errors.size(), 1u);
  }
}

}  // namespace
}  // namespace wb
