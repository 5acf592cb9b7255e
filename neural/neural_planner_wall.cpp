// Stage 15: wall cleaning after the spiral (codes -1, -2) and the neural offset after the
// engage (code -3): passes that follow the border of the swept admissible region, each
// recorded lagged so that it sweeps a band of Ae beyond the border it follows.
#include <algorithm>
#include <cstdlib>

#include "neural/neural_path_texts.h"
#include "neural/neural_planner.h"
#include "neural/planner_faults.h"
#include "platform/text/format.h"

namespace wb {
namespace {

namespace msg = path_text;

// Zone marks of the wall stage.
constexpr std::int32_t kOutside = 0;
constexpr std::int32_t kInside = 1;
constexpr std::int32_t kBorder = 2;
constexpr std::int32_t kOnPath = 3;
constexpr std::int32_t kCandidate = 4;  // then a cell of the current trace
constexpr std::int32_t kFirstLabel = 8;

constexpr CellXY kDirections[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// The trace's moves per direction d, p being d turned by +90°: p, p - d, p + d, -d,
// -d - p, -p, d - p.
CellXY Move(int row, CellXY d) {
  const CellXY p{-d.Y, d.X};
  switch (row) {
    case 0:
      return p;
    case 1:
      return {p.X - d.X, p.Y - d.Y};
    case 2:
      return {p.X + d.X, p.Y + d.Y};
    case 3:
      return {-d.X, -d.Y};
    case 4:
      return {-d.X - p.X, -d.Y - p.Y};
    case 5:
      return {-p.X, -p.Y};
    default:
      return {d.X - p.X, d.Y - p.Y};
  }
}

}  // namespace

bool NeuralPlanner::IsWallContinuation(std::int32_t x, std::int32_t y) const {
  const Grid<std::int32_t>& z = layer2Zone_;
  const int xp = x + 1 < z.Nx() ? x + 1 : x, xm = x > 0 ? x - 1 : x;
  const int yp = y + 1 < z.Ny() ? y + 1 : y, ym = y > 0 ? y - 1 : y;
  const auto on = [&](int cx, int cy) { return z.At(cx, cy) == kOnPath; };
  return (z.At(xp, y) == kOutside && (on(xp, ym) || on(x, ym) || on(xm, ym) || on(xm, y))) ||
         (z.At(x, yp) == kOutside && (on(xp, yp) || on(xp, y) || on(xp, ym) || on(x, ym))) ||
         (z.At(xm, y) == kOutside && (on(xm, yp) || on(x, yp) || on(xp, yp) || on(xp, y))) ||
         (z.At(x, ym) == kOutside && (on(xm, ym) || on(xm, y) || on(xm, yp) || on(x, yp)));
}

// Waves over the zone from (x, y), labelled 8, 9, ...: the first start candidate met wins;
// else the first untraced border cell met. Each wave takes its cells column by column, as a
// window scan around (x, y) growing one cell per wave meets them, so only the labelled
// cells are visited.
int NeuralPlanner::FindNextWallStart(std::int32_t& x, std::int32_t& y) {
  Grid<std::int32_t>& z = layer2Zone_;
  const int nx = z.Nx(), ny = z.Ny();
  if (!z.Contains(x, y) || z.At(x, y) == kOutside) return 0;
  if (z.At(x, y) == kCandidate) return 2;
  bool hasFallback = z.At(x, y) == kBorder;
  CellXY fallback{x, y};
  // Labels are left only by an earlier search on the same zone marks.
  if (wallLabelsLeft_) {
    for (std::int32_t& v : z.Cells()) {
      if (v >= kFirstLabel) v = kInside;
    }
  }
  wallLabelsLeft_ = true;
  z.At(x, y) = kFirstLabel;
  MarkZoneStale(x, y);

  // The window of the first wave is clamped to the interior.
  std::vector<CellXY> wave;
  if (x >= 1 && x <= nx - 2 && y >= 1 && y <= ny - 2) wave.push_back({x, y});
  std::vector<CellXY> next;
  for (std::int32_t label = kFirstLabel; !wave.empty(); ++label) {
    std::sort(wave.begin(), wave.end(),
              [](const CellXY& a, const CellXY& b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
    next.clear();
    for (const CellXY& c : wave) {
      const CellXY around[4] = {{c.X + 1, c.Y}, {c.X, c.Y + 1}, {c.X - 1, c.Y}, {c.X, c.Y - 1}};
      for (const CellXY& n : around) {
        if (z.At(n.X, n.Y) == kCandidate) {
          x = n.X;
          y = n.Y;
          return 2;
        }
      }
      if (!hasFallback) {
        for (int k = 3; k >= 0; --k) {
          if (z.At(around[k].X, around[k].Y) == kBorder) {
            fallback = around[k];
            hasFallback = true;
            break;
          }
        }
      }
      for (const CellXY& n : around) {
        std::int32_t& v = z.At(n.X, n.Y);
        if (v >= 1 && v <= 7) {
          v = label + 1;
          MarkZoneStale(n.X, n.Y);
          // Cells on the grid's edge are labelled but never scanned: the windows keep to
          // the interior.
          if (n.X >= 1 && n.X <= nx - 2 && n.Y >= 1 && n.Y <= ny - 2) next.push_back(n);
        }
      }
    }
    wave.swap(next);
  }
  if (hasFallback) {
    x = fallback.X;
    y = fallback.Y;
    return 2;
  }
  for (int cx = 1; cx < nx - 1; ++cx) {
    for (int cy = 1; cy < ny - 1; ++cy) {
      if (z.At(cx, cy) == kBorder) return 0;
    }
  }
  return 1;
}

// One pass's zone: the swept admissible region, its border, and the border cells already
// on the path. False when no border cell is left off the path.
bool NeuralPlanner::MarkWallZone() {
  return wallTrack_.Built && !wallTrack_.Plain ? UpdateWallZone() : RebuildWallZone();
}

bool NeuralPlanner::RebuildWallZone() {
  Grid<std::int32_t>& z = layer2Zone_;
  const int nx = z.Nx(), ny = z.Ny();
  z.Fill(kOutside);
  wallLabelsLeft_ = false;
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      if ((layer2State_.At(x, y) & 3) == 3) z.At(x, y) = kInside;
    }
  }
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      if (z.At(x, y) == kInside && (z.At(x + 1, y) == kOutside || z.At(x, y + 1) == kOutside ||
                                    z.At(x - 1, y) == kOutside || z.At(x, y - 1) == kOutside)) {
        z.At(x, y) = kBorder;
      }
    }
  }
  WallZoneTrack& t = wallTrack_;
  t.Recorded.assign(z.Cells().size(), 0);
  for (const CellXY& c : pathCells_->Cells()) {
    if (!z.Contains(c.X, c.Y)) continue;
    t.Recorded[z.Index(c.X, c.Y)] = 1;
    if (z.At(c.X, c.Y) == kBorder) z.At(c.X, c.Y) = kOnPath;
  }
  bool left = false;
  savedZoneMarks_.clear();
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) {
      const std::int32_t v = z.At(x, y);
      if (v == kBorder) left = true;
      if (v > kInside) savedZoneMarks_.push_back({x, y, v});
    }
  }
  t.Built = true;
  t.PathSeen = pathCells_->Cells().size();
  t.SweptRuns.clear();
  t.Stale.clear();
  pathCells_->LogSweptRuns(&t.SweptRuns);
  // The passes' labels are all among the cells they wrote.
  pathCells_->LabelsOnlyAt(t.Plain ? nullptr : &t.Stale);
  return left;
}

