/*
 * Turns recorded layer-2 cells into line motions. FindRetractCell labels how deep each swept cell
 * lies in the cut area and picks a retract cell near the last cutting cell. PathAssembly keeps a
 * coverage grid across calls and handles each part in turn: it thins staircases, flags each cell
 * by whether its margin disc still meets uncovered cells, stamps the tool disc and merges
 * equal-flag runs into straight segments in mm. Because flags depend on earlier stamps, parts must
 * be assembled in path order. WriteNeuralMotions then repeats plunge, path and transition per
 * depth level and retracts.
 */
#include "neural/path_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/motion_stream.h"
#include "model/records.h"

namespace wb {

CellXY FindRetractCell(Grid<std::int32_t>& state, CellXY last, int w) {
  // Every value is overwritten, leaving 1 only where both low bits were set.
  for (std::int32_t& s : state.Cells()) s = (s & 3) == 3 ? 1 : 0;
  const int nx = state.Nx(), ny = state.Ny();
  // The window is clipped to the interior, so the neighbour reads below stay inside the grid.
  const int x0 = std::max(1, last.X - w), x1 = std::min(nx - 2, last.X + w);
  const int y0 = std::max(1, last.Y - w), y1 = std::min(ny - 2, last.Y + w);
  // An empty window, as on a grid under three cells wide, yields the last cell.
  if (x0 > x1 || y0 > y1) return last;

  // Labels reach at most w, and a change travels at most two cells per sweep (a cell that
  // rises from below k can lift a neighbour already at k, which lifts nothing further), so
  // labelling the window with a margin of 2w is exact.
  const int m = 2 * w + 2;
  const int lx0 = std::max(1, x0 - m), lx1 = std::min(nx - 2, x1 + m);
  const int ly0 = std::max(1, y0 - m), ly1 = std::min(ny - 2, y1 + m);
  // Sweep k raises to k + 1, in place, every cell whose four neighbours are all at least k,
  // whatever its own value. With w = 3, a cell reaches 3 only when all its neighbours reached 2.
  for (int k = 1; k < w; ++k) {
    bool changed = false;
    for (int x = lx0; x <= lx1; ++x) {
      for (int y = ly0; y <= ly1; ++y) {
        if (state.At(x + 1, y) >= k && state.At(x, y + 1) >= k && state.At(x - 1, y) >= k &&
            state.At(x, y - 1) >= k) {
          std::int32_t& cell = state.At(x, y);
          if (cell != k + 1) {
            cell = k + 1;
            changed = true;
          }
        }
      }
    }
    // When a sweep raised nothing, no cell holds k + 1, so no later sweep can qualify one.
    if (!changed) break;
  }

  // The deepest label present in the window wins. Among its cells, the nearest to the last cell
  // wins, and ties keep the first in x-then-y scan order.
  for (int d = w; d >= 1; --d) {
    bool found = false;
    CellXY best = last;
    long long bestSquared = 0;
    for (int x = x0; x <= x1; ++x) {
      for (int y = y0; y <= y1; ++y) {
        if (state.At(x, y) != d) continue;
        const long long squared =
            1LL * (x - last.X) * (x - last.X) + 1LL * (y - last.Y) * (y - last.Y);
        if (!found || squared < bestSquared) {
          found = true;
          bestSquared = squared;
          best = {x, y};
        }
      }
    }
    if (found) return best;
  }
  return last;
}

// The margin disc decides the flag and the tool disc is what gets stamped, both built with roundUp
// false.
PathAssembly::PathAssembly(Grid<std::int32_t>& coverage, double R2, double Rw2, double s2,
                           double offX2, double offY2)
    : coverage_(coverage),
      tool_(DiscSpans(false, R2)),
      margin_(DiscSpans(false, Rw2)),
      s2_(s2),
      offX2_(offX2),
      offY2_(offY2) {}

std::vector<PathAssembly::Span> PathAssembly::DiscSpans(bool roundUp, double radius) {
  DiskMask mask;
  BuildDiskMask(mask, roundUp, radius);
  // Mask row i becomes the span at column offset i - c, so the spans are ordered from -c to c, as
  // ForEachNewRun's indexing requires.
  const int c = (mask.Size - 1) / 2;
  std::vector<Span> spans;
  for (int i = 0; i < mask.Size; ++i) {
    int lo = mask.Size, hi = -1;
    for (int j = 0; j < mask.Size; ++j) {
      if (mask.At(i, j)) {
        lo = std::min(lo, j);
        hi = j;
      }
    }
    // A disc's column is one run of cells; an empty one is kept as lo above hi, so that
    // the spans stand by column offset.
    spans.push_back(hi >= lo ? Span{i - c, lo - c, hi - c} : Span{i - c, 1, 0});
  }
  return spans;
}

// Calls run(cx, lo, hi) for the runs of the disc around `centre`, clipped to the interior,
// that the same disc around `previous` (when given) does not hold; stops when run says so.
template <class Run>
bool PathAssembly::ForEachNewRun(const std::vector<Span>& disc, CellXY centre,
                                 const CellXY* previous, Run run) const {
  const int nx = coverage_.Nx(), ny = coverage_.Ny();
  const int half = static_cast<int>(disc.size() / 2);  // the disc's columns run -half..half
  for (const Span& s : disc) {
    const int cx = centre.X + s.dx;
    if (cx < 1 || cx > nx - 2) continue;
    int lo = std::max(1, centre.Y + s.lo), hi = std::min(ny - 2, centre.Y + s.hi);
    if (lo > hi) continue;
    const int pdx = previous ? cx - previous->X : 0;
    // Without a previous centre, or when this column lies outside the previous disc, the whole run
    // is new.
    if (previous == nullptr || pdx < -half || pdx > half) {
      if (run(cx, lo, hi)) return true;
      continue;
    }
    const Span& p = disc[static_cast<std::size_t>(pdx + half)];
    const int plo = std::max(1, previous->Y + p.lo), phi = std::min(ny - 2, previous->Y + p.hi);
    if (plo > phi || phi < lo || plo > hi) {
      if (run(cx, lo, hi)) return true;
      continue;
    }
    // Overlapping runs pass only the parts below and above the old run: new 8..12 over old 9..11
    // gives 8..8 and 12..12, and an old run covering the new one passes nothing.
    if (lo < plo && run(cx, lo, plo - 1)) return true;
    if (hi > phi && run(cx, phi + 1, hi)) return true;
  }
  return false;
}

int PathAssembly::CheckCuttingAndStamp(std::int32_t x, std::int32_t y, bool forced) {
  const CellXY centre{x, y};
  // A forced call counts as cutting without reading the coverage.
  int result = forced ? 1 : 0;
  if (!forced) {
    // Coverage only grows: a margin disc found covered stays covered, so only what the
    // new one adds is looked at.
    const bool found = ForEachNewRun(
        margin_, centre, marginClear_ ? &last_ : nullptr, [&](int cx, int lo, int hi) {
          const std::int32_t* column = &coverage_.At(cx, 0);
          return std::find(column + lo, column + hi + 1, 0) != column + hi + 1;
        });
    // The margin is judged before this position's tool disc is stamped, so only earlier positions
    // count as covered.
    result = found ? 1 : 0;
  }
  // The next call may skip this margin only if it was actually read and found fully covered.
  marginClear_ = !forced && result == 0;
  // The run callback returns false, so the stamp visits every new run.
  ForEachNewRun(tool_, centre, stamped_ ? &last_ : nullptr, [&](int cx, int lo, int hi) {
    std::int32_t* column = &coverage_.At(cx, 0);
    std::fill(column + lo, column + hi + 1, 1);
    return false;
  });
  stamped_ = true;
  last_ = centre;
  return result;
}

// Drops the corner cells of diagonal staircases: (0,0),(1,0),(1,1),(2,1),(2,2) becomes
// (0,0),(1,1),(2,2). At (1,1) the diagonal recurs two cells ahead, and at (2,2) it recurs from
// c[0] to A.
void PathAssembly::ThinStaircases(std::vector<CellXY>& c) {
  const int count = static_cast<int>(c.size());
  if (count <= 2) return;
  auto minus = [](const CellXY& p, const CellXY& q) { return CellXY{p.X - q.X, p.Y - q.Y}; };
  CellXY A = c[0], B = c[1], dAB = minus(B, A);
  int w = 1;
  for (int i = 2; i < count; ++i) {
    const CellXY C = c[i], dBC = minus(C, B), dAC = minus(C, A);
    const bool diagonal = std::abs(dAC.X) == 1 && std::abs(dAC.Y) == 1;
    const bool lStep = (dAB.X == dAC.X && dBC.Y == dAC.Y) || (dBC.X == dAC.X && dAB.Y == dAC.Y);
    // The corner goes only when the same diagonal step also appears just ahead or just behind A,
    // so a lone L step is kept.
    const bool recurs =
        diagonal && lStep &&
        ((i < count - 1 && minus(c[i + 1], C) == dAC) ||
         (i < count - 2 && minus(c[i + 2], C) == dAC) || (i > 2 && minus(A, c[i - 3]) == dAC) ||
         (i > 3 && minus(A, c[i - 4]) == dAC));
    // C takes B's slot. The zero dAB makes the next cell fail the L test, so two corners in a row
    // are never both dropped.
    if (recurs) {
      c[w] = C;
      A = C;
      B = C;
      dAB = {0, 0};
    } else {
      ++w;
      if (w != i) c[w] = C;
      A = B;
      B = C;
      dAB = dBC;
    }
  }
  c.resize(static_cast<std::size_t>(w) + 1);
}

// Cell to mm: X = 10 with offX2 = 2 and s2 = 4 gives 2.0.
TPathPoint PathAssembly::PointOf(const CellXY& c, std::uint8_t cutting) const {
  return {(c.X - offX2_) / s2_, (c.Y - offY2_) / s2_, cutting};
}

void PathAssembly::AssemblePart(std::span<const CellXY> part, std::vector<TPathPoint>& out) {
  std::vector<CellXY> cells;
  cells.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    // Repeats would give zero-length steps to the thinning and the line test.
    if (i == 0 || !(part[i] == part[i - 1])) cells.push_back(part[i]);
  }
  ThinStaircases(cells);
  if (cells.empty()) return;

