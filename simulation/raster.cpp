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

namespace {

// The byte loop over the runs of one step: cells at or above countFrom are counted with
// their heights, cells above top noted and (with Lower) cut down to top.
template <bool Count, bool Lower>
struct RunScanner {
  std::uint8_t* cells;
  std::int64_t rows;
  std::uint8_t countFrom, top;
  std::uint64_t count = 0, heights = 0;
  std::uint8_t above = 0;

  void Scan(std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0, s = 0;  // a run is one disc column: no overflow
    std::uint8_t a = 0;
    for (std::size_t r = 0; r < n; ++r) {
      const std::uint8_t h = p[r];
      if constexpr (Count) {
        const std::uint32_t counts = h >= countFrom;
        c += counts;
        s += counts * h;
      }
      a |= h > top;
      if constexpr (Lower) p[r] = h < top ? h : top;
    }
    count += c;
    heights += s;
    above |= a;
  }
  // Rows [first, last] of column i, cut to the raster's rows.
  void Run(std::int64_t i, std::int64_t first, std::int64_t last) {
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, rows - 1);
    if (first <= last) Scan(cells + i * rows + first, static_cast<std::size_t>(last - first + 1));
  }
};

}  // namespace

// Runs body(scanner) with the scanner for the step's levels and sums up what it found.
template <typename Body>
CutTally HeightRaster::Tally(std::int64_t previousLevel, std::int64_t level, bool lower,
                             Body&& body) {
  // Cells above the previous level count: those at or above previous + 1, none when that
  // is above the top of the block. Steps cut only at levels 0..254.
  const bool counting = previousLevel < 255;
  const auto countFrom =
      static_cast<std::uint8_t>(std::clamp<std::int64_t>(previousLevel + 1, 0, 255));
  const auto top = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
  auto run = [&](auto scanner) {
    body(scanner);
    CutTally tally;
    tally.Count = static_cast<std::int64_t>(scanner.count);
    tally.Sum = static_cast<std::int64_t>(scanner.heights) -
                static_cast<std::int64_t>(scanner.count) * previousLevel;
    tally.Changed = scanner.above != 0;
    return tally;
  };
  std::uint8_t* cells = cells_.data();
  if (counting) {
    if (lower) return run(RunScanner<true, true>{cells, nY_, countFrom, top});
    return run(RunScanner<true, false>{cells, nY_, countFrom, top});
  }
  if (lower) return run(RunScanner<false, true>{cells, nY_, countFrom, top});
  return run(RunScanner<false, false>{cells, nY_, countFrom, top});
}

CutTally HeightRaster::ScanDisc(const ToolStencil& disc, const Cell& step,
                                std::int64_t previousLevel, bool lower) {
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const auto aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const auto aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  return Tally(previousLevel, step.h, lower, [&](auto& scanner) {
    for (std::int32_t a = aFirst; a < aEnd; ++a) {
      scanner.Run(i0 + a, j0 + disc.Low(a), j0 + disc.High(a));
    }
  });
}

CutTally HeightRaster::ScanCrescent(const ToolStencil& disc, const Cell& step, const Cell& previous,
                                    bool lower) {
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const std::int64_t di = step.i - previous.i, dj = step.j - previous.j;
  if (di >= -1 && di <= 1 && dj >= -1 && dj <= 1) {
    // A move to a neighbour: the crescent's runs are known in advance.
    const auto runs = disc.Crescent(static_cast<int>(di), static_cast<int>(dj));
    const bool inside = i0 >= 0 && i0 + nD <= nX_ && j0 >= 0 && j0 + nD <= nY_;
    return Tally(previous.h, step.h, lower, [&](auto& scanner) {
      if (inside) {
        std::uint8_t* origin = cells_.data() + Index(i0, j0);
        for (const ToolStencil::Run& run : runs) {
          scanner.Scan(origin + std::int64_t{run.A} * nY_ + run.First,
                       static_cast<std::size_t>(run.Last - run.First + 1));
        }
        return;
      }
      for (const ToolStencil::Run& run : runs) {
        const std::int64_t i = i0 + run.A;
        if (i >= 0 && i < nX_) scanner.Run(i, j0 + run.First, j0 + run.Last);
      }
    });
  }
  const std::int64_t pi0 = previous.i - nD / 2;
  const std::int64_t pj0 = previous.j - nD / 2;
  const auto aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const auto aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
  return Tally(previous.h, step.h, lower, [&](auto& scanner) {
    for (std::int32_t a = aFirst; a < aEnd; ++a) {
      const std::int64_t i = i0 + a;
      const std::int64_t first = j0 + disc.Low(a);
      const std::int64_t last = j0 + disc.High(a);
      const std::int64_t old = i - pi0;  // the same column in the previous disc
      if (old < 0 || old >= nD) {
        scanner.Run(i, first, last);
        continue;
      }
      const std::int64_t oldFirst = pj0 + disc.Low(static_cast<std::int32_t>(old));
      const std::int64_t oldLast = pj0 + disc.High(static_cast<std::int32_t>(old));
      // The new run less the old one: the part below it and the part above it.
      scanner.Run(i, first, std::min(last, oldFirst - 1));
      scanner.Run(i, std::max(first, oldLast + 1), last);
    }
  });
}

}  // namespace wb
