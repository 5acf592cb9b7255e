#include "simulation/raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WB_BLOCK_SCAN 1
#endif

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
      std::vector<Run>& runs = runs_[MoveSlot(di, dj)];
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
  for (std::int32_t a = 0; a < nD; ++a) {
    if (low_[a] <= high_[a]) runs_[kWholeSlot].push_back({a, low_[a], high_[a]});
  }
}

namespace {

constexpr unsigned kBlockShift = 3;  // blocks of 8 × 8 cells: one cache line
// A large raster is aligned to a huge page and asked to be backed by them: a step's disc
// spans thousands of 4 KB pages of a fine raster.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t CellsAlignment(std::size_t size) { return size >= 2 * kHugePage ? kHugePage : 64; }

std::size_t RoundedCells(std::size_t size) {
  const std::size_t alignment = CellsAlignment(size);
  return (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
}

// Cell buffers of finished rasters, kept for the next ones: every pass of a part asks for
// rasters of the same few sizes (its own and the painter's copy), and memory fresh from the
// system costs a page fault per page on first touch, which a reused buffer does not.
class CellsPool {
 public:
  std::uint8_t* Take(std::size_t rounded) {
    const std::lock_guard lock(mutex_);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->size != rounded) continue;
      std::uint8_t* p = it->cells;
      held_ -= rounded;
      free_.erase(it);
      return p;
    }
    return nullptr;
  }
  // False when the buffer is too big to keep; the oldest buffers make room for it, the
  // most likely to be asked for next.
  bool Give(std::uint8_t* cells, std::size_t rounded) {
    if (rounded > kMaxHeld) return false;
    const std::lock_guard lock(mutex_);
    while (!free_.empty() && (free_.size() >= kMaxBuffers || held_ + rounded > kMaxHeld)) {
      std::free(free_.front().cells);
      held_ -= free_.front().size;
      free_.erase(free_.begin());
    }
    free_.push_back({cells, rounded});
    held_ += rounded;
    return true;
  }

 private:
  static constexpr std::size_t kMaxBuffers = 4;
  static constexpr std::size_t kMaxHeld = std::size_t{64} << 20;  // bytes kept idle at most
  struct Buffer {
    std::uint8_t* cells;
    std::size_t size;
  };
  std::mutex mutex_;
  std::vector<Buffer> free_;
  std::size_t held_ = 0;
};

CellsPool& Pool() {
  // Never destroyed: rasters may be released while the process ends.
  static CellsPool* pool = new CellsPool;
  return *pool;
}

std::uint8_t* AllocateCells(std::size_t size) {
  const std::size_t rounded = RoundedCells(size);
  if (std::uint8_t* reused = Pool().Take(rounded)) return reused;
  const std::size_t alignment = CellsAlignment(size);
  void* p = std::aligned_alloc(alignment, rounded);
  if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (alignment == kHugePage) madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<std::uint8_t*>(p);
}

void FreeCells(std::uint8_t* cells, std::size_t size) {
  if (cells && !Pool().Give(cells, RoundedCells(size))) std::free(cells);
}

}  // namespace

HeightRaster::HeightRaster(std::int32_t nX, std::int32_t nY) : nX_(nX), nY_(nY) {
  const auto padded = [](std::int32_t n, unsigned shift) {
    return ((static_cast<std::size_t>(n) + (std::size_t{1} << shift) - 1) >> shift) << shift;
  };
  const std::size_t cells = static_cast<std::size_t>(nX) * static_cast<std::size_t>(nY);
  // Blocks unless padding to whole blocks would add more than a quarter (a thin raster).
  const std::size_t blocked = padded(nX, kBlockShift) * padded(nY, kBlockShift);
  shift_ = blocked <= cells + cells / 4 ? kBlockShift : 0;
  mask_ = (std::size_t{1} << shift_) - 1;
  columnStride_ = padded(nY, shift_) << shift_;
  size_ = padded(nX, shift_) * padded(nY, shift_);
  cells_ = AllocateCells(size_);
  std::memset(cells_, 255, size_);
}

HeightRaster::HeightRaster(const HeightRaster& other)
    : nX_(other.nX_),
      nY_(other.nY_),
      shift_(other.shift_),
      mask_(other.mask_),
      columnStride_(other.columnStride_),
      size_(other.size_),
      cells_(AllocateCells(other.size_)),
      blockScan_(other.blockScan_),
      offsets_(other.offsets_) {
  std::memcpy(cells_, other.cells_, size_);
}

HeightRaster::~HeightRaster() { FreeCells(cells_, size_); }

bool HeightRaster::BlockScanAvailable() {
#if WB_BLOCK_SCAN
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }();
  return available;
#else
  return false;
#endif
}

