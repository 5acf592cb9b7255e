// Motion streams drawn as 3-D segments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/plots/motion_drawing.h"
#include "model/arc_geometry.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"

namespace wb {
namespace {

using chart::Segment3D;
using chart::Vector3DSeries;

// A motion stream built move by move.
class Moves {
 public:
  // Appends one line record: kind kLineMotion, the given feed (10 by default) and the end point.
  // The drawing later joins this point to the previous one.
  Moves& Line(float x, float y, float z, float feed = 10) {
    Append(EncodeMotionRecord({kLineMotion, feed, x, y, z}));
    return *this;
  }
  // An arc is two encoded pieces in a row: the motion record with the end point, then the circle
  // data. Cutting bytes off the tail therefore damages the circle data first.
  Moves& Arc(float x, float y, float z, TCircleMotionData arc, float feed = 10) {
    Append(EncodeMotionRecord({kArcMotion, feed, x, y, z}));
    Append(EncodeCircleMotionData(arc));
    return *this;
  }
  // Writes a record of any kind with feed 1 and the point (99, 99, 99). In
  // CutStreamsAndUnknownKinds that point never shows up in a segment, because kind 7 is skipped.
  Moves& Kind(std::int32_t kind) {
    Append(EncodeMotionRecord({kind, 1, 99, 99, 99}));
    return *this;
  }
  // Truncates the encoded stream to test partial records. bytes must not exceed data.size(), or
  // the unsigned subtraction wraps.
  Moves& Cut(std::size_t bytes) {
    data.resize(data.size() - bytes);
    return *this;
  }
  std::vector<std::uint8_t> data;

