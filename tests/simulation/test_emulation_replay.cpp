// The replay of motion streams: lengths, times and raster steps, mostly in measure runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "emulation_fixture.h"
#include "model/byte_io.h"

namespace wb {
namespace {

using testing::EmulationCase;
using testing::RecordingObserver;

TEST(EmulationReplay, ArcLengthAndTimeFollowTheClockwiseSweep) {
  struct Case {
    const char* name;
    float x, y;
    std::int32_t turns;
    double length;
  };
  const Case cases[] = {
      {"quarter turn", 0, -10, 1, 15.707963},
      {"end 135 degrees ahead: 225 the other way", -7.0710678f, 7.0710678f, 1, 39.269908},
      {"end on the start, one turn: a whole circle", 10, 0, 1, 62.831853},
      {"end on the start, two turns", 10, 0, 2, 62.831853},
      {"end on the start, three turns", 10, 0, 3, 125.663706},
  };
  for (const auto& c : cases) {
    EmulationCase e;
    e.Line(600, 10, 0, 5);
    e.Arc(600, c.x, c.y, 5, 0, 0, 5, 0, 0, 1, 10, c.turns);
    RecordingObserver observer;
    const auto r = e.Measure(observer);
    EXPECT_EQ(r.Code, StageResult::Done) << c.name;
    EXPECT_NEAR(r.PathLength, c.length, 1e-5) << c.name;
    EXPECT_NEAR(r.Time, c.length / 10, 1e-6) << c.name;
    EXPECT_EQ(e.operation->Duration, r.Time) << c.name;
    // The whole sweep is walked: neighbour steps cover at least its cells over √2.
    EXPECT_GT(static_cast<double>(r.Steps), c.length * r.K / std::sqrt(2.0)) << c.name;
  }
}

TEST(EmulationReplay, ArcsTakenAsStraightMoves) {
  // From (10, 0, 5) to (0, −10, 5): the chord is 14.142136 mm.
  struct Case {
    const char* name;
    float r;
    float cx;
    std::int32_t turns;
  };
  const Case cases[] = {{"no turns", 10, 0, 0},
                        {"too many turns", 10, 0, 10001},
                        {"no radius", 0, 0, 1},
                        {"centre on the start", 10, 10, 1}};
  for (const auto& c : cases) {
    EmulationCase e;
    e.Line(600, 10, 0, 5);
    e.Arc(600, 0, -10, 5, c.cx, 0, 5, 0, 0, 1, c.r, c.turns);
    RecordingObserver observer;
    const auto r = e.Measure(observer);
    EXPECT_EQ(r.Code, StageResult::Done) << c.name;
    EXPECT_NEAR(r.PathLength, 14.142136, 1e-5) << c.name;
    EXPECT_TRUE(observer.errors.empty()) << c.name;
  }
}

TEST(EmulationReplay, EveryTurnOfAnArcIsWalked) {
  // Start at angle 0 of a circle of R 8.75 round (20, 20), at a height between two levels
  // (no tie between them); ends all round the circle. Each further turn adds one circle of
  // neighbour steps, whatever the end angle (an end on the start is a circle at one turn).
  const double radius = 8.75;
  for (int degrees = 0; degrees < 360; degrees += 15) {
    auto walk = [&](std::int32_t turns) {
      EmulationCase e;
      const double a = degrees * std::numbers::pi / 180;
      e.Line(600, float(20 + radius), 20, 5.1f);
      e.Arc(600, float(20 + radius * std::cos(a)), float(20 + radius * std::sin(a)), 5.1f, 20, 20,
            5.1f, 0, 0, 1, float(radius), turns);
      RecordingObserver observer;
      const auto r = e.Measure(observer);
      EXPECT_TRUE(observer.errors.empty()) << degrees;
      return r;
    };
    const auto one = walk(1), two = walk(2), three = walk(3);
    const double circleCells = 2 * std::numbers::pi * radius * one.K;
    const auto turn = static_cast<double>(three.Steps - two.Steps);
    // One circle of neighbour steps lies between the circumference over √2 and itself.
    EXPECT_GT(turn, circleCells / std::sqrt(2.0)) << degrees;
    EXPECT_LT(turn, circleCells * 1.02) << degrees;
    EXPECT_NEAR(three.PathLength - two.PathLength, 2 * std::numbers::pi * radius, 1e-4) << degrees;
    if (degrees == 0) {
      // Back to the start: one turn is already the whole circle, and so is the second.
      EXPECT_EQ(two.Steps, one.Steps);
      EXPECT_NEAR(one.PathLength, 2 * std::numbers::pi * radius, 1e-4);
    } else {
      EXPECT_NEAR(static_cast<double>(two.Steps - one.Steps), turn, 0.01 * turn) << degrees;
    }
  }
}

TEST(EmulationReplay, EmptyStreamCompletesWithNothing) {
  EmulationCase e;
  e.operation->Duration = 12;
  RecordingObserver observer;
  for (const bool full : {false, true}) {
    const auto r = full ? e.Full(observer) : e.Measure(observer);
    EXPECT_EQ(r.Code, StageResult::Done);
    EXPECT_EQ(r.PathLength, 0);
    EXPECT_EQ(r.Time, 0);
    EXPECT_EQ(r.Steps, 0);
    EXPECT_EQ(e.operation->Duration, 0);
  }
}

TEST(EmulationReplay, CutArcEndsTheReplayAndUnknownKindsArePassedOver) {
  EmulationCase plain;
  plain.Line(600, 10, 0, 5);
  plain.Line(600, 20, 0, 5);
  RecordingObserver observer;
  const auto expected = plain.Measure(observer);

  EmulationCase odd;
  odd.Line(600, 10, 0, 5);
  TMotionRecord unknown{7, 10, 35, 35, 5};
  AppendMotion(*odd.operation->MotionStream, unknown);
  odd.Line(600, 20, 0, 5);
  // An arc whose tail is cut short, then a line that is never reached.
  const auto head = EncodeMotionRecord({kArcMotion, 10, 0, 0, 5});
  odd.operation->MotionStream->Write(head);
  odd.operation->MotionStream->Write(std::vector<std::uint8_t>(31, 0));
  const auto r = odd.Measure(observer);
  EXPECT_EQ(r.Code, StageResult::Done);
  EXPECT_EQ(r.PathLength, expected.PathLength);
  EXPECT_EQ(r.Steps, expected.Steps);
  EXPECT_NEAR(r.PathLength, 10, 1e-9);
}

TEST(EmulationReplay, MovesWithCoordinatesBeyondReachAreRefused) {
  EmulationCase plain;
  plain.Line(600, 10, 0, 5);
  plain.Line(600, 20, 5, 5);
  RecordingObserver observer;
  const auto expected = plain.Measure(observer);

  EmulationCase odd;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  odd.Line(600, nan, 0, 5);  // not the first move either: the flag stays
  odd.Line(600, 10, 0, 5);
  odd.Line(600, 1e9f, 0, 5);
  odd.Line(600, 0, 0, std::numeric_limits<float>::infinity());
  odd.Arc(600, 0, 0, 5, 0, 0, 5, 0, 0, 1, 1e30f, 1);  // end fine, arc points far off
  odd.Line(600, 20, 5, 5);
  const auto r = odd.Full(observer);
  EXPECT_EQ(r.Code, StageResult::Done);
  EXPECT_EQ(r.RefusedMoves, 3);
  // The far arc became a straight move to its end at (0, 0, 5).
  EXPECT_NEAR(r.PathLength,
              expected.PathLength + 10 + std::hypot(20.0, 5.0) - std::hypot(10.0, 5.0), 1e-4);
}

TEST(EmulationReplay, RapidMovesRunAtTheRapidSpeed) {
  EmulationCase e;
  e.Line(0, 10, 0, 15);
  e.Line(0, 20, 0, 15);    // 10 mm at 250 mm/s
  e.Line(-5, 30, 0, 15);   // a negative feed counts as rapid too
  e.Line(600, 40, 0, 15);  // 10 mm at 10 mm/s
  RecordingObserver observer;
  const auto r = e.Measure(observer);
  EXPECT_NEAR(r.Time, 10.0 / 250 + 10.0 / 250 + 1.0, 1e-9);
}

TEST(EmulationReplay, FirstMoveOnlyPlacesTheTool) {
  EmulationCase e;
  e.Arc(600, 10, 0, 15, 0, 0, 15, 0, 0, 1, 10, 1);
  RecordingObserver observer;
  const auto r = e.Measure(observer);
  EXPECT_EQ(r.Steps, 1);
  EXPECT_EQ(r.PathLength, 0);
  EXPECT_EQ(e.operation->Status & OperationStatus::kStartsInsideBody, 0u);
}

TEST(EmulationReplay, PlungeMakesOneStepPerLevelAndCutsNothingSideways) {
  EmulationCase e;
  e.Line(0, 20, 20, 15);
  e.Line(600, 20, 20, 5);  // levels 382 → 128
  RecordingObserver observer;
  const auto r = e.Full(observer);
  EXPECT_EQ(r.Steps, 1 + 254);
  const auto samples = e.Samples();
  ASSERT_EQ(samples.size(), 255u);
  for (const auto& s : samples) {
    EXPECT_EQ(s.Fx, 0);
    EXPECT_EQ(s.Fy, 0);
  }
}

// With a tool of one cell, the cut cells are exactly the raster steps.
TEST(EmulationReplay, LineStepsRoundHalfwayRowsToEven) {
  for (const std::int64_t row : {100, 101}) {
    EmulationCase e;
    e.input.ToolD = 0.04;  // nD = Round(0.92) = 1
    RecordingObserver quiet;
    const auto geometry = e.Measure(quiet);
    const Vec3 from = testing::CellCentre(geometry, 300, row, 100);
    const Vec3 to = testing::CellCentre(geometry, 302, row + 1, 100);
    e.Line(600, float(from.x), float(from.y), float(from.z));
    e.Line(600, float(to.x), float(to.y), float(to.z));
    RecordingObserver observer;
    const auto r = e.Full(observer);
    ASSERT_EQ(r.ToolCells, 1);
    EXPECT_EQ(r.Steps, 3);
    std::vector<std::pair<std::int64_t, std::int64_t>> cut;
    for (std::int64_t i = 0; i < observer.rasterX; ++i) {
      for (std::int64_t j = 0; j < observer.rasterY; ++j) {
        if (observer.raster[i * observer.rasterY + j] != 255) cut.push_back({i, j});
      }
    }
    const std::int64_t halfway = row % 2 == 0 ? row : row + 1;
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {300, row}, {301, halfway}, {302, row + 1}};
    EXPECT_EQ(cut, expected) << "row " << row;
  }
}

TEST(EmulationReplay, StatusBitsForAStartInsideTheBodyAndLeavingTheRaster) {
  EmulationCase e;
  e.Line(600, 20, 20, 5);  // inside the material
  e.Line(600, 60, 20, 5);  // beyond the box (it ends at 42.2)
  RecordingObserver measure;
  e.Measure(measure);
  EXPECT_EQ(e.operation->Status, OperationStatus::kStartsInsideBody);
  EXPECT_TRUE(measure.warnings.empty());

  e.operation->Status = 0;
  e.WithPicture();
  RecordingObserver full;
  const auto r = e.Full(full);
  EXPECT_EQ(r.Code, StageResult::Done);
  EXPECT_EQ(e.operation->Status, OperationStatus::kStartsInsideBody | OperationStatus::kLeftRaster);
  ASSERT_FALSE(full.warnings.empty());
  bool inside = false, left = false;
  for (const auto& w : full.warnings) {
    if (w.text == emulation_text::kStartsInsideBody) inside = w.y == 0;
    if (w.text == emulation_text::kLeftRaster) left = w.y == e.input.LineHeight + 1;
  }
  EXPECT_TRUE(inside);
  EXPECT_TRUE(left);
  // The texts as the program has always shown them.
  EXPECT_EQ(full.warnings.front().text,
            "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0! "
            "\xD0\xA2\xD1\x80\xD0\xB0\xD0\xB5\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x8F "
            "\xD0\xB8\xD0\xBD\xD1\x81\xD1\x82\xD1\x80\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82"
            "\xD0\xB0 \xD0\xBD\xD0\xB0\xD1\x87\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xB5\xD1\x82\xD1\x81"
            "\xD1\x8F \xD0\xB2\xD0\xBD\xD1\x83\xD1\x82\xD1\x80\xD0\xB8 \xD1\x82\xD0\xB5\xD0\xBB"
            "\xD0\xB0.");
}

TEST(EmulationReplay, PumpRunsAtMostEveryFiftyMilliseconds) {
  EmulationCase e;
  e.Line(600, 5, 5, 5);
  e.Line(600, 35, 5, 5);
  RecordingObserver still;  // the clock stands: no pump at all
  const auto r = e.Measure(still);
  EXPECT_EQ(still.pumps, 0);
  RecordingObserver ticking;
  ticking.tick = std::chrono::microseconds(15625);  // a pump every fourth reading
  e.Measure(ticking);
  const double readings = static_cast<double>(ticking.now.time_since_epoch() / ticking.tick);
  EXPECT_NEAR(ticking.pumps, readings / 4, 2);
  EXPECT_GT(r.Steps, 600);
}

TEST(EmulationReplay, QuickStepsReadTheClockLessOftenWithoutDelayingADuePump) {
  EmulationCase e;
  e.Line(600, 5, 5, 5);
  e.Line(600, 35, 5, 5);
  e.Line(600, 35, 25, 5);
  // Steps far quicker than the clock's resolution: read every few steps.
  RecordingObserver still;
  still.stillReadings = 1 << 30;
  const auto r = e.Measure(still);
  EXPECT_LT(still.readings, r.Steps / 8);
  // Then each reading a whole second later: from the first late reading on, every reading
  // pumps.
  RecordingObserver late;
  late.stillReadings = 8;
  late.tick = std::chrono::seconds(1);
  e.Measure(late);
  EXPECT_GT(late.readings, late.stillReadings + 100);
  EXPECT_EQ(late.pumps, late.readings - late.stillReadings);
}

}  // namespace
}  // namespace wb