std::vector<std::uint8_t> HeightRaster::ColumnMajor() const {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(nX_) * static_cast<std::size_t>(nY_));
  for (std::int64_t i = 0; i < nX_; ++i) {
    for (std::int64_t j = 0; j < nY_; ++j) out.push_back(At(i, j));
  }
  return out;
}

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
      std::uint8_t& cell = cells_[ColumnOffset(i) + RowOffset(j)];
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

#if WB_BLOCK_SCAN
// The crescent's cells block by block: each block one 64-byte vector, its cells a mask.
template <bool Count, bool Lower>
__attribute__((target("avx512f,avx512bw,popcnt"))) void ScanBlocks(
    std::uint8_t* base, const std::uint32_t* blocks, const std::uint64_t* masks, std::size_t n,
    std::uint8_t countFrom, std::uint8_t top, std::uint64_t& count, std::uint64_t& heights,
    std::uint8_t& above) {
  const __m512i from = _mm512_set1_epi8(static_cast<char>(countFrom));
  const __m512i ceiling = _mm512_set1_epi8(static_cast<char>(top));
  const __m512i zero = _mm512_setzero_si512();
  __m512i sums = zero;
  std::uint64_t c = 0;
  __mmask64 over = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::uint8_t* p = base + blocks[k];
    const __mmask64 m = masks[k];
    const __m512i h = _mm512_load_si512(p);
    if constexpr (Count) {
      const __mmask64 counted = _mm512_mask_cmpge_epu8_mask(m, h, from);
      c += static_cast<std::uint64_t>(__builtin_popcountll(counted));
      sums = _mm512_add_epi64(sums, _mm512_sad_epu8(_mm512_maskz_mov_epi8(counted, h), zero));
    }
    over |= _mm512_mask_cmpgt_epu8_mask(m, h, ceiling);
    if constexpr (Lower) _mm512_mask_storeu_epi8(p, m, _mm512_min_epu8(h, ceiling));
  }
  alignas(64) std::uint64_t lanes[8];
  _mm512_store_si512(lanes, sums);
  count += c;
  for (const std::uint64_t lane : lanes) heights += lane;
  above |= over != 0;
}
#endif

// The byte loops of one step: cells at or above countFrom are counted with their heights,
// cells above top noted and (with Lower) cut down to top.
template <bool Count, bool Lower>
struct RunScanner {
  std::uint8_t countFrom, top;
  std::uint64_t count = 0, heights = 0;
  std::uint8_t above = 0;

  // n adjacent bytes.
  void Scan(std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0, s = 0;  // a run is at most one disc column: no overflow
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
  // The bytes at base + each offset (a crescent: no overflow either).
  void Scan(std::uint8_t* base, const std::uint32_t* offsets, std::size_t n) {
    std::uint32_t c = 0, s = 0;
    std::uint8_t a = 0;
    for (std::size_t k = 0; k < n; ++k) {
      std::uint8_t* p = base + offsets[k];
      const std::uint8_t h = *p;
      if constexpr (Count) {
        const std::uint32_t counts = h >= countFrom;
        c += counts;
        s += counts * h;
      }
      a |= h > top;
      if constexpr (Lower) *p = h < top ? h : top;
    }
    count += c;
    heights += s;
    above |= a;
  }
#if WB_BLOCK_SCAN
  // Whole blocks at base + each offset, their cells the bits of each mask.
  void ScanBlocks(std::uint8_t* base, const std::uint32_t* blocks, const std::uint64_t* masks,
                  std::size_t n) {
    wb::ScanBlocks<Count, Lower>(base, blocks, masks, n, countFrom, top, count, heights, above);
  }
#endif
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
  if (counting) {
    if (lower) return run(RunScanner<true, true>{countFrom, top});
    return run(RunScanner<true, false>{countFrom, top});
  }
  if (lower) return run(RunScanner<false, true>{countFrom, top});
  return run(RunScanner<false, false>{countFrom, top});
}

template <typename Scanner>
void HeightRaster::ScanColumn(Scanner& scanner, std::int64_t i, std::int64_t first,
                              std::int64_t last) {
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, nY_ - 1);
  std::uint8_t* column = cells_ + ColumnOffset(i);
  const auto blockLast = static_cast<std::int64_t>(mask_);
  while (first <= last) {
    const std::int64_t end = blockLast == 0 ? last : std::min(last, first | blockLast);
    scanner.Scan(column + RowOffset(first), static_cast<std::size_t>(end - first + 1));
    first = end + 1;
  }
}