  // Flags are judged in order after thinning, since each call stamps coverage that later calls
  // read.
  std::vector<std::uint8_t> flags(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    flags[i] = static_cast<std::uint8_t>(CheckCuttingAndStamp(cells[i].X, cells[i].Y, false));
  }

  const int count = static_cast<int>(cells.size());
  int i0 = 0;
  CellXY p0 = cells[0];
  std::uint8_t f0 = flags[0];
  bool wrote = false;
  for (int j = 1; j < count; ++j) {
    // The run grows while every cell between stays within half a cell of the chord p0 to pj. For
    // p0 (0,0) and pj (4,1), k = 2 expects y 0.5, so a cell at y 0 or y 1 still fits.
    if (flags[j] == f0) {
      wrote = false;
      const int n = j - i0;
      if (n <= 1) continue;
      const CellXY& pj = cells[j];
      for (int k = i0 + 1; k < j; ++k) {
        const double t = double(k - i0) / n;
        if (std::abs(p0.X + (pj.X - p0.X) * t - cells[k].X) >= 0.500001 ||
            std::abs(p0.Y + (pj.Y - p0.Y) * t - cells[k].Y) >= 0.500001) {
          // The run bends: cells[j - 1] becomes a vertex and the next run starts there.
          i0 = j - 1;
          p0 = cells[j - 1];
          out.push_back(PointOf(p0, f0));
          break;
        }
      }
    } else {
      // On a flag change, the segment ending at cells[j] carries the old flag.
      i0 = j;
      p0 = cells[j];
      out.push_back(PointOf(cells[j], f0));
      f0 = flags[j];
      wrote = true;
    }
  }
  // The last cell is written unless the final step already wrote it; a part that thins to one cell
  // writes that cell.
  if (!wrote) out.push_back(PointOf(cells.back(), f0));
}

