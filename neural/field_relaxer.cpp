// The field relaxer's bands: the field copied into anti-diagonal bands of columns, one
// band per thread, the sweeps handed over between them, and the checkpoints that let a
// diverging sweep stop at the same cell as the plain one.
#include "neural/field_relaxer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "model/usable_cores.h"
#include "neural/band_sweep.h"

namespace wb {
namespace {

// The relaxer keeps a copy of its working field every so many sweeps while a cell could
// still pass the divergence limit; a sweep that does is replayed from there in the plain
// order, so that it stops at the same cell as the reference.
constexpr long long kCheckpointEvery = 64;
// Narrower bands cost more in hand-overs than they gain.
constexpr int kMinBandColumns = 128;
// Rows per tile when several bands sweep: smaller tiles let the next band start sooner,
// larger ones waste less on short diagonals.
constexpr int kRowsPerTile = 64;
// Chosen automatically, bands are wider: narrower ones gained nothing over one band on
// grids of 256 cells a side, and bands that share a core spin waiting for each other.
constexpr int kColumnsPerAutoBand = 256;
constexpr int kMaxAutoBands = 4;

}  // namespace

class FieldRelaxer::Impl {
 public:
  Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode, std::uint32_t q,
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
    // Whether the next sweep might pass the limit, by a generous estimate (31 B + 15.5 q
    // with B the largest cell at its start). It only decides how often checkpoints are
    // refreshed: a replay from an older one gives the same values, later.
    return 31.0 * startMax_ + 15.5 * q_ > double(kFieldDivergenceLimit);
  }
  void TakeCheckpoint();

  Grid<std::uint32_t>& field_;
  int nx_, ny_;
  RelaxMode mode_;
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

FieldRelaxer::Impl::Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode,
                         std::uint32_t q, RelaxOptions options)
    : field_(field),
      nx_(field.Nx()),
      ny_(field.Ny()),
      mode_(mode),
      q_(q),
      reference_(options.Reference || field.Nx() < 3 || field.Ny() < 3) {
  kindsNatural_ = SweepKinds(mask, mode);
  if (reference_) return;

  int count = options.Threads > 0
                  ? options.Threads
                  : std::min({UsableCores(), (nx_ - 2) / kColumnsPerAutoBand, kMaxAutoBands});
  count = std::max(1, count);
  count = std::min(count, std::max(1, (nx_ - 2) / kMinBandColumns));
  if (ny_ - 2 < 2 * kRowsPerTile) count = 1;
  bandFn_ = SelectBandFn(mode_, options.Lanes);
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
    b.cells.resize(static_cast<std::size_t>(base) + kBandPadding);
    b.kinds.resize(static_cast<std::size_t>(base) + kBandPadding);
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

FieldRelaxer::FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask,
                           RelaxMode mode, std::uint32_t q, RelaxOptions options)
    : impl_(std::make_unique<Impl>(field, mask, mode, q, options)) {}
FieldRelaxer::~FieldRelaxer() = default;
SweepResult FieldRelaxer::Sweep() { return impl_->Sweep(); }
void FieldRelaxer::Publish() { impl_->Publish(); }
int FieldRelaxer::Threads() const { return impl_->Threads(); }

}  // namespace wb
