// The fast paths against their literal references on seeded random paths: crescent scans
// while the level holds, with the footprints painted on a thread of their own and the
// force samples written in batches, against the scan of the tool's whole square at every
// step with the footprints painted in turn and each sample written at its step, and the
// arc walk by cross products against the angle of every neighbour; byte-identical force
// samples, rasters, motion streams, pictures, overload marks and clip frames.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "emulation_fixture.h"

namespace wb {
namespace {

using testing::EmulationCase;
using testing::RecordingObserver;

struct Outcome {
  EmulationReport report;
  std::vector<std::uint8_t> samples, raster, motion, picture;
  // As each clip frame, warning and (with the picture shown) pump found it.
  std::vector<std::uint64_t> framePictures;
  std::vector<PicturePoint> marks;  // the overload marks painted at the end
  std::uint32_t status = 0;
};

// A random pocket and path for the seed: lines at random heights (plunges, ramps, rapids
// above the material), arcs about vertical and tilted axes with up to three turns, and
// points beyond the raster, which the steps clamp onto its border.
// A rectangular pocket from the origin.
void SetPocket(EmulationCase& e, double width, double height, double depth) {
  e.input.Contour = {{0, 0, 0, width, 0, 0},
                     {width, 0, 0, width, height, 0},
                     {width, height, 0, 0, height, 0},
                     {0, height, 0, 0, 0, 0}};
  e.input.Depth = depth;
}

void BuildCase(std::uint32_t seed, EmulationCase& e) {
  std::mt19937 random(seed);
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random);
  };
  const double width = uniform(8, 25), height = uniform(8, 25), depth = uniform(4, 12);
  SetPocket(e, width, height, depth);
  e.input.ToolD = uniform(1, 3.5);
  e.input.ToolZ = 2 + seed % 3;
  e.input.FloorRadius = uniform(0, 1);
  e.input.ForceLimit = seed % 3 == 0 ? 40 : 400;
  // Pictures shown, recorded, or only kept (samples written in batches, marks judged late).
  if (seed % 2 == 1 || seed % 6 == 0) {
    e.WithPicture(160 + seed, 120, 10);
    e.input.PictureVisible = seed % 4 == 1;
    e.input.RecordClip = seed % 4 == 3;
  }
  auto point = [&] {
    return std::array<float, 3>{float(uniform(-4, width + 4)), float(uniform(-4, height + 4)),
                                float(uniform(depth * 0.3, depth + 3))};
  };
  auto feed = [&] { return random() % 5 == 0 ? 0.0f : float(uniform(200, 1500)); };
  auto start = point();
  e.Line(0, start[0], start[1], start[2]);
  const int moves = 6 + random() % 6;
  for (int m = 0; m < moves; ++m) {
    const auto p = point();
    switch (random() % 4) {
      case 0:
      case 1:
        e.Line(feed(), p[0], p[1], p[2]);
        break;
      case 2:  // a plunge or a lift where the tool stands
        e.Line(feed(), start[0], start[1], p[2]);
        break;
      case 3: {
        const bool tilted = random() % 4 == 0;
        const float cx = float(uniform(0, width)), cy = float(uniform(0, height));
        const float k = random() % 2 ? 1.0f : -1.0f;
        const std::int32_t turns = random() % 5 == 0 ? 2 + random() % 2 : 1;
        e.Arc(feed(), p[0], p[1], start[2], cx, cy, start[2], tilted ? 0.3f : 0.0f, 0, k,
              float(uniform(1, 6)), turns);
        break;
      }
    }
    if (random() % 3 == 0) start = p;
  }
}

// Arcs only, many of them: helical (start above or below the centre), about tilted axes,
// of several turns, with radii from under a tool radius to across the pocket, on rasters
// from coarse to fine.
void BuildArcCase(std::uint32_t seed, EmulationCase& e) {
  std::mt19937 random(seed);
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random);
  };
  const double size = uniform(10, 30), depth = uniform(4, 12);
  SetPocket(e, size, size, depth);
  e.input.ToolD = uniform(1, 4);
  e.input.ArraySize = 1 + seed % 3;
  if (seed % 2 == 0) e.WithPicture(180, 140, 10);
  float x = float(uniform(0, size)), y = float(uniform(0, size)), z = float(depth + 1);
  e.Line(0, x, y, z);
  for (int m = 0; m < 8; ++m) {
    const float cx = float(uniform(0, size)), cy = float(uniform(0, size));
    const float ex = float(uniform(0, size)), ey = float(uniform(0, size));
    const float ez = float(uniform(depth * 0.2, depth * 1.1));
    // Helices: the centre at the end's height while the walk starts from the current one.
    const float cz = random() % 2 ? z : ez;
    const bool tilted = random() % 3 == 0;
    const float k = random() % 2 ? 1.0f : -1.0f;
    const std::int32_t turns = random() % 4 == 0 ? 2 + random() % 2 : 1;
    const float r = float(random() % 5 == 0 ? uniform(0.2, 1) : uniform(1, size / 2));
    e.Arc(float(uniform(200, 1500)), ex, ey, ez, cx, cy, cz, tilted ? float(uniform(-0.4, 0.4)) : 0,
          tilted ? float(uniform(-0.4, 0.4)) : 0, k, r, turns);
    x = ex, y = ey, z = ez;
  }
}

