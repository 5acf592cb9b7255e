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

void HeightRaster::ScanRun(std::int64_t i, std::int64_t first, std::int64_t last,
                           std::int64_t previousLevel, std::int64_t level, bool lower,
                           CutTally& tally) {
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, nY_ - 1);
  if (first > last) return;
  std::uint8_t* column = cells_.data() + Index(i, 0);
  // Levels outside 0..255 compare like the nearest value just outside the byte range.
  const int threshold = static_cast<int>(std::clamp<std::int64_t>(previousLevel, -1, 255));
  const int top = static_cast<int>(std::clamp<std::int64_t>(level, -1, 255));
  std::uint32_t count = 0, heights = 0, above = 0;
  for (std::int64_t r = first; r <= last; ++r) {
    const int h = column[r];
    count += h > threshold;
    heights += h > threshold ? h : 0;
    above |= h > top;
  }
  if (lower && above) {
    const auto cut = static_cast<std::uint8_t>(top);
    for (std::int64_t r = first; r <= last; ++r) column[r] = std::min(column[r], cut);
  }
  tally.Count += count;
  tally.Sum += std::int64_t{heights} - std::int64_t{count} * previousLevel;
  tally.Changed = tally.Changed || above != 0;
}

CutTally HeightRaster::ScanDisc(const ToolStencil& disc, const Cell& step,
                                std::int64_t previousLevel, bool lower) {
  CutTally tally;
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const std::int32_t aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const std::int32_t aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  for (std::int32_t a = aFirst; a < aEnd; ++a) {
    ScanRun(i0 + a, j0 + disc.Low(a), j0 + disc.High(a), previousLevel, step.h, lower, tally);
  }
  return tally;
}

CutTally HeightRaster::ScanCrescent(const ToolStencil& disc, const Cell& step, const Cell& previous,
                                    bool lower) {
  CutTally tally;
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const std::int64_t pi0 = previous.i - nD / 2;
  const std::int64_t pj0 = previous.j - nD / 2;
  const std::int32_t aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const std::int32_t aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  for (std::int32_t a = aFirst; a < aEnd; ++a) {
    const std::int64_t i = i0 + a;
    const std::int64_t first = j0 + disc.Low(a);
    const std::int64_t last = j0 + disc.High(a);
    const std::int64_t old = i - pi0;  // the same column in the previous disc
    if (old < 0 || old >= nD) {
      ScanRun(i, first, last, previous.h, step.h, lower, tally);
      continue;
    }
    const std::int64_t oldFirst = pj0 + disc.Low(static_cast<std::int32_t>(old));
    const std::int64_t oldLast = pj0 + disc.High(static_cast<std::int32_t>(old));
    // The new run less the old one: the part below it and the part above it.
    ScanRun(i, first, std::min(last, oldFirst - 1), previous.h, step.h, lower, tally);
    ScanRun(i, std::max(first, oldLast + 1), last, previous.h, step.h, lower, tally);
  }
  return tally;
}

}  // namespace wb