CutTally HeightRaster::ScanDisc(const ToolStencil& disc, const Cell& step,
                                std::int64_t previousLevel, bool lower) {
  const std::int32_t nD = disc.Size();
  const std::int64_t i0 = step.i - nD / 2;
  const std::int64_t j0 = step.j - nD / 2;
  const auto aFirst = static_cast<std::int32_t>(std::max<std::int64_t>(0, -i0));
  const auto aEnd = static_cast<std::int32_t>(std::min<std::int64_t>(nD, nX_ - i0));
#if WB_BLOCK_SCAN
  // A disc inside the raster a block at a time, from the table of the disc's cache lines.
  // Very large discs are walked instead, their tables would take long to make.
  constexpr std::int32_t kMaxTabledDisc = 256;
  const bool inside = i0 >= 0 && i0 + nD <= nX_ && j0 >= 0 && j0 + nD <= nY_;
  if (blockScan_ && mask_ != 0 && nD <= kMaxTabledDisc && inside) {
    const CrescentCells* offsets = CrescentOffsets(disc, ToolStencil::kWholeSlot, i0, j0);
    if (offsets && !offsets->masks.empty()) {
      const auto corner = static_cast<std::int64_t>(~mask_);
      std::uint8_t* base = cells_ + ColumnOffset(i0 & corner) + RowOffset(j0 & corner);
      return Tally(previousLevel, step.h, lower, [&](auto& scanner) {
        scanner.ScanBlocks(base, offsets->lines.data(), offsets->masks.data(),
                           offsets->lines.size());
      });
    }
  }
#endif
  const auto side = static_cast<std::int64_t>(mask_) + 1;
  return Tally(previousLevel, step.h, lower, [&](auto& scanner) {
    // Column by column of blocks: the blocks that all of its columns' runs cover lie one
    // after another, and are scanned as one; the ends of the runs on their own.
    for (std::int32_t a = aFirst; a < aEnd;) {
      const std::int64_t i = i0 + a;
      const std::int64_t blockStart = i & ~static_cast<std::int64_t>(mask_);
      const auto next =
          static_cast<std::int32_t>(std::min<std::int64_t>(aEnd, blockStart + side - i0));
      std::int64_t coveredFirst = 0, coveredEnd = 0;  // rows of whole blocks
      if (side > 1 && blockStart == i && next - a == side) {
        std::int64_t low = 0, high = nY_ - 1;
        for (std::int32_t c = a; c < next; ++c) {
          low = std::max<std::int64_t>(low, j0 + disc.Low(c));
          high = std::min<std::int64_t>(high, j0 + disc.High(c));
        }
        coveredFirst = (low + side - 1) / side * side;
        coveredEnd = std::max(coveredFirst, (high + 1) / side * side);
        if (coveredEnd > coveredFirst) {
          scanner.Scan(cells_ + ColumnOffset(i) + RowOffset(coveredFirst),
                       static_cast<std::size_t>((coveredEnd - coveredFirst) * side));
        }
      }
      for (std::int32_t c = a; c < next; ++c) {
        const std::int64_t first = j0 + disc.Low(c), last = j0 + disc.High(c);
        if (coveredEnd > coveredFirst) {
          ScanColumn(scanner, i0 + c, first, coveredFirst - 1);
          ScanColumn(scanner, i0 + c, coveredEnd, last);
        } else {
          ScanColumn(scanner, i0 + c, first, last);
        }
      }
      a = next;
    }
  });
}

// The lists of one stencil side on one layout, each made when first asked for. Lists are
// read without a lock once made: a list's flag is set after it is complete.
class HeightRaster::CrescentTable {
 public:
  struct Key {
    std::int32_t side;
    unsigned shift;
    std::size_t columnStride;
    friend bool operator==(const Key&, const Key&) = default;
  };
  explicit CrescentTable(const Key& key)
      : key_(key),
        lists_(ToolStencil::kSlots * Corners()),
        made_(std::make_unique<std::atomic<bool>[]>(ToolStencil::kSlots * Corners())) {}
  const Key& GetKey() const { return key_; }
  std::size_t Corners() const { return std::size_t{1} << (2 * key_.shift); }

  template <typename Make>
  const CrescentCells& List(std::size_t index, Make&& make) {
    if (!made_[index].load(std::memory_order_acquire)) {
      const std::lock_guard lock(mutex_);
      if (!made_[index].load(std::memory_order_relaxed)) {
        make(lists_[index]);
        made_[index].store(true, std::memory_order_release);
      }
    }
    return lists_[index];
  }

  // The table for the key: one made before when a raster still holds it or it is among the
  // last few used, else a new one.
  static std::shared_ptr<CrescentTable> For(const Key& key) {
    static std::mutex mutex;
    static auto* recent = new std::vector<std::shared_ptr<CrescentTable>>;  // newest last
    const std::lock_guard lock(mutex);
    for (auto it = recent->begin(); it != recent->end(); ++it) {
      if ((*it)->GetKey() == key) {
        std::shared_ptr<CrescentTable> table = *it;
        recent->erase(it);
        recent->push_back(table);
        return table;
      }
    }
    auto table = std::make_shared<CrescentTable>(key);
    if (recent->size() >= kRecent) recent->erase(recent->begin());
    recent->push_back(table);
    return table;
  }

