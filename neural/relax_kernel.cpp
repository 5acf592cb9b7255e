#include "neural/relax_kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace wb {
namespace {

// The relaxer keeps a copy of its working field every so many sweeps while a cell could
// still pass the divergence limit; a sweep that does is replayed from there in the plain
// order, so that it stops at the same cell as the reference.
constexpr long long kCheckpointEvery = 64;
// Narrower bands cost more in hand-overs than they gain.
constexpr int kMinBandColumns = 64;
// A band waits for its left neighbour to be this many diagonals ahead, to poll less.
constexpr int kDiagonalBatch = 8;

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

struct DiagonalContext {
  std::uint32_t* cells = nullptr;
  const std::uint8_t* kinds = nullptr;
  const std::ptrdiff_t* start = nullptr;  // cell (x, s - x) of diagonal s: start[s] + x
  int nx = 0, ny = 0;
  std::uint32_t q = 0;
  // Cells at most this large keep the eight-lane 32-bit arithmetic exact:
  // q + 4 * exactLimit < 2^32.
  std::uint32_t exactLimit = 0;
  bool startExact = false;  // every cell at the start of the sweep is at most exactLimit
};

struct BandSync {
  int x0 = 1, x1 = 0;                      // interior columns of the band
  const std::atomic<int>* left = nullptr;  // diagonals finished by the band on the left
  std::atomic<int>* own = nullptr;
};

struct BandResult {
  std::uint64_t sum = 0;
  std::uint32_t max = 0;
  bool overflow = false;
};

using BandFn = BandResult (*)(const DiagonalContext&, const BandSync&);

typedef std::uint32_t VU __attribute__((vector_size(32)));
typedef std::int32_t VI __attribute__((vector_size(32)));
typedef std::uint8_t VK __attribute__((vector_size(8)));

// Sweeps the band's part of every interior diagonal in order. A diagonal runs in eight
// 32-bit lanes when every value it reads is at most exactLimit (then no sum can wrap and
// every result stays below 2^31), otherwise cell by cell in 64 bits.
template <int Mode>
[[gnu::always_inline]] inline BandResult SweepBandT(const DiagonalContext& c,
                                                    const BandSync& sync) {
  BandResult result;
  const int first = 2, last = c.nx + c.ny - 4;
  const std::uint32_t q = c.q;
  std::uint32_t prevDiagonalMax = 0;
  int leftDone = first - 1;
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

  for (int s = first; s <= last; ++s) {
    const int xa = std::max(sync.x0, s - (c.ny - 2));
    const int xb = std::min(sync.x1, s - 1);
    if (xa > xb) {
      prevDiagonalMax = 0;
    } else {
      if (sync.left != nullptr && xa == sync.x0 && leftDone < s - 1) {
        leftDone = WaitAtLeast(*sync.left, std::min(s - 1 + kDiagonalBatch, last));
      }
      const std::uint32_t* prev = c.cells + c.start[s - 1];
      std::uint32_t* cur = c.cells + c.start[s];
      const std::uint32_t* next = c.cells + c.start[s + 1];
      const std::uint8_t* kind = c.kinds + c.start[s];
      const bool fast = c.startExact && prevDiagonalMax <= c.exactLimit &&
                        (xa != sync.x0 || prev[xa - 1] <= c.exactLimit);
      std::uint32_t diagonalMax = 0;
      int x = xa;
      if (fast) {
        VI vmax = {};
        for (; x + 7 <= xb; x += 8) {
          VU w, so, e, n, cc;
          std::memcpy(&w, prev + x - 1, sizeof w);
          std::memcpy(&so, prev + x, sizeof so);
          std::memcpy(&e, next + x + 1, sizeof e);
          std::memcpy(&n, next + x, sizeof n);
          std::memcpy(&cc, cur + x, sizeof cc);
          VK kb;
          std::memcpy(&kb, kind + x, sizeof kb);
          const VI k = __builtin_convertvector(kb, VI);
          const VU total = w + so + e + n + q;
          const VI avg = (VI)(total >> 2);
          const VI d = avg - (VI)cc;
          const VI sg = d >> 31;
          VI value;
          if constexpr (Mode == 0) {
            value = avg + ((d + (sg & 1)) >> 1) + ((d + (sg & 3)) >> 2) + ((d + (sg & 7)) >> 3) +
                    ((d + (sg & 15)) >> 4);
          } else {
            value = avg + ((d + (sg & 1)) >> 1);
          }
          value &= ~(value >> 31);
          VI out;
          if constexpr (Mode == 0) {
            out = value & (k == 1);
          } else {
            const VI a = (VI)w, b = (VI)so, g = (VI)e, h = (VI)n;
            const VI m1 = a > b ? a : b;
            const VI m2 = g > h ? g : h;
            const VI mx = m1 > m2 ? m1 : m2;
            out = (value & (k == 1)) | (mx & (k == 2));
          }
          std::memcpy(cur + x, &out, sizeof out);
          vmax = vmax > out ? vmax : out;
          const VU u = (VU)out;
          sumLo += u & 0xFFFFu;
          sumHi += u >> 16;
          if (++pending == 32768) flushSums();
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
      if (diagonalMax > kFieldDivergenceLimit) result.overflow = true;
      result.max = std::max(result.max, diagonalMax);
      prevDiagonalMax = diagonalMax;
    }
    if (sync.own != nullptr) sync.own->store(s, std::memory_order_release);
  }
  flushSums();
  return result;
}

BandResult SweepBandMode0(const DiagonalContext& c, const BandSync& s) {
  return SweepBandT<0>(c, s);
}
BandResult SweepBandMode1(const DiagonalContext& c, const BandSync& s) {
  return SweepBandT<1>(c, s);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) BandResult SweepBandMode0Avx2(const DiagonalContext& c,
                                                              const BandSync& s) {
  return SweepBandT<0>(c, s);
}
__attribute__((target("avx2"))) BandResult SweepBandMode1Avx2(const DiagonalContext& c,
                                                              const BandSync& s) {
  return SweepBandT<1>(c, s);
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
    BandSync sync;
    std::atomic<int> done{0};
    BandResult result;
  };

  SweepResult DiagonalSweep();
  SweepResult ReplayToOverflow();
  void HelperLoop(int band);
  void ToDiagonals();
  void FromDiagonals();
  std::uint32_t FieldMax() const;
  bool OverflowPossible() const {
    // Within one sweep no cell can exceed 31 B + 15.5 q when every cell starts at most B.
    return 31.0 * startMax_ + 15.5 * q_ > double(kFieldDivergenceLimit);
  }
  void TakeCheckpoint() {
    checkpoint_ = cells_;
    checkpointSweep_ = sweepIndex_;
    checkpointStartMax_ = startMax_;
  }

  Grid<std::uint32_t>& field_;
  int nx_, ny_, mode_;
  std::uint32_t q_;
  bool reference_;
  std::vector<std::uint8_t> kindsNatural_;

  std::vector<std::ptrdiff_t> start_;
  std::vector<std::uint32_t> cells_;
  std::vector<std::uint8_t> kinds_;
  std::uint32_t borderMax_ = 0;
  std::uint32_t startMax_ = 0;  // largest cell at the start of the next sweep
  DiagonalContext context_;
  BandFn bandFn_ = nullptr;
  bool published_ = true;

  std::vector<std::uint32_t> checkpoint_;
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

  const int diagonals = nx_ + ny_ - 1;
  start_.resize(diagonals);
  std::ptrdiff_t base = 0;
  for (int s = 0; s < diagonals; ++s) {
    const int xlo = std::max(0, s - (ny_ - 1)), xhi = std::min(nx_ - 1, s);
    start_[s] = base - xlo;
    base += xhi - xlo + 1;
  }
  cells_.resize(static_cast<std::size_t>(base));
  kinds_.resize(static_cast<std::size_t>(base));
  for (int x = 0; x < nx_; ++x) {
    for (int y = 0; y < ny_; ++y) kinds_[start_[x + y] + x] = kindsNatural_[field_.Index(x, y)];
  }
  ToDiagonals();
  for (int x = 0; x < nx_; ++x) {
    for (int y = 0; y < ny_; ++y) {
      if (x == 0 || y == 0 || x == nx_ - 1 || y == ny_ - 1) {
        borderMax_ = std::max(borderMax_, field_.At(x, y));
      }
    }
  }
  startMax_ = FieldMax();

  context_.cells = cells_.data();
  context_.kinds = kinds_.data();
  context_.start = start_.data();
  context_.nx = nx_;
  context_.ny = ny_;
  context_.q = q_;
  context_.exactLimit = static_cast<std::uint32_t>((0xFFFFFFFFull - q_) / 4);
  bandFn_ = SelectBandFn(mode_);

  int count = std::max(1, options.Threads);
  count = std::min(count, std::max(1, (nx_ - 2) / kMinBandColumns));
  if (ny_ - 2 < kMinBandColumns) count = 1;
  const int interior = nx_ - 2;
  for (int b = 0; b < count; ++b) {
    auto band = std::make_unique<Band>();
    band->sync.x0 = 1 + static_cast<int>(static_cast<long long>(interior) * b / count);
    band->sync.x1 = static_cast<int>(static_cast<long long>(interior) * (b + 1) / count);
    bands_.push_back(std::move(band));
  }
  for (int b = 0; b < count; ++b) {
    bands_[b]->sync.own = &bands_[b]->done;
    bands_[b]->sync.left = b > 0 ? &bands_[b - 1]->done : nullptr;
  }
  TakeCheckpoint();
  for (int b = 1; b < count; ++b) helpers_.emplace_back([this, b] { HelperLoop(b); });
}

FieldRelaxer::Impl::~Impl() {
  if (helpers_.empty()) return;
  quit_.store(true, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void FieldRelaxer::Impl::ToDiagonals() {
  for (int x = 0; x < nx_; ++x) {
    for (int y = 0; y < ny_; ++y) cells_[start_[x + y] + x] = field_.At(x, y);
  }
}

void FieldRelaxer::Impl::FromDiagonals() {
  for (int x = 0; x < nx_; ++x) {
    for (int y = 0; y < ny_; ++y) field_.At(x, y) = cells_[start_[x + y] + x];
  }
}

std::uint32_t FieldRelaxer::Impl::FieldMax() const {
  std::uint32_t m = 0;
  for (std::uint32_t v : cells_) m = std::max(m, v);
  return m;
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
    b.result = bandFn_(context_, b.sync);
    finished_.fetch_add(1, std::memory_order_acq_rel);
  }
}

SweepResult FieldRelaxer::Impl::DiagonalSweep() {
  context_.startExact = startMax_ <= context_.exactLimit;
  for (auto& band : bands_) band->done.store(1, std::memory_order_relaxed);
  const int helpers = static_cast<int>(helpers_.size());
  if (helpers > 0) {
    finished_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
  }
  bands_[0]->result = bandFn_(context_, bands_[0]->sync);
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
  cells_ = checkpoint_;
  startMax_ = checkpointStartMax_;
  for (long long i = checkpointSweep_; i < sweepIndex_; ++i) {
    const SweepResult replay = DiagonalSweep();
    startMax_ = std::max(borderMax_, replay.Max);
  }
  FromDiagonals();
  const SweepResult exact = ReferenceSweep(field_, kindsNatural_, q_, mode_);
  ToDiagonals();
  startMax_ = FieldMax();
  return exact;
}

SweepResult FieldRelaxer::Impl::Sweep() {
  if (reference_) return ReferenceSweep(field_, kindsNatural_, q_, mode_);
  if (OverflowPossible() && sweepIndex_ - checkpointSweep_ >= kCheckpointEvery) TakeCheckpoint();
  SweepResult result = DiagonalSweep();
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
  FromDiagonals();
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
