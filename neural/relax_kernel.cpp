#include "neural/relax_kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace wb {
namespace {

// The relaxer keeps a copy of its working field every so many sweeps while a cell could
// still pass the divergence limit; a sweep that does is replayed from there in the plain
// order, so that it stops at the same cell as the reference.
constexpr long long kCheckpointEvery = 64;
// Narrower bands cost more in hand-overs than they gain.
constexpr int kMinBandColumns = 128;
// A band tells its right neighbour about every so many finished rows of its last column.
constexpr int kHaloRowsPerPublish = 8;
// Rows per tile when several bands sweep: smaller tiles let the next band start sooner,
// larger ones waste less on short diagonals.
constexpr int kRowsPerTile = 64;
constexpr std::size_t kPadding = 16;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until the counter reaches target; returns the value seen.
int WaitAtLeast(const std::atomic<int>& counter, int target) {
  for (int spins = 0;; ++spins) {
    const int value = counter.load(std::memory_order_acquire);
    if (value >= target) return value;
    if (spins < 512) {
      CpuRelax();
    } else {
      std::this_thread::yield();
    }
  }
}

// One cell in 64-bit arithmetic: the reference of every path. w, s, e, n are the
// neighbours (x - 1, y), (x, y - 1), (x + 1, y), (x, y + 1).
template <int Mode>
inline std::uint32_t RelaxCell(std::uint32_t w, std::uint32_t s, std::uint32_t e, std::uint32_t n,
                               std::uint32_t c, std::uint8_t kind, std::uint32_t q) {
  if (kind == kSweepZero) return 0;
  if (kind == kSweepNeighbourMax) return std::max(std::max(w, s), std::max(e, n));
  const std::uint64_t total = std::uint64_t(q) + w + s + e + n;
  std::int64_t d = static_cast<std::int64_t>(total >> 2) - static_cast<std::int64_t>(c);
  std::int64_t t = d / 2;
  if constexpr (Mode == 0) {
    for (int i = 0; i < 4 && t != 0; ++i) {
      d += t;
      t /= 2;
    }
  } else {
    d += t;
  }
  const std::int64_t value = std::int64_t(c) + d;
  if (value <= 0) return 0;
  return value > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// A band of columns x0..x1 of the grid, kept privately in anti-diagonal order as a grid
// of its own: local column 0 is the ghost of column x0 - 1 (the left band's new values,
// or the border), local column w - 1 the ghost of column x1 + 1 (the right band's values
// of the previous sweep, or the border).
struct BandView {
  std::uint32_t* cells = nullptr;
  const std::uint8_t* kinds = nullptr;
  const std::ptrdiff_t* start = nullptr;  // local cell (x, s - x) of diagonal s: start[s] + x
  int w = 0, ny = 0;
  int rowBlock = 0;  // rows per tile
  std::uint32_t q = 0;
  // Cells at most this large keep the eight-lane 32-bit arithmetic exact:
  // q + 4 * exactLimit < 2^32.
  std::uint32_t exactLimit = 0;
  bool startExact = false;  // every cell at the start of the sweep is at most exactLimit

  // From the band on the left: its last column, row by row, as it is finished.
  const std::uint32_t* haloIn = nullptr;
  const std::atomic<int>* haloInRows = nullptr;
  // To the band on the right.
  std::uint32_t* haloOut = nullptr;
  std::atomic<int>* haloOutRows = nullptr;
  // The first column, for the band on the left at the start of the next sweep; and that of
  // the band on the right, for this band's right ghost.
  std::uint32_t* columnOut = nullptr;
  const std::uint32_t* columnIn = nullptr;
};

struct BandResult {
  std::uint64_t sum = 0;
  std::uint32_t max = 0;
  bool overflow = false;
};

using BandFn = BandResult (*)(const BandView&);

typedef std::uint32_t VU __attribute__((vector_size(32)));
typedef std::int32_t VI __attribute__((vector_size(32)));
typedef std::uint8_t VK __attribute__((vector_size(8)));

// Sweeps the band tile by tile (rows a..b), each tile along its anti-diagonals: every
// order in which a cell comes after its left and lower neighbours and before its right
// and upper ones gives the plain sweep's values. A diagonal runs in eight 32-bit lanes
// when every value it can read is at most exactLimit (then no sum wraps and every result
// stays below 2^31), otherwise cell by cell in 64 bits.
template <int Mode>
[[gnu::always_inline]] inline BandResult SweepBandT(const BandView& b) {
  BandResult result;
  const std::uint32_t q = b.q;
  const int w = b.w, ny = b.ny;
  auto cell = [&](int x, int y) -> std::uint32_t& { return b.cells[b.start[x + y] + x]; };
  if (b.columnIn != nullptr) {
    for (int y = 1; y <= ny - 2; ++y) cell(w - 1, y) = b.columnIn[y];
  }
  std::uint32_t newMax = 0, ghostMax = 0;
  int ghostRows = 0, leftRows = 0;
  VU sumLo = {}, sumHi = {};
  int pending = 0;
  auto flushSums = [&] {
    std::uint64_t lo = 0, hi = 0;
    for (int i = 0; i < 8; ++i) {
      lo += sumLo[i];
      hi += sumHi[i];
    }
    result.sum += lo + (hi << 16);
    sumLo = VU{};
    sumHi = VU{};
    pending = 0;
  };

  for (int a = 1; a <= ny - 2; a += b.rowBlock) {
    const int bottom = a, top = std::min(ny - 2, a + b.rowBlock - 1);
    for (int s = 1 + bottom; s <= w - 2 + top; ++s) {
      const int xa = std::max(1, s - top), xb = std::min(w - 2, s - bottom);
      if (b.haloIn != nullptr && xa == 1 && ghostRows < s - 1) {
        const int need = s - 1;
        if (leftRows < need) {
          leftRows = WaitAtLeast(*b.haloInRows, need);
        }
        for (int y = ghostRows + 1; y <= leftRows; ++y) {
          cell(0, y) = b.haloIn[y];
          ghostMax = std::max(ghostMax, b.haloIn[y]);
        }
        ghostRows = leftRows;
      }
      const std::uint32_t* prev = b.cells + b.start[s - 1];
      std::uint32_t* cur = b.cells + b.start[s];
      const std::uint32_t* next = b.cells + b.start[s + 1];
      const std::uint8_t* kind = b.kinds + b.start[s];
      const bool fast = b.startExact && newMax <= b.exactLimit && ghostMax <= b.exactLimit;
      std::uint32_t diagonalMax = 0;
      int x = xa;
      if (fast) {
        VI vmax = {};
        // Eight cells from x on; lanes beyond xb are computed but not kept (their cells lie
        // outside the tile and are written back unchanged). Arithmetic that could wrap in
        // such lanes is done unsigned.
        auto step = [&](int x, bool partial) __attribute__((always_inline)) {
          VU west, south, east, north, centre;
          std::memcpy(&west, prev + x - 1, sizeof west);
          std::memcpy(&south, prev + x, sizeof south);
          std::memcpy(&east, next + x + 1, sizeof east);
          std::memcpy(&north, next + x, sizeof north);
          std::memcpy(&centre, cur + x, sizeof centre);
          VK kb;
          std::memcpy(&kb, kind + x, sizeof kb);
          const VI k = __builtin_convertvector(kb, VI);
          const VU avg = (west + south + east + north + q) >> 2;
          const VU d = avg - centre;
          const VU sg = (VU)((VI)d >> 31);
          VU value;
          if constexpr (Mode == 0) {
            value = avg + (VU)((VI)(d + (sg & 1)) >> 1) + (VU)((VI)(d + (sg & 3)) >> 2) +
                    (VU)((VI)(d + (sg & 7)) >> 3) + (VU)((VI)(d + (sg & 15)) >> 4);
          } else {
            value = avg + (VU)((VI)(d + (sg & 1)) >> 1);
          }
          value &= ~(VU)((VI)value >> 31);
          VU out;
          if constexpr (Mode == 0) {
            out = value & (VU)(k == 1);
          } else {
            const VI m1 = (VI)west > (VI)south ? (VI)west : (VI)south;
            const VI m2 = (VI)east > (VI)north ? (VI)east : (VI)north;
            const VU mx = (VU)(m1 > m2 ? m1 : m2);
            out = (value & (VU)(k == 1)) | (mx & (VU)(k == 2));
          }
          if (partial) {
            const VI lane = {0, 1, 2, 3, 4, 5, 6, 7};
            const VU keep = (VU)(lane + x <= xb);
            const VU stored = (out & keep) | (centre & ~keep);
            std::memcpy(cur + x, &stored, sizeof stored);
            out &= keep;
          } else {
            std::memcpy(cur + x, &out, sizeof out);
          }
          vmax = vmax > (VI)out ? vmax : (VI)out;
          sumLo += out & 0xFFFFu;
          sumHi += out >> 16;
          if (++pending == 32768) flushSums();
        };
        for (; x + 7 <= xb; x += 8) step(x, false);
        if (x <= xb) {
          step(x, true);
          x = xb + 1;
        }
        for (int i = 0; i < 8; ++i) {
          diagonalMax = std::max(diagonalMax, static_cast<std::uint32_t>(vmax[i]));
        }
      }
      for (; x <= xb; ++x) {
        const std::uint32_t v =
            RelaxCell<Mode>(prev[x - 1], prev[x], next[x + 1], next[x], cur[x], kind[x], q);
        cur[x] = v;
        diagonalMax = std::max(diagonalMax, v);
        result.sum += v;
      }
      newMax = std::max(newMax, diagonalMax);
      if (b.columnOut != nullptr && xa == 1) b.columnOut[s - 1] = cur[1];
      if (b.haloOut != nullptr && xb == w - 2) {
        const int y = s - (w - 2);
        b.haloOut[y] = cur[w - 2];
        // Published every few rows: each store may cost the reader's cache line a trip.
        if (y % kHaloRowsPerPublish == 0 || y == top) {
          b.haloOutRows->store(y, std::memory_order_release);
        }
      }
    }
  }
  flushSums();
  result.max = newMax;
  result.overflow = newMax > kFieldDivergenceLimit;
  return result;
}

BandResult SweepBandMode0(const BandView& b) { return SweepBandT<0>(b); }
BandResult SweepBandMode1(const BandView& b) { return SweepBandT<1>(b); }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) BandResult SweepBandMode0Avx2(const BandView& b) {
  return SweepBandT<0>(b);
}
__attribute__((target("avx2"))) BandResult SweepBandMode1Avx2(const BandView& b) {
  return SweepBandT<1>(b);
}
#endif

BandFn SelectBandFn(int mode) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) return mode == 0 ? SweepBandMode0Avx2 : SweepBandMode1Avx2;
#endif
  return mode == 0 ? SweepBandMode0 : SweepBandMode1;
}

}  // namespace