 private:
  // Accepts any byte container with begin and end, so each encoder's return type can be appended
  // as it is.
  template <class A>
  void Append(const A& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
};

// Centre at the origin, axis +Z, radius 10.
constexpr TCircleMotionData kQuarter{0, 0, 0, 0, 0, 1, 10, 1};

struct Drawn {
  Vector3DSeries milling, rapid;
  // The rapid series is passed only when withRapid is set. Without it, every move goes to milling
  // and rapid is left as it is.
  void Draw(const Moves& m, double tolerance = 0.1, double threshold = 0, bool withRapid = false) {
    DrawMotionRecords(m.data, &milling, withRapid ? &rapid : nullptr, tolerance, threshold);
  }
};

// Points are stored as floats in the records, so comparisons allow 1e-5 rather than exact
// equality.
void ExpectPoint(double x, double y, double z, double ex, double ey, double ez) {
  EXPECT_NEAR(x, ex, 1e-5);
  EXPECT_NEAR(y, ey, 1e-5);
  EXPECT_NEAR(z, ez, 1e-5);
}

// The chord angle for radius 10 and tolerance 0.1 is at most 2·acos(1 − 0.1/10) ≈ 0.283 rad. A
// quarter turn is 1.571 / 0.283 ≈ 5.55, which rounds up to 6 chords. Each chord then sags 10·(1 −
// cos 7.5°) ≈ 0.086, within the tolerance.
TEST(MotionDrawing, QuarterArcClockwiseInSixChords) {
  Drawn d;
  d.Draw(Moves().Line(10, 0, 0).Arc(0, -10, 0, kQuarter));
  const auto segs = d.milling.Segments();
  ASSERT_EQ(segs.size(), 6u);
  ExpectPoint(segs.front().x0, segs.front().y0, segs.front().z0, 10, 0, 0);
  ExpectPoint(segs.back().x1, segs.back().y1, segs.back().z1, 0, -10, 0);
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Segment3D& s = segs[i];
    if (i > 0) ExpectPoint(s.x0, s.y0, s.z0, segs[i - 1].x1, segs[i - 1].y1, segs[i - 1].z1);
    // Chord ends on the circle, the chord's middle within the tolerance, clockwise (the
    // fourth quadrant).
    EXPECT_NEAR(std::hypot(s.x1, s.y1), 10, 1e-9);
    // The distance of the chord's midpoint from the centre is the radius minus the sagitta. It
    // must not fall more than the tolerance inside the circle.
    const double mid = std::hypot((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2);
    EXPECT_GE(mid, 10 - 0.1);
    EXPECT_GE((s.x0 + s.x1) / 2, 0);
    EXPECT_LE((s.y0 + s.y1) / 2, 0);
  }
}

TEST(MotionDrawing, LinesJoinEndToEnd) {
  Drawn d;
  // The first record only sets the start point, so three records give two segments.
  d.Draw(Moves().Line(1, 2, 3).Line(4, 5, 6).Line(7, 8, 9));
  ASSERT_EQ(d.milling.Count(), 2u);
  EXPECT_EQ(d.milling.At(0), (Segment3D{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d.milling.At(1), (Segment3D{4, 5, 6, 7, 8, 9}));
}

TEST(MotionDrawing, NothingForEmptyOrSingleMoveStreams) {
  Drawn d;
  // Content and active state left over from an earlier draw must be cleared even when the new
  // stream draws nothing.
  d.milling.AddVector(1, 1, 1, 2, 2, 2);
  d.milling.SetActive(true);
  d.Draw(Moves());
  EXPECT_EQ(d.milling.Count(), 0u);
  EXPECT_FALSE(d.milling.Active());
  d.Draw(Moves().Line(1, 1, 1));
  EXPECT_EQ(d.milling.Count(), 0u);
}

TEST(MotionDrawing, FirstArcOnlyPlacesTheTool) {
  Drawn d;
  // There is no previous point, so the arc cannot be drawn. Its end point only becomes the start
  // of the following line.
  d.Draw(Moves().Arc(0, -10, 0, kQuarter).Line(5, 5, 5));
  ASSERT_EQ(d.milling.Count(), 1u);
  EXPECT_EQ(d.milling.At(0), (Segment3D{0, -10, 0, 5, 5, 5}));
}

TEST(MotionDrawing, RapidThresholdRoutesBySpeed) {
  Drawn d;
  d.rapid.AddVector(9, 9, 9, 8, 8, 8);  // an earlier drawing: replaced, and hidden
  d.rapid.SetActive(true);
  // With threshold 5, feed 5.0 goes to rapid while 4.99 and 0 go to milling. The moves are
  // classified by each record's own feed.
  d.Draw(Moves().Line(0, 0, 0).Line(1, 0, 0, 5.0f).Line(2, 0, 0, 4.99f).Line(3, 0, 0, 0), 0.001,
         5.0, true);
  ASSERT_EQ(d.rapid.Count(), 1u);
  EXPECT_EQ(d.rapid.At(0).x1, 1);
  EXPECT_FALSE(d.rapid.Active());
  ASSERT_EQ(d.milling.Count(), 2u);
  EXPECT_EQ(d.milling.At(0).x1, 2);
  EXPECT_EQ(d.milling.At(1).x1, 3);
  // Without a rapid series every move is milling.
  d.Draw(Moves().Line(0, 0, 0).Line(1, 0, 0, 500.0f), 0.001, 5.0, false);
  EXPECT_EQ(d.milling.Count(), 1u);
  EXPECT_EQ(d.rapid.Count(), 1u);  // untouched
}

TEST(MotionDrawing, ArcsOfAFastFeedGoWholeToTheRapidSeries) {
  Drawn d;
  // The arc's feed of 20 reaches the threshold, so all six of its chords go to the rapid series.
  d.Draw(Moves().Line(10, 0, 0).Arc(0, -10, 0, kQuarter, 20.0f), 0.1, 5.0, true);
  EXPECT_EQ(d.rapid.Count(), 6u);
  EXPECT_EQ(d.milling.Count(), 0u);
}

TEST(MotionDrawing, TinyArcIsOneChordWithConnectingSegments) {
  Drawn d;
  // The previous point lies on the arc: one chord only.
  const TCircleMotionData small{0, 0, 0, 0, 0, 1, 0.04f, 1};
  // One chord over 90° at radius 0.04 sags 0.04·(1 − cos 45°) ≈ 0.012, well under 0.1.
  d.Draw(Moves().Line(0.04f, 0, 0).Arc(0, -0.04f, 0, small));
  EXPECT_EQ(d.milling.Count(), 1u);
  // The previous point and the end lie 0.96 off the arc: joined by straight segments.
  d.Draw(Moves().Line(1, 0, 0).Arc(0, -1, 0, small));
  ASSERT_EQ(d.milling.Count(), 3u);
  ExpectPoint(d.milling.At(0).x1, d.milling.At(0).y1, 0, 0.04, 0, 0);
  ExpectPoint(d.milling.At(2).x1, d.milling.At(2).y1, 0, 0, -1, 0);
}

TEST(MotionDrawing, TurnsAddFullCircles) {
  Drawn d;
  TCircleMotionData twice = kQuarter;
  // A second turn adds 2π to the clockwise sweep, giving −2.5π. Then 7.854 / 0.283 ≈ 27.75, which
  // rounds up to 28 chords.
  twice.Times = 2;
  d.Draw(Moves().Line(10, 0, 0).Arc(0, -10, 0, twice));
  EXPECT_EQ(static_cast<std::int64_t>(d.milling.Count()),
            ArcChordCount(10, -2.5 * 3.141592653589793, 0.1));
  EXPECT_EQ(d.milling.Count(), 28u);
}

// An arc that ends on its start, as CL data writes a full circle, is one whole turn of
// chords round the circle and back to the start.
TEST(MotionDrawing, ArcEndingOnItsStartIsOneWholeCircle) {
  Drawn d;
  // When the start and end coincide, the sweep is a full −2π. Then 6.283 / 0.283 ≈ 22.2, which
  // rounds up to 23 chords.
  d.Draw(Moves().Line(10, 0, 0).Arc(10, 0, 0, kQuarter));
  const auto segs = d.milling.Segments();
  ASSERT_EQ(static_cast<std::int64_t>(segs.size()), ArcChordCount(10, -2 * 3.141592653589793, 0.1));
  ASSERT_EQ(segs.size(), 23u);
  double leastY = 0;
  for (const Segment3D& s : segs) {
    EXPECT_NEAR(std::hypot(s.x1, s.y1), 10, 1e-9);
    leastY = std::min(leastY, s.y1);
  }
  EXPECT_LT(leastY, -9.9);  // down through the fourth quadrant first: clockwise
  ExpectPoint(segs.back().x1, segs.back().y1, segs.back().z1, 10, 0, 0);
}

TEST(MotionDrawing, HelixDescendsToTheEndHeight) {
  Drawn d;
  const TCircleMotionData helix{0, 0, 0, 0, 0, 1, 10, 1};
  // The height runs from the start z of 4 to the end z of 0 along the sweep and never rises.
  d.Draw(Moves().Line(10, 0, 4).Arc(0, -10, 0, helix));
  const auto segs = d.milling.Segments();
  ASSERT_GE(segs.size(), 6u);
  EXPECT_NEAR(segs.front().z0, 4, 1e-6);
  EXPECT_NEAR(segs.back().z1, 0, 1e-6);
  for (std::size_t i = 1; i < segs.size(); ++i) EXPECT_LE(segs[i].z1, segs[i - 1].z1 + 1e-12);
}

TEST(MotionDrawing, DegenerateArcsAreStraightMoves) {
  const TCircleMotionData cases[] = {
      {0, 0, 0, 0, 0, 1, 0, 1},    // radius 0
      {0, 0, 0, 0, 0, 0, 10, 1},   // axis of length 0
      {10, 0, 0, 0, 0, 1, 10, 1},  // start on the axis
      {0, 0, 0, 0, 0, 1, 10, 0},   // turns out of range
      {0, 0, 0, 0, 0, 1, NAN, 1},  // not a number
  };
  // In each of these cases no circle can be built. The move then becomes a single straight segment
  // from (10, 0, 0) to the recorded end.
  for (const auto& arc : cases) {
    Drawn d;
    d.Draw(Moves().Line(10, 0, 0).Arc(0, -10, 0, arc));
    ASSERT_EQ(d.milling.Count(), 1u);
    EXPECT_EQ(d.milling.At(0), (Segment3D{10, 0, 0, 0, -10, 0}));
  }
}

TEST(MotionDrawing, CutStreamsAndUnknownKinds) {
  Drawn d;
  // The unknown kind is skipped without losing the record boundaries of later moves. The arc with
  // its last byte removed is dropped.
  d.Draw(Moves().Line(0, 0, 0).Kind(7).Line(1, 0, 0).Arc(0, -10, 0, kQuarter).Cut(1));
  ASSERT_EQ(d.milling.Count(), 1u);  // the arc with a cut tail is dropped
  EXPECT_EQ(d.milling.At(0).x1, 1);
  // With three bytes cut, the second line is incomplete, so only one point remains and nothing is
  // drawn.
  d.Draw(Moves().Line(0, 0, 0).Line(1, 0, 0).Cut(3));
  EXPECT_EQ(d.milling.Count(), 0u);
}

TEST(MotionDrawing, ToleranceThatIsNotPositiveStillEnds) {
  // A zero, negative or NaN tolerance must still give a bounded number of chords, not a loop or an
  // empty drawing.
  for (double tolerance : {0.0, -1.0, static_cast<double>(NAN)}) {
    Drawn d;
    d.Draw(Moves().Line(10, 0, 0).Arc(0, -10, 0, kQuarter), tolerance);
    EXPECT_GT(d.milling.Count(), 6u);
    EXPECT_LT(d.milling.Count(), 100u);
  }
}

TEST(MotionDrawing, StreamIsReadWholeWhateverItsStorageAndPosition) {
  const Moves moves = Moves().Line(10, 0, 0).Arc(0, -10, 0, kQuarter).Line(0, 0, 0);
  // The stream is read from its start whether it is plain or compressed, and its position of 20 is
  // restored afterwards. Seven segments result: six arc chords and the closing line.
  for (int level : {ResultStream::kPlain, ResultStream::kCompressed}) {
    auto stream = NewResultStream();
    stream->SetLevel(level);
    stream->Write(moves.data);
    stream->Seek(20);
    Vector3DSeries milling;
    DrawMotionStream(stream.get(), &milling, nullptr, 0.1, 0);
    EXPECT_EQ(milling.Count(), 7u);
    EXPECT_EQ(stream->Position(), 20);
  }
  Vector3DSeries untouched;
  untouched.AddVector(0, 0, 0, 1, 1, 1);
  // A null stream leaves the existing segments alone, and so does an empty stream when no milling
  // series is given.
  DrawMotionStream(nullptr, &untouched, nullptr, 0.1, 0);
  EXPECT_EQ(untouched.Count(), 1u);
  DrawMotionStream(NewResultStream().get(), nullptr, &untouched, 0.1, 0);
  EXPECT_EQ(untouched.Count(), 1u);
}

TEST(MotionDrawing, SameSeriesForBothKindsDrawsEachMoveOnce) {
  Vector3DSeries both;
  const Moves m = Moves().Line(0, 0, 0).Line(1, 0, 0, 100).Line(2, 0, 0, 0);
  // The rapid move (feed 100) and the milling move (feed 0) land in the one series. Two segments
  // show that neither clearing the series nor routing duplicates a move.
  DrawMotionRecords(m.data, &both, &both, 0.1, 5.0);
  EXPECT_EQ(both.Count(), 2u);
}

}  // namespace
}  // namespace wb
