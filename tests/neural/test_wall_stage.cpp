// The wall stage on a hand-made engage band: the passes sweep every admissible cell as one
// unbroken chain of cells, the wave search keeps its column order and its fallbacks, and
// the assembly ends the path at the top.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>

#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "neural/neural_path_texts.h"
#include "tests/neural/neural_test_util.h"

namespace wb {

struct NeuralPathEndProbe {
  static int PathStages(NeuralPlanner& p) {
    if (p.BuildPocketBoundary(2) != BoundaryResult::Done) return -1;
    p.CreatePathStreams();
    return 1;
  }
  static PathCells& Cells(NeuralPlanner& p) { return *p.pathCells_; }
  static void EndEngage(NeuralPlanner& p, CellXY plunge) {
    p.plungeCell_ = plunge;
    p.engageEndPos_ = p.pathCells_->Position();
  }
  static int CleanWalls(NeuralPlanner& p) { return p.CleanWalls(); }
  static int Finish(NeuralPlanner& p, TOperationData& op) {
    int r = p.FindSafeRetract();
    if (r == 1) r = p.AssemblePath(op);
    return r;
  }
  static std::size_t CuttingEnd(const NeuralPlanner& p) { return p.cuttingEndPos_; }
  static Grid<std::int32_t>& Zone(NeuralPlanner& p) { return p.layer2Zone_; }
  static Grid<std::int32_t>& State(NeuralPlanner& p) { return p.layer2State_; }
  static int FindNextWallStart(NeuralPlanner& p, std::int32_t& x, std::int32_t& y) {
    return p.FindNextWallStart(x, y);
  }
  // The zone rebuilt whole on every pass, as the reference of the followed one.
  static void RebuildWallZoneAlways(NeuralPlanner& p) { p.wallTrack_.Plain = true; }
  static bool MarkWallZone(NeuralPlanner& p) { return p.MarkWallZone(); }
  static PathCells& NewCells(NeuralPlanner& p, double ae2) {
    p.pathCells_ = std::make_unique<PathCells>(p.layer2State_, p.layer2Zone_, p.charts_, ae2);
    return *p.pathCells_;
  }
  static std::vector<std::array<std::int32_t, 3>> ZoneMarks(const NeuralPlanner& p) {
    std::vector<std::array<std::int32_t, 3>> marks;
    for (const auto& m : p.savedZoneMarks_) marks.push_back({m.X, m.Y, m.Value});
    return marks;
  }
};

namespace {

using P = NeuralPathEndProbe;
using test::RecordingObserver;

bool Chained(const std::vector<CellXY>& cells, std::size_t from, std::size_t to) {
  for (std::size_t i = from + 1; i < to; ++i) {
    if (std::abs(cells[i].X - cells[i - 1].X) > 1 || std::abs(cells[i].Y - cells[i - 1].Y) > 1) {
      ADD_FAILURE() << "jump at record " << i << ": (" << cells[i - 1].X << ", " << cells[i - 1].Y
                    << ") -> (" << cells[i].X << ", " << cells[i].Y << ")";
      return false;
    }
  }
  return true;
}

// The pocket's analysis, then an engage band drawn by hand, by default along the middle of
// the rectangle 100 x 60 from 30 to 70 mm.
// A 100 x 60 pocket on the smallest grids of both layers.
NeuralInput SmallRectangle() {
  NeuralInput input = test::RectangleInput(100, 60, -3);
  input.Layer1SizeIndex = 0;
  input.Layer2SizeIndex = 0;
  return input;
}

struct BandRig {
  explicit BandRig(const NeuralInput& in)
      : input(WithFeeds(in)), planner(input, analysis, observer) {}
  static NeuralInput WithFeeds(NeuralInput in) {
    in.Pocket.TableFeed = 600;
    in.Pocket.Rapid = 12000;
    return in;
  }
  bool Engage(double x0 = 30, double x1 = 70, double y = 30) {
    if (planner.RunAnalysis() != StageResult::Done || P::PathStages(planner) != 1) return false;
    const NeuralDerived& d = planner.Derived();
    auto cell = [&](double x, double y) {
      return CellXY{int(std::nearbyint(x * d.s2 + d.offX2)),
                    int(std::nearbyint(y * d.s2 + d.offY2))};
    };
    const CellXY a = cell(x0, y), b = cell(x1, y);
    PathCells& cells = P::Cells(planner);
    cells.Record(a, false);
    cells.DrawCellLine(a.X, a.Y, b.X, b.Y, kLineRecord);
    P::EndEngage(planner, a);
    return true;
  }
  NeuralInput input;
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner;
};

TEST(WallStage, OffsetPassesSweepEveryAdmissibleCellAsOneChain) {
  for (int levels : {1, 3}) {
    SCOPED_TRACE(levels);
    NeuralInput input = SmallRectangle();
    input.Pocket.CutDepth = levels == 1 ? 300 : 100;
    BandRig rig(input);
    ASSERT_TRUE(rig.Engage());
    ASSERT_EQ(P::CleanWalls(rig.planner), 1) << rig.observer.Errors.at(0);

    const Grid<std::int32_t>& state = P::State(rig.planner);
    int unswept = 0;
    for (std::int32_t s : state.Cells()) unswept += s == 1;
    EXPECT_EQ(unswept, 0);
    for (const std::string& line : rig.observer.LogLines) EXPECT_NE(line.rfind("*** ", 0), 0u);

    // The path never jumps; with one level the plunge cell follows the last cutting cell
    // directly, with more the flat transition leads to it.
    const std::vector<CellXY> cells = P::Cells(rig.planner).Cells();
    const std::size_t end = P::CuttingEnd(rig.planner);
    ASSERT_LT(end, cells.size());
    EXPECT_TRUE(Chained(cells, 0, levels == 1 ? end : cells.size()));
    EXPECT_EQ(cells.back(), rig.planner.PlungeCell());
    EXPECT_TRUE(rig.observer.HasTitle(path_text::kTitleOffset));

    TPocketData pocket = rig.input.Pocket;
    auto op = NewOperation(&pocket, 8);
    ASSERT_EQ(P::Finish(rig.planner, *op), 1);
    const std::vector<std::uint8_t> bytes = op->MotionStream->PlainCopy();
    MotionReader reader(bytes);
    MotionMove move, first, last;
    int count = 0;
    while (reader.Next(move)) {
      if (count++ == 0) first = move;
      last = move;
    }
    EXPECT_GT(count, 20);
    EXPECT_FLOAT_EQ(last.Head.Z, 3);  // floor -20, depth 20, safety 3
    EXPECT_FLOAT_EQ(last.Head.Feed, 200);
  }
}

TEST(WallStage, AdmissibleCellsLeftUnsweptAreLoggedWithTheirArea) {
  // Two 40 x 40 rooms joined by a corridor 6 mm wide, too narrow for the tool: the passes
  // from the left room never reach the right one.
  NeuralInput input = test::BaseInput(-3);
  test::AddPolygon(input, {{0, 0},
                           {40, 0},
                           {40, 17},
                           {60, 17},
                           {60, 0},
                           {100, 0},
                           {100, 40},
                           {60, 40},
                           {60, 23},
                           {40, 23},
                           {40, 40},
                           {0, 40}});
  input.Layer1SizeIndex = 0;
  input.Layer2SizeIndex = 0;
  BandRig rig(input);
  ASSERT_TRUE(rig.Engage(12, 28, 20));
  ASSERT_EQ(P::CleanWalls(rig.planner), 1);
  ASSERT_EQ(rig.observer.LogLines.size(), 1u);
  const std::string& line = rig.observer.LogLines[0];
  EXPECT_EQ(line.rfind("*** ", 0), 0u) << line;
  // The right room's tool centres: about 30 x 30 mm.
  const double area =
      std::stod(line.substr(line.rfind("площадью ") + std::string("площадью ").size()));
  EXPECT_GT(area, 700);
  EXPECT_LT(area, 1000);
}

TEST(WallStage, StopAfterAPassEndsWithZeroAndResetsTheProgress) {
  NeuralInput input = SmallRectangle();
  BandRig rig(input);
  ASSERT_TRUE(rig.Engage());
  rig.observer.StopAt = rig.observer.Pumps + 2;  // the title's pump passes, the first pass's not
  EXPECT_EQ(P::CleanWalls(rig.planner), 0);
  EXPECT_FALSE(rig.observer.ProgressOn);
  EXPECT_TRUE(rig.observer.Errors.empty());
}

TEST(WallStage, NothingRecordedBeforeIsAFailure) {
  NeuralInput input = SmallRectangle();
  BandRig rig(input);
  ASSERT_EQ(rig.planner.RunAnalysis(), StageResult::Done);
  ASSERT_EQ(P::PathStages(rig.planner), 1);
  EXPECT_EQ(P::CleanWalls(rig.planner), -1);
  ASSERT_EQ(rig.observer.Errors.size(), 1u);
  EXPECT_EQ(rig.observer.Errors[0], path_text::kNoStart);
}

// Zone rows as text, line k being Y = k: digits are zone values.
void Draw(Grid<std::int32_t>& zone, const std::vector<std::string>& rows) {
  zone.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < zone.Ny(); ++y) {
    for (int x = 0; x < zone.Nx(); ++x) zone.At(x, y) = rows[y][x] - '0';
  }
}

TEST(WallStage, NextStartSearchGoesColumnByColumnThenFallsBack) {
  NeuralAnalysis analysis;
  RecordingObserver observer;
  NeuralPlanner planner(test::RectangleInput(100, 60, -3), analysis, observer);
  Grid<std::int32_t>& zone = P::Zone(planner);
  struct Case {
    std::vector<std::string> rows;
    CellXY from;
    int result;
    CellXY found;
  };
  const std::vector<Case> cases = {
      // Two candidates two waves away: the one reached from the earlier column wins.
      {{"000000000", "011111110", "011141110", "011111110", "014111110", "011111110", "011111110",
        "011111110", "000000000"},
       {4, 4},
       2,
       {2, 4}},
      // No candidate: the first untraced border cell met.
      {{"0000000", "0111110", "0111110", "0111120", "0111110", "0000000"}, {2, 2}, 2, {5, 3}},
      // The start itself is a candidate.
      {{"00000", "01410", "00000"}, {2, 1}, 2, {2, 1}},
      // An untraced border cell the search cannot reach.
      {{"0000000", "0110120", "0000000"}, {1, 1}, 0, {1, 1}},
      // Nothing left.
      {{"000000", "011130", "000000"}, {1, 1}, 1, {1, 1}},
      // A start outside the zone.
      {{"0000", "0110", "0000"}, {0, 0}, 0, {0, 0}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Draw(zone, cases[i].rows);
    std::int32_t x = cases[i].from.X, y = cases[i].from.Y;
    EXPECT_EQ(P::FindNextWallStart(planner, x, y), cases[i].result) << i;
    if (cases[i].result == 2) {
      EXPECT_EQ((CellXY{x, y}), cases[i].found) << i;
    }
  }
}

// The wall zone the plain way: 0 outside the swept admissible interior, 1 inside, 2 on its
// border, 3 on its border and recorded; the marks are the cells above 1 in scan order.
struct PlainZone {
  Grid<std::int32_t> zone;
  std::vector<std::array<std::int32_t, 3>> marks;
  bool borderLeft = false;
};
PlainZone PlainWallZone(const Grid<std::int32_t>& state, const std::vector<CellXY>& path) {
  PlainZone r;
  const int nx = state.Nx(), ny = state.Ny();
  r.zone.Allocate(nx, ny);
  auto in = [&](int x, int y) {
    return x > 0 && y > 0 && x < nx - 1 && y < ny - 1 && (state.At(x, y) & 3) == 3;
  };
  for (int x = 0; x < nx; ++x) {
    for (int y = 0; y < ny; ++y) {
      if (!in(x, y)) continue;
      const bool border = !in(x + 1, y) || !in(x - 1, y) || !in(x, y + 1) || !in(x, y - 1);
      bool recorded = false;
      for (const CellXY& c : path) recorded = recorded || c == CellXY{x, y};
      r.zone.At(x, y) = !border ? 1 : recorded ? 3 : 2;
      if (border) r.marks.push_back({x, y, r.zone.At(x, y)});
      r.borderLeft = r.borderLeft || (border && !recorded);
    }
  }
  return r;
}

// Layer-2 shapes of admissible cells on a 48 x 36 grid.
enum class Shape { Island, NarrowSlot, ToTheGridEdge };
bool Admissible(Shape shape, int x, int y) {
  switch (shape) {
    case Shape::Island:  // a ring round a square island
      return x >= 3 && x <= 44 && y >= 3 && y <= 32 && !(x >= 18 && x <= 28 && y >= 14 && y <= 22);
    case Shape::NarrowSlot:  // two rooms joined by a slot one cell wide
      return (x >= 3 && x <= 20 && y >= 3 && y <= 32) ||
             (x >= 28 && x <= 44 && y >= 3 && y <= 32) || (y == 17 && x > 20 && x < 28);
    case Shape::ToTheGridEdge:  // the whole interior but a notch, up to the border ring
      return x >= 1 && x <= 46 && y >= 1 && y <= 34 && !(x >= 20 && x <= 26 && y <= 12);
  }
  return false;
}

TEST(WallStage, FollowedZoneEqualsThePlainZoneAfterEveryChange) {
  struct Case {
    Shape shape;
    std::vector<CellXY> stops;  // the path runs in straight lines from stop to stop
  };
  const std::vector<Case> cases = {
      {Shape::Island, {{6, 6}, {40, 6}, {40, 28}, {8, 28}, {8, 8}}},
      {Shape::NarrowSlot, {{6, 17}, {18, 17}, {24, 17}, {32, 17}, {42, 30}, {30, 30}}},
      {Shape::ToTheGridEdge, {{2, 2}, {2, 33}, {45, 33}, {45, 2}, {30, 2}, {30, 14}, {16, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    NeuralInput input = SmallRectangle();
    BandRig rig(input);
    ASSERT_EQ(rig.planner.RunAnalysis(), StageResult::Done);
    ASSERT_EQ(P::PathStages(rig.planner), 1);
    Grid<std::int32_t>& state = P::State(rig.planner);
    state.Allocate(48, 36);
    P::Zone(rig.planner).Allocate(48, 36);
    for (int x = 0; x < 48; ++x) {
      for (int y = 0; y < 36; ++y) state.At(x, y) = Admissible(c.shape, x, y) ? 1 : 0;
    }
    PathCells& cells = P::NewCells(rig.planner, 2.5);
    std::mt19937 random(7);
    cells.Record(c.stops[0], false);
    for (std::size_t i = 1; i <= c.stops.size(); ++i) {
      SCOPED_TRACE(i);
      const bool first = i == 1;
      const bool changed = P::MarkWallZone(rig.planner);
      const PlainZone plain = PlainWallZone(state, cells.Cells());
      EXPECT_EQ(P::Zone(rig.planner), plain.zone) << (first ? "built whole" : "followed");
      EXPECT_EQ(P::ZoneMarks(rig.planner), plain.marks);
      EXPECT_EQ(changed, plain.borderLeft);
      if (i == c.stops.size()) break;
      // What a pass leaves behind: the start search's labels, then the next stretch.
      CellXY from = c.stops[i - 1];
      P::FindNextWallStart(rig.planner, from.X, from.Y);
      const CellXY a = c.stops[i - 1], b = c.stops[i];
      // A lagged stretch swept along the line, and an unlagged one back over its last half.
      cells.DrawCellLine(a.X, a.Y, b.X, b.Y, kLineRecord);
      cells.Record(a, true);
      cells.Record(b, i % 2 == 0);
      // And whole discs dropped anywhere, touching what was swept before or not.
      for (int k = 0; k < 6; ++k) {
        cells.Record(int(random() % 48), int(random() % 36), k % 2 == 0);
      }
    }
  }
}

// Whole wall stages on pockets with an island and with a narrow slot: the zone followed
// from pass to pass gives the same passes, marks and log as rebuilding it on every pass.
TEST(WallStage, FollowedZoneGivesTheSamePassesAsRebuildingIt) {
  NeuralInput island = test::RectangleInput(100, 60, -3);
  test::AddPolygon(island, test::Rectangle(45, 40, 60, 52));
  NeuralInput slot = test::BaseInput(-3);
  test::AddPolygon(slot, {{0, 0},
                          {40, 0},
                          {40, 24},
                          {60, 24},
                          {60, 0},
                          {100, 0},
                          {100, 60},
                          {60, 60},
                          {60, 36},
                          {40, 36},
                          {40, 60},
                          {0, 60}});
  for (const NeuralInput& shape : {island, slot}) {
    NeuralInput input = shape;
    input.Layer1SizeIndex = 0;
    input.Layer2SizeIndex = 0;
    BandRig followed(input), rebuilt(input);
    P::RebuildWallZoneAlways(rebuilt.planner);
    for (BandRig* rig : {&followed, &rebuilt}) {
      ASSERT_TRUE(rig->Engage(20, 80, 30));
      ASSERT_EQ(P::CleanWalls(rig->planner), 1);
    }
    EXPECT_EQ(P::Cells(followed.planner).Cells(), P::Cells(rebuilt.planner).Cells());
    EXPECT_EQ(P::State(followed.planner), P::State(rebuilt.planner));
    EXPECT_EQ(P::Zone(followed.planner), P::Zone(rebuilt.planner));
    EXPECT_EQ(P::ZoneMarks(followed.planner), P::ZoneMarks(rebuilt.planner));
    EXPECT_EQ(followed.observer.LogLines, rebuilt.observer.LogLines);
    EXPECT_GT(P::Cells(followed.planner).Cells().size(), 200u);
  }
}

}  // namespace
}  // namespace wb