std::vector<std::uint8_t> SweepKinds(const Grid<std::int32_t>& mask, int mode) {
  std::vector<std::uint8_t> kinds(mask.Cells().size());
  const auto cells = mask.Cells();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::int32_t m = cells[i];
    kinds[i] = m == 0 ? kSweepZero : (mode == 1 && m == 4 ? kSweepNeighbourMax : kSweepRelax);
  }
  return kinds;
}

SweepResult ReferenceSweep(Grid<std::uint32_t>& field, std::span<const std::uint8_t> kinds,
                           std::uint32_t q, int mode) {
  SweepResult result;
  const int nx = field.Nx(), ny = field.Ny();
  std::uint32_t* f = field.Cells().data();
  for (int x = 1; x <= nx - 2; ++x) {
    for (int y = 1; y <= ny - 2; ++y) {
      const std::size_t i = field.Index(x, y);
      const std::uint32_t v =
          mode == 0 ? RelaxCell<0>(f[i - ny], f[i - 1], f[i + ny], f[i + 1], f[i], kinds[i], q)
                    : RelaxCell<1>(f[i - ny], f[i - 1], f[i + ny], f[i + 1], f[i], kinds[i], q);
      f[i] = v;
      if (v > result.Max) {
        result.Max = v;
        if (v > kFieldDivergenceLimit) {
          result.Overflow = true;
          return result;
        }
      }
      result.Sum += v;
    }
  }
  return result;
}