void WriteNeuralMotions(TOperationData& operation, const NeuralMotionPlan& plan,
                        std::span<const TPlungePoint> plunge, std::span<const TPathPoint> path,
                        std::span<const TPathPoint> transition) {
  const auto feed = [&](std::uint8_t cutting) {
    return static_cast<float>(cutting ? plan.TableFeed : plan.Rapid);
  };
  const auto line = [&](float f, double x, double y, double z) {
    WriteLineMotion(operation, f, static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>(z));
  };
  bool first = true;
  double zLevel = plan.ZFloor;
  // From the top down: Levels 3, ZFloor -6 and HLevel 2 give levels at -2, -4 and -6. Levels of 0
  // or less writes only the retract.
  for (int j = plan.Levels - 1; j >= 0; --j) {
    zLevel = plan.ZFloor + j * plan.HLevel;
    // Below the top level the helix starts where the transition ended.
    const std::size_t from = (!first && !plunge.empty()) ? 1 : 0;
    first = false;
    for (std::size_t i = from; i < plunge.size(); ++i) {
      line(static_cast<float>(plan.TableFeed), plunge[i].X, plunge[i].Y, zLevel + plunge[i].DZ);
    }
    for (const TPathPoint& p : path) line(feed(p.Cutting), p.X, p.Y, zLevel);
    // The bottom level has no transition, so the path's end directly precedes the retract.
    if (j > 0) {
      for (const TPathPoint& p : transition) line(feed(p.Cutting), p.X, p.Y, zLevel);
    }
  }
  const float rapid = static_cast<float>(plan.Rapid);
  // The tool moves to the retract cell at floor plus safety distance before rising, both moves at
  // rapid.
  if (plan.RetractMoves)
    line(rapid, plan.Retract.X, plan.Retract.Y, plan.ZFloor + plan.SafetyDistance);
  line(rapid, plan.Retract.X, plan.Retract.Y, plan.ZFloor + plan.Depth + plan.SafetyDistance);
}

}  // namespace wb