// The swept region only grows and the path only lengthens, so a cell's mark changes only
// where a recording newly swept it or a neighbour, or recorded it. Other cells differ from
// their mark only where the pass wrote them: labels on cells of the region, candidates and
// its trace on marks; those go back to 1 and the marks are put back over them.
bool NeuralPlanner::UpdateWallZone() {
  Grid<std::int32_t>& z = layer2Zone_;
  const Grid<std::int32_t>& state = layer2State_;
  WallZoneTrack& t = wallTrack_;
  const int nx = z.Nx(), ny = z.Ny();
  wallLabelsLeft_ = false;
  const auto cells = z.Cells();
  for (const std::uint32_t i : t.Stale) cells[i] = kInside;
  for (const ZoneMark& m : savedZoneMarks_) z.At(m.X, m.Y) = m.Value;
  const auto inside = [&](int x, int y) {
    return x >= 1 && x <= nx - 2 && y >= 1 && y <= ny - 2 && (state.At(x, y) & 3) == 3;
  };
  std::vector<std::uint32_t> marked;  // rebuilt cells that are marks, grid index
  const auto rebuild = [&](int x, int y) {
    std::int32_t v = kOutside;
    const std::size_t i = z.Index(x, y);
    if (inside(x, y)) {
      const bool enclosed =
          inside(x + 1, y) && inside(x, y + 1) && inside(x - 1, y) && inside(x, y - 1);
      v = enclosed ? kInside : t.Recorded[i] ? kOnPath : kBorder;
    }
    cells[i] = v;
    if (v > kInside) marked.push_back(static_cast<std::uint32_t>(i));
  };
  for (const CellRun& r : t.SweptRuns) {
    for (int y = r.Y0 - 1; y <= r.Y1 + 1; ++y) rebuild(r.X, y);
    for (int y = r.Y0; y <= r.Y1; ++y) {
      rebuild(r.X - 1, y);
      rebuild(r.X + 1, y);
    }
  }
  const std::vector<CellXY>& path = pathCells_->Cells();
  for (; t.PathSeen < path.size(); ++t.PathSeen) {
    const CellXY c = path[t.PathSeen];
    if (!z.Contains(c.X, c.Y)) continue;
    t.Recorded[z.Index(c.X, c.Y)] = 1;
    rebuild(c.X, c.Y);
  }
  t.SweptRuns.clear();
  t.Stale.clear();

  // The marks in scan order: the earlier ones that still hold, merged with the rebuilt ones.
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  std::vector<ZoneMark> marks;
  marks.reserve(savedZoneMarks_.size() + marked.size());
  const auto keep = [&](int x, int y) {
    const std::int32_t v = z.At(x, y);
    if (v > kInside) marks.push_back({x, y, v});
  };
  auto next = marked.begin();
  for (const ZoneMark& m : savedZoneMarks_) {
    const std::uint32_t i = static_cast<std::uint32_t>(z.Index(m.X, m.Y));
    for (; next != marked.end() && *next < i; ++next) {
      keep(static_cast<int>(*next / ny), static_cast<int>(*next % ny));
    }
    if (next != marked.end() && *next == i) ++next;
    keep(m.X, m.Y);
  }
  for (; next != marked.end(); ++next)
    keep(static_cast<int>(*next / ny), static_cast<int>(*next % ny));
  savedZoneMarks_.swap(marks);
  return std::any_of(savedZoneMarks_.begin(), savedZoneMarks_.end(),
                     [](const ZoneMark& m) { return m.Value == kBorder; });
}

