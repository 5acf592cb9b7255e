#include "simulation/raster.h"

#include <algorithm>
#include <cmath>

namespace wb {

std::int64_t RoundToInt64(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  const double r = std::nearbyint(v);
  if (!(r > -kLimit)) return std::isnan(r) ? 0 : -(std::int64_t{1} << 62);
  if (!(r < kLimit)) return std::int64_t{1} << 62;
  return static_cast<std::int64_t>(r);
}

RasterGeometry RasterGeometry::Make(double minX, double maxX, double minY, double maxY, double z0,
                                    double depth, double cells) {
  RasterGeometry g;
  g.MinX = minX;
  g.MaxX = maxX;
  g.MinY = minY;
  g.MaxY = maxY;
  g.SpanX = maxX - minX;
  g.SpanY = maxY - minY;
  g.Z0 = z0;
  g.K = std::sqrt(cells / (g.SpanX * g.SpanY));
  // A box far longer than wide could round its short side to no cell at all.
  g.NX = std::max(1.0, std::nearbyint(g.SpanX * g.K));
  g.NY = std::max(1.0, std::nearbyint(g.SpanY * g.K));
  g.OffX = (g.NX - g.SpanX * g.K) / 2 - minX * g.K;
  g.OffY = (g.NY - g.SpanY * g.K) / 2 - minY * g.K;
  g.ZScale = 255 / depth;
  g.ZOff = -z0 * g.ZScale;
  return g;
}

Cell RasterGeometry::PointToCell(const Vec3& p) const {
  return {RoundToInt64(p.x * K + OffX), RoundToInt64(p.y * K + OffY),
          RoundToInt64(p.z * ZScale + ZOff)};
}

Vec3 RasterGeometry::CellPoint(const Cell& c) const {
  return {(static_cast<double>(c.i) - OffX) / K, (static_cast<double>(c.j) - OffY) / K,
          (static_cast<double>(c.h) - ZOff) / ZScale};
}

ToolStencil::ToolStencil(std::int32_t nD)
    : nD_(nD), disc_(std::size_t(nD) * nD), low_(nD), high_(nD) {
  const double c = (nD - 1) / 2.0;
  const double radius = nD / 2.0;
  auto within = [radius](double a, double b, double centre) {
    return std::sqrt((a - centre) * (a - centre) + (b - centre) * (b - centre)) <= radius;
  };
  for (std::int32_t a = 0; a < nD; ++a) {
    low_[a] = nD;
    high_[a] = -1;
    for (std::int32_t b = 0; b < nD; ++b) {
      if (!within(a, b, c)) continue;
      disc_[std::size_t(a) * nD + b] = 1;
      low_[a] = std::min(low_[a], b);
      high_[a] = std::max(high_[a], b);
    }
  }
  // Cells of the disc moved one cell diagonally that the disc did not cover.
  std::int64_t count = 0;
  for (std::int32_t a = 0; a <= nD; ++a) {
    for (std::int32_t b = 0; b <= nD; ++b) {
      const bool before = a < nD && b < nD && Inside(a, b);
      if (within(a, b, c + 1) && !before) ++count;
    }
  }
  crescent_ = std::max<std::int64_t>(count, 1);

  // Per neighbour move: the new disc's runs less the old disc's, column by column.
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      std::vector<Run>& runs = crescents_[(di + 1) * 3 + dj + 1];
      if (di == 0 && dj == 0) continue;
      for (std::int32_t a = 0; a < nD; ++a) {
        const std::int32_t old = a + di;  // the column in the old square
        if (old < 0 || old >= nD) {
          runs.push_back({a, low_[a], high_[a]});
          continue;
        }
        const std::int32_t oldFirst = low_[old] - dj, oldLast = high_[old] - dj;
        if (low_[a] <= std::min(high_[a], oldFirst - 1)) {
          runs.push_back({a, low_[a], std::min(high_[a], oldFirst - 1)});
        }
        if (std::max(low_[a], oldLast + 1) <= high_[a]) {
          runs.push_back({a, std::max(low_[a], oldLast + 1), high_[a]});
        }
      }
    }
  }
}

HeightRaster::HeightRaster(std::int32_t nX, std::int32_t nY)
    : nX_(nX), nY_(nY), cells_(std::size_t(nX) * std::size_t(nY), 255) {}

CutTally HeightRaster::ScanSquare(const ToolStencil& disc, const Cell& step,
                                  std::int64_t previousLevel, bool lower) {
  CutTally tally;
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  for (std::int32_t a = 0; a < nD; ++a) {
    const std::int64_t i = i0 + a;
    if (i < 0 || i >= nX_) continue;
    for (std::int32_t b = 0; b < nD; ++b) {
      const std::int64_t j = j0 + b;
      if (j < 0 || j >= nY_) continue;
      std::uint8_t& cell = cells_[Index(i, j)];
      const std::int64_t h = cell;
      if (!disc.Inside(a, b)) continue;
      if (h > previousLevel) {
        ++tally.Count;
        tally.Sum += h - previousLevel;
      }
      if (h > step.h) {
        if (lower) cell = static_cast<std::uint8_t>(step.h);
        tally.Changed = true;
      }
    }
  }
  return tally;
}