class FieldRelaxer::Impl {
 public:
  Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, int mode, std::uint32_t q,
       RelaxOptions options);
  ~Impl();

  SweepResult Sweep();
  void Publish();
  int Threads() const { return reference_ ? 1 : static_cast<int>(bands_.size()); }

 private:
  struct alignas(64) Band {
    int x0 = 1, x1 = 0;  // columns of the grid
    std::vector<std::ptrdiff_t> start;
    std::vector<std::uint32_t> cells;
    std::vector<std::uint8_t> kinds;
    std::vector<std::uint32_t> haloOut, columnOut;
    alignas(64) std::atomic<int> haloRows{0};
    BandView view;
    BandResult result;

    std::uint32_t& Cell(int x, int y) { return cells[start[x - x0 + 1 + y] + (x - x0 + 1)]; }
  };

  void BuildBands(int count);
  void StopHelpers();
  SweepResult BandSweep();
  SweepResult ReplayToOverflow();
  void HelperLoop(int band);
  void ToBands();
  void FromBands();
  std::uint32_t FieldMax() const;
  bool OverflowPossible() const {
    // Within one sweep no cell can exceed 31 B + 15.5 q when every cell starts at most B.
    return 31.0 * startMax_ + 15.5 * q_ > double(kFieldDivergenceLimit);
  }
  void TakeCheckpoint();

  Grid<std::uint32_t>& field_;
  int nx_, ny_, mode_;
  std::uint32_t q_;
  bool reference_;
  std::vector<std::uint8_t> kindsNatural_;
  std::uint32_t borderMax_ = 0;
  std::uint32_t startMax_ = 0;  // largest cell at the start of the next sweep
  BandFn bandFn_ = nullptr;
  bool published_ = true;

  std::vector<std::vector<std::uint32_t>> checkpoint_;
  long long checkpointSweep_ = -1;
  std::uint32_t checkpointStartMax_ = 0;
  long long sweepIndex_ = 0;

  std::vector<std::unique_ptr<Band>> bands_;
  std::vector<std::thread> helpers_;
  std::atomic<int> generation_{0};
  std::atomic<int> finished_{0};
  std::atomic<bool> quit_{false};
};