struct References {
  bool scan = false, arcWalk = false;
};

Outcome Emulate(std::uint32_t seed, References reference,
                void (*build)(std::uint32_t, EmulationCase&)) {
  EmulationCase e;
  build(seed, e);
  e.input.ReferenceScan = reference.scan;
  e.input.ReferenceArcWalk = reference.arcWalk;
  RecordingObserver observer;
  if (e.input.PictureVisible) {
    // The window takes the picture as it pumps: every few steps.
    observer.pumpPicture = &e.picture;
    observer.tick = std::chrono::milliseconds(10);
  }
  Outcome out;
  out.report = e.Full(observer, seed % 3 == 0);
  const StreamSnapshot samples(*e.operation->ForceSampleStream);
  out.samples.assign(samples.Bytes().begin(), samples.Bytes().end());
  out.raster = observer.raster;
  out.motion = e.MotionBytes();
  if (e.input.Picture) out.picture.assign(e.picture.Bits().begin(), e.picture.Bits().end());
  out.framePictures = observer.pictureHashes;
  out.marks = observer.marks;
  out.status = e.operation->Status;
  EXPECT_TRUE(observer.errors.empty()) << "seed " << seed << ": " << observer.errors.front();
  return out;
}

TEST(EmulationFastPath, MatchesTheLiteralScanOnSeededRandomPaths) {
  std::int64_t steps = 0, fastSteps = 0;
  std::size_t frames = 0, marks = 0;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    const Outcome fast = Emulate(seed, {}, BuildCase);
    const Outcome literal = Emulate(seed, {.scan = true, .arcWalk = true}, BuildCase);
    ASSERT_EQ(fast.report.Code, StageResult::Done) << "seed " << seed;
    ASSERT_EQ(literal.report.Code, StageResult::Done) << "seed " << seed;
    EXPECT_EQ(fast.report.Steps, literal.report.Steps) << "seed " << seed;
    EXPECT_EQ(literal.report.FastSteps, 0) << "seed " << seed;
    EXPECT_FALSE(fast.raster.empty()) << "seed " << seed;
    EXPECT_TRUE(fast.samples == literal.samples) << "seed " << seed << ": samples differ";
    EXPECT_TRUE(fast.raster == literal.raster) << "seed " << seed << ": rasters differ";
    EXPECT_TRUE(fast.motion == literal.motion) << "seed " << seed << ": motion streams differ";
    EXPECT_TRUE(fast.picture == literal.picture) << "seed " << seed << ": pictures differ";
    // Footprints painted on their own thread are all on the picture whenever a clip frame,
    // a warning or a window showing it takes it.
    EXPECT_TRUE(fast.framePictures == literal.framePictures)
        << "seed " << seed << ": pictures of the frames or warnings differ";
    EXPECT_EQ(fast.status, literal.status) << "seed " << seed;
    EXPECT_TRUE(fast.marks == literal.marks) << "seed " << seed << ": overload marks differ";
    steps += fast.report.Steps;
    fastSteps += fast.report.FastSteps;
    frames += fast.framePictures.size();
    marks += fast.marks.size();
  }
  // The paths exercise the fast path, not only the fall-backs.
  EXPECT_GT(fastSteps, steps / 4);
  EXPECT_GT(frames, 10u);
  EXPECT_GT(marks, 10u);
}

TEST(EmulationFastPath, ArcWalkMatchesTheWalkByAnglesOnSeededRandomArcs) {
  std::int64_t steps = 0;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    const Outcome fast = Emulate(seed, {}, BuildArcCase);
    const Outcome literal = Emulate(seed, {.arcWalk = true}, BuildArcCase);
    ASSERT_EQ(fast.report.Code, StageResult::Done) << "seed " << seed;
    ASSERT_EQ(literal.report.Code, StageResult::Done) << "seed " << seed;
    EXPECT_EQ(fast.report.Steps, literal.report.Steps) << "seed " << seed;
    EXPECT_EQ(fast.report.Time, literal.report.Time) << "seed " << seed;
    EXPECT_TRUE(fast.samples == literal.samples) << "seed " << seed << ": samples differ";
    EXPECT_TRUE(fast.raster == literal.raster) << "seed " << seed << ": rasters differ";
    EXPECT_TRUE(fast.picture == literal.picture) << "seed " << seed << ": pictures differ";
    steps += fast.report.Steps;
  }
  EXPECT_GT(steps, 10000);  // the arcs were walked, not taken as straight moves
}

}  // namespace
}  // namespace wb
