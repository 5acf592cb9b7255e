/*
 * Checks the arc planner. PlanArc turns a start, an end and a circle record into a plan walked
 * clockwise by Theta0, Sweep and PointAt. ArcFrame maps points to and from the arc's own
 * coordinates, and ArcAngle reads an angle there. ArcChordCount splits a radius and sweep into
 * chords under a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "model/arc_geometry.h"

namespace wb {
namespace {

constexpr double kPi = std::numbers::pi;

// Fields run centre x, y, z, axis x, y, z, radius, turns, as the malformed cases below show, so
// this arc is centred on the origin about +Z.
TCircleMotionData ArcAboutZ(float r, std::int32_t turns) { return {0, 0, 0, 0, 0, 1, r, turns}; }

struct ChordCase {
  Vec3 end;
  std::int32_t turns;
  double sweep;
  std::int64_t chords;
};

// Start (10, 0, 0) about the origin, axis +Z, R 10, tolerance 0.1: arcs run clockwise.
TEST(ArcGeometry, SweepRunsClockwiseWithTurns) {
  // Sweeps are negative, so clockwise about +Z, and each extra turn adds -2π. An end on the start
  // is the exception: it already takes one full circle for turns 1 and 2.
  const ChordCase cases[] = {
      {{0, -10, 0}, 1, -kPi / 2, 6},      // quarter turn
      {{0, 10, 0}, 1, -3 * kPi / 2, 17},  // three quarters, not the short way round
      {{0, -10, 0}, 2, -5 * kPi / 2, 28}, {{0, 10, 0}, 2, -7 * kPi / 2, 39},
      {{10, 0, 0}, 1, -2 * kPi, 23},  // end on the start: a full circle, not nothing
      {{10, 0, 0}, 2, -2 * kPi, 23},  // the further turn is that circle
      {{10, 0, 0}, 3, -4 * kPi, 45},
  };
  for (const auto& c : cases) {
    const auto plan = PlanArc({10, 0, 0}, c.end, ArcAboutZ(10, c.turns));
    ASSERT_TRUE(plan);
    // Every case starts at (10, 0, 0), which lies at angle π/2 in the plan's frame.
    EXPECT_NEAR(plan->Theta0, kPi / 2, 1e-15);
    EXPECT_NEAR(plan->Sweep, c.sweep, 1e-12) << c.end.x << "," << c.end.y << " x" << c.turns;
    // The count grows with the swept angle: 6 chords for a quarter turn, 23 for a full circle.
    EXPECT_EQ(ArcChordCount(plan->Radius, plan->Sweep, 0.1), c.chords)
        << c.end.x << "," << c.end.y << " x" << c.turns;
  }
}

TEST(ArcGeometry, WalkEndsOnTheEndPointAndDescendsAlongTheAxis) {
  // Start 5 above the centre's plane: the height runs down to the centre's plane.
  const auto plan = PlanArc({10, 0, 5}, {0, -10, 0}, ArcAboutZ(10, 1));
  ASSERT_TRUE(plan);
  const Vec3 end = plan->PointAt(1.0);
  EXPECT_NEAR(end.x, 0, 1e-12);
  EXPECT_NEAR(end.y, -10, 1e-12);
  EXPECT_NEAR(end.z, 0, 1e-12);
  // Halfway through a quarter turn clockwise from (10, 0), the point sits at -π/4 and the height
  // has run half of 5, down to 2.5.
  const Vec3 middle = plan->PointAt(0.5);
  EXPECT_NEAR(middle.x, 10 * std::cos(kPi / 4), 1e-12);
  EXPECT_NEAR(middle.y, -10 * std::sin(kPi / 4), 1e-12);
  EXPECT_NEAR(middle.z, 2.5, 1e-12);
  const Vec3 start = plan->PointAt(0.0);
  EXPECT_NEAR(start.x, 10, 1e-12);
  EXPECT_NEAR(start.z, 5, 1e-12);
}

// For arcs in the coordinate planes the frame is orthonormal and points go there and back.
TEST(ArcGeometry, FrameRoundTripsPointsInCoordinatePlanes) {
  struct Case {
    Vec3 axis, start;
  };
  // The -Z axis and the Y axis check that a reversed or tilted axis still gives a frame that
  // inverts exactly.
  const Case cases[] = {{{0, 0, 1}, {4, -1, 3}}, {{0, 0, -1}, {4, -1, 3}}, {{0, 1, 0}, {4, 2, 5}}};
  for (const auto& c : cases) {
    const auto frame = ArcFrame::Make({1, 2, 3}, c.axis, c.start);
    ASSERT_TRUE(frame);
    const Vec3 p{-2.5, 7, 11};
    const ArcLocal local = frame->ToLocal(p);
    const Vec3 back = frame->ToPoint(local.u, local.v, local.w);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);
  }
}

TEST(ArcGeometry, DegenerateAndMalformedArcsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec3 start;
    TCircleMotionData arc;
  };
  const Case cases[] = {
      {"axis of length 0", {10, 0, 0}, {0, 0, 0, 0, 0, 0, 10, 1}},
      {"start on the axis", {0, 0, 7}, {0, 0, 0, 0, 0, 1, 10, 1}},
      {"horizontal axis along the start", {10, 0, 0}, {0, 0, 0, 1, 0, 0, 10, 1}},
      {"radius 0", {10, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 1}},
      {"negative radius", {10, 0, 0}, {0, 0, 0, 0, 0, 1, -10, 1}},
      {"NaN centre", {10, 0, 0}, {nan, 0, 0, 0, 0, 1, 10, 1}},
      {"infinite axis", {10, 0, 0}, {0, 0, 0, 0, 0, inf, 10, 1}},
      {"turns 0", {10, 0, 0}, {0, 0, 0, 0, 0, 1, 10, 0}},
      {"turns 10001", {10, 0, 0}, {0, 0, 0, 0, 0, 1, 10, 10001}},
      {"NaN start", {nan, 0, 0}, {0, 0, 0, 0, 0, 1, 10, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PlanArc(c.start, {0, -10, 0}, c.arc)) << c.what;
  }
  // 10000 turns is still accepted, so the limit lies between it and the refused 10001.
  EXPECT_TRUE(PlanArc({10, 0, 0}, {0, -10, 0}, {0, 0, 0, 0, 0, 1, 10, 10000}));
}

TEST(ArcGeometry, AngleOnTheVAxisIgnoresTheSignOfZero) {
  EXPECT_EQ(ArcAngle(-0.0, 1.0), kPi / 2);
  EXPECT_EQ(ArcAngle(-0.0, -1.0), -kPi / 2);
  // A raw atan2(0.0, -0.0) gives π, but here -0.0 on the u axis counts as +0, so the angle is 0.
  EXPECT_EQ(ArcAngle(-0.0, 0.0), 0.0);
  EXPECT_EQ(ArcAngle(-1.0, 0.0), kPi);
}

TEST(ArcGeometry, ChordCountLimits) {
  EXPECT_EQ(ArcChordCount(0.04, kPi, 0.1), 1);  // 2R within the tolerance: one chord
  // A zero sweep still gives one chord, never zero.
  EXPECT_EQ(ArcChordCount(10, 0.0, 0.1), 1);
  // Both a huge sweep and a zero tolerance are capped at kMaxArcChords.
  EXPECT_EQ(ArcChordCount(1e9, -2 * kPi * 10000, 1e-6), kMaxArcChords);
  EXPECT_EQ(ArcChordCount(10, kPi, 0.0), kMaxArcChords);
}

}  // namespace
}  // namespace wb