 private:
  static constexpr std::size_t kRecent = 8;  // the pockets of a part, about
  Key key_;
  std::vector<CrescentCells> lists_;
  std::unique_ptr<std::atomic<bool>[]> made_;
  std::mutex mutex_;
};

const HeightRaster::CrescentCells* HeightRaster::CrescentOffsets(const ToolStencil& disc, int slot,
                                                                 std::int64_t i0, std::int64_t j0) {
  if (size_ > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  const CrescentTable::Key key{disc.Size(), shift_, columnStride_};
  if (!offsets_ || !(offsets_->GetKey() == key)) offsets_ = CrescentTable::For(key);
  const auto ci = static_cast<std::size_t>(i0) & mask_, cj = static_cast<std::size_t>(j0) & mask_;
  const std::size_t index =
      static_cast<std::size_t>(slot) * offsets_->Corners() + ci * (mask_ + 1) + cj;
  return &offsets_->List(index, [&](CrescentCells& list) {
    for (const ToolStencil::Run& run : disc.Runs(slot)) {
      const std::size_t column = ColumnOffset(static_cast<std::int64_t>(ci) + run.A);
      for (std::int32_t b = run.First; b <= run.Last; ++b) {
        list.cells.push_back(
            static_cast<std::uint32_t>(column + RowOffset(static_cast<std::int64_t>(cj) + b)));
      }
    }
    // In memory order: the step walks its cache lines once, forwards.
    std::sort(list.cells.begin(), list.cells.end());
    // The raster starts on a multiple of 64 and so does every block.
    const bool blocks = (mask_ + 1) * (mask_ + 1) == 64;
    for (const std::uint32_t cell : list.cells) {
      const std::uint32_t line = cell & ~std::uint32_t{63};
      if (list.lines.empty() || list.lines.back() != line) {
        list.lines.push_back(line);
        if (blocks) list.masks.push_back(0);
      }
      if (blocks) list.masks.back() |= std::uint64_t{1} << (cell & 63);
    }
    // The whole disc is only ever scanned a block at a time.
    if (blocks && slot == ToolStencil::kWholeSlot) {
      list.cells.clear();
      list.cells.shrink_to_fit();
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
    const CrescentCells* offsets =
        inside
            ? CrescentOffsets(
                  disc, ToolStencil::MoveSlot(static_cast<int>(di), static_cast<int>(dj)), i0, j0)
            : nullptr;
    return Tally(previous.h, step.h, lower, [&](auto& scanner) {
      if (offsets) {
        const auto corner = static_cast<std::int64_t>(~mask_);
        std::uint8_t* base = cells_ + ColumnOffset(i0 & corner) + RowOffset(j0 & corner);
        if (mask_ != 0) {
          // The crescent two blocks ahead, where the tool goes on a straight move, has the
          // same cells about its own corner: its cache lines are asked for now, so that the
          // ones the tool enters come in before it arrives.
          const auto ahead =
              static_cast<std::ptrdiff_t>(2 * di) * static_cast<std::ptrdiff_t>(columnStride_) +
              static_cast<std::ptrdiff_t>(2 * dj) * 64;
          const auto origin = reinterpret_cast<std::uintptr_t>(base) + ahead;
          for (const std::uint32_t line : offsets->lines) {
            __builtin_prefetch(reinterpret_cast<const void*>(origin + line));
          }
        }
#if WB_BLOCK_SCAN
        if (blockScan_ && !offsets->masks.empty()) {
          scanner.ScanBlocks(base, offsets->lines.data(), offsets->masks.data(),
                             offsets->lines.size());
          return;
        }
#endif
        scanner.Scan(base, offsets->cells.data(), offsets->cells.size());
        return;
      }
      for (const ToolStencil::Run& run : runs) {
        const std::int64_t i = i0 + run.A;
        if (i >= 0 && i < nX_) ScanColumn(scanner, i, j0 + run.First, j0 + run.Last);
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
        ScanColumn(scanner, i, first, last);
        continue;
      }
      const std::int64_t oldFirst = pj0 + disc.Low(static_cast<std::int32_t>(old));
      const std::int64_t oldLast = pj0 + disc.High(static_cast<std::int32_t>(old));
      // The new run less the old one: the part below it and the part above it.
      ScanColumn(scanner, i, first, std::min(last, oldFirst - 1));
      ScanColumn(scanner, i, std::max(first, oldLast + 1), last);
    }
  });
}

}  // namespace wb