FieldRelaxer::Impl::Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, int mode,
                         std::uint32_t q, RelaxOptions options)
    : field_(field),
      nx_(field.Nx()),
      ny_(field.Ny()),
      mode_(mode),
      q_(q),
      reference_(options.Reference || field.Nx() < 3 || field.Ny() < 3) {
  kindsNatural_ = SweepKinds(mask, mode);
  if (reference_) return;

  int count = std::max(1, options.Threads);
  count = std::min(count, std::max(1, (nx_ - 2) / kMinBandColumns));
  if (ny_ - 2 < 2 * kRowsPerTile) count = 1;
  bandFn_ = SelectBandFn(mode_);
  BuildBands(count);
  try {
    for (int i = 1; i < count; ++i) helpers_.emplace_back([this, i] { HelperLoop(i); });
  } catch (const std::system_error&) {
    // No threads to be had: one band on the calling thread.
    StopHelpers();
    BuildBands(1);
  }
}

void FieldRelaxer::Impl::BuildBands(int count) {
  bands_.clear();
  const int interior = nx_ - 2;
  // One band sweeps whole diagonals; several hand over rows in tiles, so that the next
  // band can start after one tile.
  const int rowBlock = count == 1 ? ny_ : kRowsPerTile;
  const std::uint32_t exactLimit = static_cast<std::uint32_t>((0xFFFFFFFFull - q_) / 4);
  for (int i = 0; i < count; ++i) {
    auto band = std::make_unique<Band>();
    Band& b = *band;
    b.x0 = 1 + static_cast<int>(static_cast<long long>(interior) * i / count);
    b.x1 = static_cast<int>(static_cast<long long>(interior) * (i + 1) / count);
    const int w = b.x1 - b.x0 + 3;
    const int diagonals = w + ny_ - 1;
    b.start.resize(diagonals);
    std::ptrdiff_t base = 0;
    for (int s = 0; s < diagonals; ++s) {
      const int xlo = std::max(0, s - (ny_ - 1)), xhi = std::min(w - 1, s);
      b.start[s] = base - xlo;
      base += xhi - xlo + 1;
    }
    // Room for the last diagonals' eight-lane loads past their ends.
    b.cells.resize(static_cast<std::size_t>(base) + kPadding);
    b.kinds.resize(static_cast<std::size_t>(base) + kPadding);
    for (int x = b.x0 - 1; x <= b.x1 + 1; ++x) {
      for (int y = 0; y < ny_; ++y) {
        b.kinds[b.start[x - b.x0 + 1 + y] + (x - b.x0 + 1)] = kindsNatural_[field_.Index(x, y)];
      }
    }
    b.haloOut.assign(ny_, 0);
    b.columnOut.assign(ny_, 0);
    b.view.cells = b.cells.data();
    b.view.kinds = b.kinds.data();
    b.view.start = b.start.data();
    b.view.w = w;
    b.view.ny = ny_;
    b.view.rowBlock = rowBlock;
    b.view.q = q_;
    b.view.exactLimit = exactLimit;
    bands_.push_back(std::move(band));
  }
  for (int i = 0; i < count; ++i) {
    BandView& v = bands_[i]->view;
    if (i > 0) {
      v.haloIn = bands_[i - 1]->haloOut.data();
      v.haloInRows = &bands_[i - 1]->haloRows;
      v.columnOut = bands_[i]->columnOut.data();
    }
    if (i + 1 < count) {
      v.haloOut = bands_[i]->haloOut.data();
      v.haloOutRows = &bands_[i]->haloRows;
      v.columnIn = bands_[i + 1]->columnOut.data();
    }
  }
  ToBands();
  for (int x = 0; x < nx_; ++x) {
    for (int y = 0; y < ny_; ++y) {
      if (x == 0 || y == 0 || x == nx_ - 1 || y == ny_ - 1) {
        borderMax_ = std::max(borderMax_, field_.At(x, y));
      }
    }
  }
  startMax_ = FieldMax();
  TakeCheckpoint();
}