// The step's levels in the form the byte loops compare with.
struct HeightRaster::Levels {
  Levels(std::int64_t previousLevel, std::int64_t level, bool lower)
      : previous(previousLevel), lower(lower) {
    // Cells above the previous level count: those at or above previous + 1, nothing when
    // that is above the top of the block.
    counting = previousLevel < 255;
    countFrom = static_cast<std::uint8_t>(std::clamp<std::int64_t>(previousLevel + 1, 0, 255));
    top = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
  }
  std::int64_t previous;
  bool lower;
  bool counting;
  std::uint8_t countFrom;
  std::uint8_t top;
};

namespace {

// The byte loop of a run: cells at or above countFrom counted with their heights, cells
// above top noted and (with Lower) cut down to top.
template <bool Count, bool Lower>
inline void ScanBytes(std::uint8_t* cells, std::size_t n, std::uint8_t countFrom, std::uint8_t top,
                      std::uint32_t& count, std::uint32_t& heights, std::uint8_t& above) {
  std::uint32_t c = 0, s = 0;
  std::uint8_t a = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint8_t h = cells[r];
    if constexpr (Count) {
      const std::uint32_t counts = h >= countFrom;
      c += counts;
      s += counts * h;
    }
    a |= h > top;
    if constexpr (Lower) cells[r] = h < top ? h : top;
  }
  count += c;
  heights += s;
  above |= a;
}

}  // namespace

inline void HeightRaster::ScanRun(std::int64_t i, std::int64_t first, std::int64_t last,
                                  const Levels& levels, CutTally& tally) {
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, nY_ - 1);
  if (first > last) return;
  std::uint8_t* cells = cells_.data() + Index(i, first);
  const auto n = static_cast<std::size_t>(last - first + 1);
  std::uint32_t count = 0, heights = 0;
  std::uint8_t above = 0;
  if (levels.counting) {
    if (levels.lower) {
      ScanBytes<true, true>(cells, n, levels.countFrom, levels.top, count, heights, above);
    } else {
      ScanBytes<true, false>(cells, n, levels.countFrom, levels.top, count, heights, above);
    }
  } else if (levels.lower) {
    ScanBytes<false, true>(cells, n, levels.countFrom, levels.top, count, heights, above);
  } else {
    ScanBytes<false, false>(cells, n, levels.countFrom, levels.top, count, heights, above);
  }
  tally.Count += count;
  tally.Sum += std::int64_t{heights} - std::int64_t{count} * levels.previous;
  tally.Changed = tally.Changed || above != 0;
}

CutTally HeightRaster::ScanDisc(const ToolStencil& disc, const Cell& step,
                                std::int64_t previousLevel, bool lower) {
  CutTally tally;
  const Levels levels(previousLevel, step.h, lower);
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const auto aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const auto aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  for (std::int32_t a = aFirst; a < aEnd; ++a) {
    ScanRun(i0 + a, j0 + disc.Low(a), j0 + disc.High(a), levels, tally);
  }
  return tally;
}

CutTally HeightRaster::ScanCrescent(const ToolStencil& disc, const Cell& step, const Cell& previous,
                                    bool lower) {
  CutTally tally;
  const Levels levels(previous.h, step.h, lower);
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const std::int64_t di = step.i - previous.i, dj = step.j - previous.j;
  if (di >= -1 && di <= 1 && dj >= -1 && dj <= 1) {
    // A move to a neighbour: the crescent's runs are known in advance.
    for (const ToolStencil::Run& run : disc.Crescent(static_cast<int>(di), static_cast<int>(dj))) {
      const std::int64_t i = i0 + run.A;
      if (i < 0 || i >= nX_) continue;
      ScanRun(i, j0 + run.First, j0 + run.Last, levels, tally);
    }
    return tally;
  }
  const std::int64_t pi0 = previous.i - nD / 2;
  const std::int64_t pj0 = previous.j - nD / 2;
  const auto aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const auto aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  for (std::int32_t a = aFirst; a < aEnd; ++a) {
    const std::int64_t i = i0 + a;
    const std::int64_t first = j0 + disc.Low(a);
    const std::int64_t last = j0 + disc.High(a);
    const std::int64_t old = i - pi0;  // the same column in the previous disc
    if (old < 0 || old >= nD) {
      ScanRun(i, first, last, levels, tally);
      continue;
    }
    const std::int64_t oldFirst = pj0 + disc.Low(static_cast<std::int32_t>(old));
    const std::int64_t oldLast = pj0 + disc.High(static_cast<std::int32_t>(old));
    // The new run less the old one: the part below it and the part above it.
    ScanRun(i, first, std::min(last, oldFirst - 1), levels, tally);
    ScanRun(i, std::max(first, oldLast + 1), last, levels, tally);
  }
  return tally;
}

}  // namespace wb