void NeuralPlanner::StopWallTracking() {
  if (pathCells_) {
    pathCells_->LogSweptRuns(nullptr);
    pathCells_->LabelsOnlyAt(nullptr);
  }
  WallZoneTrack& t = wallTrack_;
  t.Built = false;
  t.SweptRuns.clear();
  t.Stale.clear();
  std::vector<std::uint8_t>().swap(t.Recorded);
}

int NeuralPlanner::CountUnswept() const {
  int count = 0;
  const int nx = layer2State_.Nx(), ny = layer2State_.Ny();
  for (int x = 1; x < nx - 1; ++x) {
    for (int y = 1; y < ny - 1; ++y) count += layer2State_.At(x, y) == 1 ? 1 : 0;
  }
  return count;
}

int NeuralPlanner::CleanWalls() {
  ShowSeries(NeuralSeries::ExtremumSeries2b, false);
  observer_.PageShown(NeuralObserver::Page::Network);
  if (!SetTitle(input_.Code == -3 ? msg::kTitleOffset : msg::kTitleWalls)) return 0;
  PathCells& cells = *pathCells_;
  if (cells.LastRecorded().X < 0 || FaultInjected(PlannerFault::kWallNoStart)) {
    return Fail(msg::kNoStart);
  }
  CellXY cur = cells.LastRecorded();
  const int count1 = CountUnswept();
  observer_.ProgressShown(true);
  observer_.Progress(0, 100);
  stopHidesBar_ = true;
  CellXY last = cur;
  Grid<std::int32_t>& z = layer2Zone_;
  std::vector<CellXY> pass;
  // The zone is followed from pass to pass only while this stage runs.
  StopWallTracking();
  struct TrackingEnd {
    NeuralPlanner& planner;
    ~TrackingEnd() {
      planner.StopWallTracking();
      planner.stopHidesBar_ = false;
    }
  } trackingEnd{*this};

  while (MarkWallZone()) {
    for (const ZoneMark& m : savedZoneMarks_) {
      if (m.Value == kBorder && IsWallContinuation(m.X, m.Y)) {
        z.At(m.X, m.Y) = kCandidate;
        MarkZoneStale(m.X, m.Y);
      }
    }
    pass.clear();
    int found = FindNextWallStart(cur.X, cur.Y);
    if (FaultInjected(PlannerFault::kWallNoPassStart)) found = 0;
    if (found == 1) break;
    if (found == 0) return PathFail(msg::kNoPassStart);
    if (!(cur == last)) {
      if (!cells.BridgeGap(last, cur, kBridgeMiddleUnlagged) ||
          FaultInjected(PlannerFault::kWallBridge)) {
        return PathFail(msg::kBridgeFailed);
      }
      pass.push_back(cur);
      last = {cur.X - 1, cur.Y};
    }
    for (const ZoneMark& m : savedZoneMarks_) z.At(m.X, m.Y) = m.Value;
    z.At(cur.X, cur.Y) = kCandidate;
    MarkZoneStale(cur.X, cur.Y);

    // Along the wall with the outside on the right.
    for (bool moved = true; moved;) {
      moved = false;
      for (int row = 0; row < 7 && !moved; ++row) {
        for (const CellXY& d : kDirections) {
          const CellXY m = Move(row, d);
          if (z.At(cur.X + d.X, cur.Y + d.Y) == kOutside &&
              z.At(cur.X + m.X, cur.Y + m.Y) == kBorder) {
            cur = {cur.X + m.X, cur.Y + m.Y};
            pass.push_back(cur);
            z.At(cur.X, cur.Y) = kCandidate;
            MarkZoneStale(cur.X, cur.Y);
            moved = true;
            break;
          }
        }
      }
    }

    NeuralSeriesData& shown = charts_[NeuralSeries::SpiralSeries1];
    const bool broken = FaultInjected(PlannerFault::kWallBrokenPass);
    for (const CellXY& c : pass) {
      if (c == last) continue;
      if (broken || std::abs(c.X - last.X) > 1 || std::abs(c.Y - last.Y) > 1) {
        return PathFail(msg::kBrokenPass);
      }
      last = c;
      cells.Record(c, true);
      shown.Points.push_back({double(c.X), double(c.Y)});
    }
    ShowPathSeries(input_.Code == -3 ? 6 : 2);
    if (count1 > 0) {
      const int remaining = CountUnswept();
      observer_.Progress(
          static_cast<long long>(RoundHalfEven((count1 - remaining) * 100.0 / count1)), 100);
    }
    if (!Pump()) {
      observer_.ProgressShown(false);
      return 0;
    }
  }

  observer_.ProgressShown(false);
  stopHidesBar_ = false;
  // The stage's closing pump tests no stop: a stop here is seen by the retract search.
  PassingPump();
  cuttingEndPos_ = cells.Position();
  lastCutting_ = cells.LastRecorded();
  if (derived_.levels > 1 && (!cells.BridgeGap(lastCutting_, plungeCell_, kBridgeMiddleUnlagged) ||
                              FaultInjected(PlannerFault::kWallTransition))) {
    return Fail(msg::kTransitionFailed);
  }
  cells.Record(plungeCell_, true);

  if (const int unswept = CountUnswept(); unswept > 0) {
    const double area = unswept / (derived_.s2 * derived_.s2);
    observer_.Log(text::Format(msg::kUnsweptLog, area));
  }
  return 1;
}

// The path series after a pass or the retract search: shown while visualising (the clip
// gets `frames` frames), hidden otherwise.
void NeuralPlanner::ShowPathSeries(int frames) {
  const NeuralSwitches& s = input_.Switches;
  const bool visual = s.ShowSpiral || clipOpen_;
  ShowSeries(NeuralSeries::SpiralSeries1, visual);
  ShowSeries(NeuralSeries::SpiralSeries2, visual);
  ShowSeries(NeuralSeries::SpiralSeries3, visual && s.ShowConnecting);
  for (int i = 0; visual && i < frames; ++i) ClipFrame();
}

}  // namespace wb