void FieldRelaxer::Impl::StopHelpers() {
  if (helpers_.empty()) return;
  quit_.store(true, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
}

FieldRelaxer::Impl::~Impl() { StopHelpers(); }

// Every band's cells, ghosts included, and the first columns it hands to its left.
void FieldRelaxer::Impl::ToBands() {
  for (auto& band : bands_) {
    Band& b = *band;
    for (int x = b.x0 - 1; x <= b.x1 + 1; ++x) {
      for (int y = 0; y < ny_; ++y) b.Cell(x, y) = field_.At(x, y);
    }
    for (int y = 0; y < ny_; ++y) b.columnOut[y] = field_.At(b.x0, y);
  }
}

void FieldRelaxer::Impl::FromBands() {
  for (auto& band : bands_) {
    Band& b = *band;
    for (int x = b.x0; x <= b.x1; ++x) {
      for (int y = 0; y < ny_; ++y) field_.At(x, y) = b.Cell(x, y);
    }
  }
}

std::uint32_t FieldRelaxer::Impl::FieldMax() const {
  std::uint32_t m = 0;
  for (std::uint32_t v : field_.Cells()) m = std::max(m, v);
  return m;
}

void FieldRelaxer::Impl::TakeCheckpoint() {
  checkpoint_.resize(bands_.size());
  for (std::size_t i = 0; i < bands_.size(); ++i) checkpoint_[i] = bands_[i]->cells;
  checkpointSweep_ = sweepIndex_;
  checkpointStartMax_ = startMax_;
}

void FieldRelaxer::Impl::HelperLoop(int band) {
  int seen = 0;
  for (;;) {
    // Spin briefly between sweeps (the caller only does its bookkeeping), then sleep.
    auto started = std::chrono::steady_clock::now();
    for (int spins = 0; generation_.load(std::memory_order_acquire) == seen; ++spins) {
      if ((spins & 255) == 255 &&
          std::chrono::steady_clock::now() - started > std::chrono::microseconds(300)) {
        generation_.wait(seen, std::memory_order_acquire);
        started = std::chrono::steady_clock::now();
      } else {
        CpuRelax();
      }
    }
    seen = generation_.load(std::memory_order_acquire);
    if (quit_.load(std::memory_order_acquire)) return;
    Band& b = *bands_[band];
    b.result = bandFn_(b.view);
    finished_.fetch_add(1, std::memory_order_acq_rel);
  }
}

SweepResult FieldRelaxer::Impl::BandSweep() {
  const bool startExact = startMax_ <= bands_[0]->view.exactLimit;
  for (auto& band : bands_) {
    band->view.startExact = startExact;
    band->haloRows.store(0, std::memory_order_relaxed);
  }
  const int helpers = static_cast<int>(helpers_.size());
  if (helpers > 0) {
    finished_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
  }
  bands_[0]->result = bandFn_(bands_[0]->view);
  if (helpers > 0) WaitAtLeast(finished_, helpers);
  SweepResult result;
  for (const auto& band : bands_) {
    result.Sum += band->result.sum;
    result.Max = std::max(result.Max, band->result.max);
    result.Overflow = result.Overflow || band->result.overflow;
  }
  return result;
}

SweepResult FieldRelaxer::Impl::ReplayToOverflow() {
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    std::copy(checkpoint_[i].begin(), checkpoint_[i].end(), bands_[i]->cells.begin());
  }
  FromBands();
  ToBands();  // the columns handed to the left, as they were at the checkpoint
  startMax_ = checkpointStartMax_;
  for (long long i = checkpointSweep_; i < sweepIndex_; ++i) {
    const SweepResult replay = BandSweep();
    startMax_ = std::max(borderMax_, replay.Max);
  }
  FromBands();
  const SweepResult exact = ReferenceSweep(field_, kindsNatural_, q_, mode_);
  ToBands();
  startMax_ = FieldMax();
  return exact;
}

SweepResult FieldRelaxer::Impl::Sweep() {
  if (reference_) return ReferenceSweep(field_, kindsNatural_, q_, mode_);
  if (OverflowPossible() && sweepIndex_ - checkpointSweep_ >= kCheckpointEvery) TakeCheckpoint();
  SweepResult result = BandSweep();
  if (result.Overflow) {
    result = ReplayToOverflow();
  } else {
    startMax_ = std::max(borderMax_, result.Max);
  }
  ++sweepIndex_;
  published_ = false;
  return result;
}

void FieldRelaxer::Impl::Publish() {
  if (reference_ || published_) return;
  FromBands();
  published_ = true;
}

FieldRelaxer::FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, int mode,
                           std::uint32_t q, RelaxOptions options)
    : impl_(std::make_unique<Impl>(field, mask, mode, q, options)) {}
FieldRelaxer::~FieldRelaxer() = default;
SweepResult FieldRelaxer::Sweep() { return impl_->Sweep(); }
void FieldRelaxer::Publish() { impl_->Publish(); }
int FieldRelaxer::Threads() const { return impl_->Threads(); }

}  // namespace wb
