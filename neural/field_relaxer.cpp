// The field relaxer's bands: the field copied into anti-diagonal bands of columns, one
// band per thread, the sweeps handed over between them, and the checkpoints that let a
// diverging sweep stop at the same cell as the plain one.
#include "neural/field_relaxer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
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
// Pipelined bands: below this many interior cells a sweep is too short to share; above
// the other bound their buffers cost too much memory, while the per-sweep hand-over of
// bands is cheap beside such long sweeps. Bands narrower than this waste too many lanes
// on short diagonals.
constexpr long long kMinPipelineCells = 16384;
constexpr long long kMaxPipelineCells = 1 << 22;
constexpr int kMinPipelinedBandColumns = 48;
constexpr int kMaxAutoPipelineThreads = 4;
// Buffers per band: the sweep last returned stays readable (Publish), so does the one
// before it (the replay of a diverging sweep), and the first band may run ahead of the
// last by the rest.
constexpr int kPipelineBuffers = 4;
// Turns of the automatic choice: a short probe of the way not taken, then a long run of
// the faster one. A probe costs at most its share of the time however slow the way is.
constexpr std::chrono::milliseconds kProbeTurn{2};
constexpr std::chrono::milliseconds kLongestProbe{8};
constexpr std::chrono::milliseconds kRunTurn{60};
constexpr std::chrono::milliseconds kLongestRunTurn{960};
constexpr long long kWarmUpSweeps = 4;
constexpr long long kMinTurnSweeps = 4;
// What the relaxers have learnt so far: how long one band runs before the pipelined bands
// are probed again, longer while they keep losing on a busy machine.
std::atomic<long long> gOneBandTurnMs{kRunTurn.count()};

// Where each anti-diagonal of a band `w` columns wide starts in its cells; returns the cells.
std::ptrdiff_t LayOutDiagonals(int w, int ny, std::vector<std::ptrdiff_t>& start) {
  const int diagonals = w + ny - 1;
  start.resize(diagonals);
  std::ptrdiff_t base = 0;
  for (int s = 0; s < diagonals; ++s) {
    const int xlo = std::max(0, s - (ny - 1)), xhi = std::min(w - 1, s);
    start[s] = base - xlo;
    base += xhi - xlo + 1;
  }
  return base;
}

}  // namespace

class FieldRelaxer::Impl {
 public:
  Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode, std::uint32_t q,
       RelaxOptions options);
  Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode, std::uint32_t q,
       OneBandLayout& layout);
  ~Impl();

  SweepResult Sweep();
  SweepResult BandedSweep();
  void EndTurn();
  void Publish();
  // Chosen automatically, the threads the pipelined bands use whenever they run.
  int Threads() const {
    return reference_ ? 1 : adaptive_ ? pipelineBands_ : static_cast<int>(bands_.size());
  }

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

  // Pipelined bands: band i's sweep j is written into its slot j % B and reads its slot
  // (j - 1) % B; the calling thread runs band 0 (ahead of the others when it may), helper
  // i band i.
  struct alignas(64) Slot {
    std::vector<std::uint32_t> cells;  // in the band's layout
    std::vector<std::uint32_t> haloOut, columnOut;
    SweepProgress progress;
    BandResult result;
  };
  struct PipeBand {
    std::vector<std::unique_ptr<Slot>> slots;
    alignas(64) std::atomic<long long> finished{-1};  // its last finished sweep
    long long next = 0;                               // its next sweep
    std::uint32_t lastMax = 0;                        // of its last sweep
  };
  void StartPipeline();
  bool RunPipelinedSweep(int band);  // false when cancelled
  SweepResult PipelinedSweep();
  void PipelineHelper(int band);
  void CopyToField(long long sweep);

  void BuildBands(int count, OneBandLayout* layout = nullptr);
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
  const Grid<std::int32_t>& mask_;
  std::vector<std::uint8_t> kindsNatural_;  // with a layout made ahead, only when needed
  OneBandLayout* layout_ = nullptr;         // borrowed by band 0
  std::uint32_t borderMax_ = 0;
  std::uint32_t startMax_ = 0;  // largest cell at the start of the next sweep
  BandFn bandFn_ = nullptr;
  bool published_ = true;

  std::vector<std::vector<std::uint32_t>> checkpoint_;
  long long checkpointSweep_ = -1;
  std::uint32_t checkpointStartMax_ = 0;
  // The field grid holds the checkpoint: it changes only when the relaxer writes it.
  bool checkpointInField_ = false;
  long long sweepIndex_ = 0;

  std::vector<std::unique_ptr<Band>> bands_;
  std::vector<std::thread> helpers_;
  std::atomic<int> generation_{0};
  std::atomic<int> finished_{0};
  std::atomic<bool> quit_{false};

  bool pipelined_ = false;
  int pipelineBands_ = 0;
  std::vector<std::unique_ptr<PipeBand>> pipe_;
  // Chosen automatically, pipelined bands run only while they are faster than one band on
  // the calling thread: on a busy machine the helpers may wait for each other more than
  // they work. The two ways take turns, each measured by sweeps per second spent in Sweep.
  bool adaptive_ = false;
  struct Turn {
    bool probe = true;
    std::chrono::steady_clock::time_point start;  // of its first sweep
    double busy = 0;                              // seconds in Sweep after the warm-up
    double wall = 0;                              // seconds from its first sweep to its end
    long long sweeps = 0;
  };
  std::chrono::milliseconds runTurn_ = kRunTurn;
  Turn turn_;
  double rate_[2] = {-1, -1};  // one band, pipelined
  int sweepsPerTurn_ = 0;
  long long nextSweep_ = 0;
  alignas(64) std::atomic<long long> returned_{-1};  // the last sweep that Sweep returned
  std::atomic<bool> cancel_{false};
};

FieldRelaxer::Impl::Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode,
                         std::uint32_t q, RelaxOptions options)
    : field_(field),
      nx_(field.Nx()),
      ny_(field.Ny()),
      mode_(mode),
      q_(q),
      reference_(options.Reference || field.Nx() < 3 || field.Ny() < 3),
      mask_(mask) {
  kindsNatural_ = SweepKinds(mask, mode);
  if (reference_) return;

  int count = options.Threads > 0
                  ? options.Threads
                  : std::min({UsableCores(), (nx_ - 2) / kColumnsPerAutoBand, kMaxAutoBands});
  count = std::max(1, count);
  count = std::min(count, std::max(1, (nx_ - 2) / kMinBandColumns));
  if (ny_ - 2 < 2 * kRowsPerTile) count = 1;
  bandFn_ = SelectBandFn(mode_, options.Lanes);

  const long long cells = static_cast<long long>(nx_ - 2) * (ny_ - 2);
  if (options.Split == RelaxSplit::Sweeps ||
      (options.Split == RelaxSplit::Auto && cells >= kMinPipelineCells &&
       cells <= kMaxPipelineCells)) {
    const int wanted =
        options.Threads > 0 ? options.Threads : std::min(UsableCores(), kMaxAutoPipelineThreads);
    const int pipelined = std::min(wanted, std::max(1, (nx_ - 2) / kMinPipelinedBandColumns));
    if (pipelined > 1) {
      pipelined_ = true;
      pipelineBands_ = pipelined;
      adaptive_ = options.Split == RelaxSplit::Auto;
      sweepsPerTurn_ = options.SweepsPerTurn;
      if (adaptive_ && sweepsPerTurn_ == 0) {
        runTurn_ = std::chrono::milliseconds(gOneBandTurnMs.load(std::memory_order_relaxed));
        if (runTurn_ > kRunTurn) {
          // The pipelined bands lost lately: one band first, for as long.
          pipelined_ = false;
          turn_.probe = false;
          BuildBands(1);
          return;
        }
      }
      BuildBands(pipelined);
      try {
        StartPipeline();
        return;
      } catch (const std::exception&) {  // no threads or no memory for the buffers
        StopHelpers();
        pipelined_ = false;
        adaptive_ = false;
        pipe_.clear();
      }
    }
    count = 1;
  }

  BuildBands(count);
  try {
    for (int i = 1; i < count; ++i) helpers_.emplace_back([this, i] { HelperLoop(i); });
  } catch (const std::system_error&) {
    // No threads to be had: one band on the calling thread.
    StopHelpers();
    BuildBands(1);
  }
}

FieldRelaxer::Impl::Impl(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode,
                         std::uint32_t q, OneBandLayout& layout)
    : field_(field),
      nx_(field.Nx()),
      ny_(field.Ny()),
      mode_(mode),
      q_(q),
      reference_(field.Nx() < 3 || field.Ny() < 3 || layout.Nx != field.Nx() ||
                 layout.Ny != field.Ny()),
      mask_(mask) {
  if (reference_) {
    kindsNatural_ = SweepKinds(mask, mode);
    return;
  }
  bandFn_ = SelectBandFn(mode_, 0);
  BuildBands(1, &layout);
}

std::shared_ptr<OneBandLayout> MakeOneBandLayout(const Grid<std::int32_t>& mask, RelaxMode mode) {
  auto layout = std::make_shared<OneBandLayout>();
  const int nx = mask.Nx(), ny = mask.Ny();
  if (nx < 3 || ny < 3) return layout;
  layout->Nx = nx;
  layout->Ny = ny;
  const std::ptrdiff_t cells = LayOutDiagonals(nx, ny, layout->Start);
  layout->Cells.assign(static_cast<std::size_t>(cells) + kBandPadding, 0);
  layout->Kinds.assign(static_cast<std::size_t>(cells) + kBandPadding, 0);
  const std::vector<std::uint8_t> kinds = SweepKinds(mask, mode);
  for (int x = 0; x < nx; ++x) {
    for (int y = 0; y < ny; ++y) layout->Kinds[layout->Start[x + y] + x] = kinds[mask.Index(x, y)];
  }
  return layout;
}

void FieldRelaxer::Impl::BuildBands(int count, OneBandLayout* layout) {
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
    if (layout != nullptr) {
      // One band over the whole grid: the layout made ahead is that band's.
      b.start.swap(layout->Start);
      b.kinds.swap(layout->Kinds);
      b.cells.swap(layout->Cells);
      layout_ = layout;
    } else {
      const std::ptrdiff_t base = LayOutDiagonals(w, ny_, b.start);
      // Room for the last diagonals' eight-lane loads past their ends.
      b.cells.resize(static_cast<std::size_t>(base) + kBandPadding);
      b.kinds.resize(static_cast<std::size_t>(base) + kBandPadding);
      for (int x = b.x0 - 1; x <= b.x1 + 1; ++x) {
        for (int y = 0; y < ny_; ++y) {
          b.kinds[b.start[x - b.x0 + 1 + y] + (x - b.x0 + 1)] = kindsNatural_[field_.Index(x, y)];
        }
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
  // The border alone: a whole pass over a large field is a good part of a quick start.
  for (int x = 0; x < nx_; ++x) {
    const int step = x == 0 || x == nx_ - 1 ? 1 : std::max(1, ny_ - 1);
    for (int y = 0; y < ny_; y += step) borderMax_ = std::max(borderMax_, field_.At(x, y));
  }
  startMax_ = FieldMax();
  if (layout != nullptr) {
    // A copy of a whole field would cost as much as the layout saved: the field grid is the
    // checkpoint until the relaxer writes it.
    checkpointInField_ = true;
    checkpointSweep_ = sweepIndex_;
    checkpointStartMax_ = startMax_;
  } else {
    TakeCheckpoint();
  }
}

void FieldRelaxer::Impl::StopHelpers() {
  if (helpers_.empty()) return;
  quit_.store(true, std::memory_order_release);
  cancel_.store(true, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  returned_.store(std::numeric_limits<long long>::max(), std::memory_order_release);
  returned_.notify_all();
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
  quit_.store(false, std::memory_order_relaxed);
  cancel_.store(false, std::memory_order_relaxed);
}

FieldRelaxer::Impl::~Impl() {
  StopHelpers();
  if (layout_ != nullptr && !bands_.empty()) {
    Band& b = *bands_[0];
    b.start.swap(layout_->Start);
    b.kinds.swap(layout_->Kinds);
    b.cells.swap(layout_->Cells);
  }
}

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
  checkpointInField_ = false;
  checkpointSweep_ = sweepIndex_;
  checkpointStartMax_ = startMax_;
}

// Spins while busy(value) holds for the counter's value; after 300 us of spinning, sleeps
// on the counter until it changes. Returns the value that ended the wait.
template <class T, class Busy>
T SpinThenWait(const std::atomic<T>& counter, Busy busy) {
  auto started = std::chrono::steady_clock::now();
  for (int spins = 0;; ++spins) {
    const T value = counter.load(std::memory_order_acquire);
    if (!busy(value)) return value;
    if ((spins & 255) == 255 &&
        std::chrono::steady_clock::now() - started > std::chrono::microseconds(300)) {
      counter.wait(value, std::memory_order_acquire);
      started = std::chrono::steady_clock::now();
    } else {
      CpuRelax();
    }
  }
}

void FieldRelaxer::Impl::HelperLoop(int band) {
  int seen = 0;
  for (;;) {
    // Spin briefly between sweeps (the caller only does its bookkeeping), then sleep.
    seen = SpinThenWait(generation_, [seen](int generation) { return generation == seen; });
    if (quit_.load(std::memory_order_acquire)) return;
    Band& b = *bands_[band];
    b.result = bandFn_(b.view);
    finished_.fetch_add(1, std::memory_order_acq_rel);
  }
}

SweepResult FieldRelaxer::Impl::BandSweep() {
  for (auto& band : bands_) {
    band->view.startMax = startMax_;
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
  if (kindsNatural_.empty()) kindsNatural_ = SweepKinds(mask_, mode_);
  if (!checkpointInField_) {
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      std::copy(checkpoint_[i].begin(), checkpoint_[i].end(), bands_[i]->cells.begin());
    }
    FromBands();
  }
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
  if (checkpointInField_) {
    // The field now holds the start of the next sweep.
    checkpointSweep_ = sweepIndex_ + 1;
    checkpointStartMax_ = startMax_;
  }
  return exact;
}

// Every slot holds the band's part of the field (the border never changes); sweep 0 reads
// the last slot.
void FieldRelaxer::Impl::StartPipeline() {
  pipe_.clear();
  for (const auto& band : bands_) {
    auto p = std::make_unique<PipeBand>();
    for (int i = 0; i < kPipelineBuffers; ++i) {
      auto slot = std::make_unique<Slot>();
      slot->cells = band->cells;
      slot->haloOut.assign(ny_, 0);
      slot->columnOut.assign(ny_, 0);
      p->slots.push_back(std::move(slot));
    }
    pipe_.push_back(std::move(p));
  }
  nextSweep_ = 0;
  returned_.store(-1, std::memory_order_relaxed);
  startMax_ = FieldMax();
  for (int i = 1; i < static_cast<int>(bands_.size()); ++i) {
    helpers_.emplace_back([this, i] { PipelineHelper(i); });
  }
}

bool FieldRelaxer::Impl::RunPipelinedSweep(int band) {
  constexpr long long kB = kPipelineBuffers;
  PipeBand& p = *pipe_[band];
  const long long sweep = p.next;
  Slot& out = *p.slots[sweep % kB];
  Slot& in = *p.slots[(sweep + kB - 1) % kB];
  BandView view = bands_[band]->view;
  view.rowBlock = ny_;  // whole diagonals: the bands no longer wait for each other per sweep
  view.cells = out.cells.data();
  view.source = in.cells.data();
  view.sweep = sweep;
  view.progress = &out.progress;
  view.cancel = &cancel_;
  view.haloIn = view.haloOut = view.columnOut = nullptr;
  view.columnIn = nullptr;
  view.haloInRows = nullptr;
  view.haloOutRows = nullptr;
  if (band > 0) {
    Slot& left = *pipe_[band - 1]->slots[sweep % kB];
    view.haloIn = left.haloOut.data();
    view.westProgress = &left.progress;
    view.westWidth = bands_[band - 1]->view.w;
    view.columnOut = out.columnOut.data();
  }
  if (band + 1 < static_cast<int>(pipe_.size())) {
    view.haloOut = out.haloOut.data();
    if (sweep > 0) {
      Slot& right = *pipe_[band + 1]->slots[(sweep + kB - 1) % kB];
      view.eastIn = right.columnOut.data();
      view.eastProgress = &right.progress;
    }
  }
  // The ghosts are checked as they come in; the rest is the band's previous sweep.
  view.startMax = std::max(borderMax_, sweep > 0 ? p.lastMax : startMax_);
  const BandResult result = bandFn_(view);
  if (result.cancelled) return false;
  out.result = result;
  p.lastMax = result.max;
  ++p.next;
  p.finished.store(sweep, std::memory_order_release);
  return true;
}

void FieldRelaxer::Impl::PipelineHelper(int band) {
  PipeBand& p = *pipe_[band];
  for (;;) {
    // The slot of sweep next holds sweep next - B, which stays readable until the sweep
    // after that one has been returned.
    const long long allowed = p.next - kPipelineBuffers + 1;
    SpinThenWait(returned_, [&](long long returned) {
      return !quit_.load(std::memory_order_acquire) && returned < allowed;
    });
    if (quit_.load(std::memory_order_acquire)) return;
    if (!RunPipelinedSweep(band)) return;
  }
}

SweepResult FieldRelaxer::Impl::PipelinedSweep() {
  constexpr long long kB = kPipelineBuffers;
  const long long sweep = nextSweep_++;
  PipeBand& first = *pipe_[0];
  auto othersDone = [&] {
    for (std::size_t i = 1; i < pipe_.size(); ++i) {
      if (pipe_[i]->finished.load(std::memory_order_acquire) < sweep) return false;
    }
    return true;
  };
  // The first band runs ahead while the others finish, as far as its slots allow.
  for (int spins = 0;;) {
    if (first.next <= sweep) {
      RunPipelinedSweep(0);
    } else if (othersDone()) {
      break;
    } else if (first.next <= sweep - 1 + kB - 1) {
      RunPipelinedSweep(0);
    } else if (++spins < 512) {
      CpuRelax();
    } else {
      std::this_thread::yield();
    }
  }
  SweepResult result;
  for (const auto& p : pipe_) {
    const BandResult& band = p->slots[sweep % kB]->result;
    result.Sum += band.sum;
    result.Max = std::max(result.Max, band.max);
    result.Overflow = result.Overflow || band.overflow;
  }
  published_ = false;
  if (result.Overflow) {
    // The sweep before is intact in its slots: the plain sweep from there stops at the
    // diverging cell. Then the pipeline starts afresh from that field.
    StopHelpers();
    CopyToField(sweep - 1);
    result = ReferenceSweep(field_, kindsNatural_, q_, mode_);
    ToBands();
    StartPipeline();
    published_ = true;
    return result;
  }
  returned_.store(sweep, std::memory_order_release);
  returned_.notify_all();
  return result;
}

// The field as the sweep left it (sweep -1: as the pipeline started).
void FieldRelaxer::Impl::CopyToField(long long sweep) {
  const long long slot = (sweep + kPipelineBuffers) % kPipelineBuffers;
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const Band& b = *bands_[i];
    const std::vector<std::uint32_t>& cells = pipe_[i]->slots[slot]->cells;
    for (int x = b.x0; x <= b.x1; ++x) {
      for (int y = 0; y < ny_; ++y) {
        field_.At(x, y) = cells[b.start[x - b.x0 + 1 + y] + (x - b.x0 + 1)];
      }
    }
  }
}

SweepResult FieldRelaxer::Impl::Sweep() {
  if (reference_) return ReferenceSweep(field_, kindsNatural_, q_, mode_);
  if (!adaptive_) return pipelined_ ? PipelinedSweep() : BandedSweep();
  const auto started = std::chrono::steady_clock::now();
  if (turn_.sweeps == 0) turn_.start = started;
  const SweepResult result = pipelined_ ? PipelinedSweep() : BandedSweep();
  const auto now = std::chrono::steady_clock::now();
  // The first sweeps of a turn start the helpers and warm the caches.
  if (++turn_.sweeps > kWarmUpSweeps) {
    turn_.busy += std::chrono::duration<double>(now - started).count();
  }
  const auto length = now - turn_.start;
  // A probe waits for its helpers to come up unless it takes far too long.
  const bool measured = turn_.sweeps >= kWarmUpSweeps + kMinTurnSweeps;
  const bool probed = measured || length >= kLongestProbe;
  // Pipelined bands that have fallen behind one band stop at once, probe or run: on a busy
  // machine a helper that loses its core holds up all the others for a time slice, and a
  // run of them lost far more than it could gain.
  const bool behind = pipelined_ && measured && rate_[0] > 0 &&
                      double(turn_.sweeps - kWarmUpSweeps) < rate_[0] * turn_.busy;
  const bool over =
      turn_.probe ? length >= kProbeTurn && probed : length >= (pipelined_ ? kRunTurn : runTurn_);
  if (sweepsPerTurn_ > 0 ? turn_.sweeps >= sweepsPerTurn_ : behind || over) {
    turn_.wall = std::chrono::duration<double>(now - turn_.start).count();
    EndTurn();
  }
  return result;
}

// Takes the other way for a short probe after a long run, or after a probe the faster of
// the two for a long run.
void FieldRelaxer::Impl::EndTurn() {
  const int way = pipelined_ ? 1 : 0;
  // A turn too slow to get past its warm-up is measured as a whole.
  rate_[way] = turn_.sweeps >= kWarmUpSweeps + kMinTurnSweeps
                   ? double(turn_.sweeps - kWarmUpSweeps) / std::max(turn_.busy, 1e-9)
                   : double(turn_.sweeps) / std::max(turn_.wall, 1e-9);
  // Short probes of the pipelined bands flatter them (their helpers are preempted later on
  // a busy machine), so they stay on only while their runs keep up with one band; each time
  // they lose, one band runs twice as long before the next probe.
  bool pipelined = !pipelined_;
  bool probe = true;
  if (rate_[1 - way] < 0) {
    // The other way is still to be measured.
  } else if (turn_.probe || pipelined_) {
    pipelined = rate_[1] > rate_[0] || (!turn_.probe && rate_[1] == rate_[0]);
    probe = false;
    if (pipelined_) {
      runTurn_ = pipelined ? kRunTurn : std::min(2 * runTurn_, kLongestRunTurn);
      if (sweepsPerTurn_ == 0) gOneBandTurnMs.store(runTurn_.count(), std::memory_order_relaxed);
    }
  }
  if (pipelined != pipelined_) {
    Publish();
    if (pipelined) {
      try {
        BuildBands(pipelineBands_);
        StartPipeline();
        pipelined_ = true;
      } catch (const std::exception&) {
        StopHelpers();
        pipe_.clear();
        BuildBands(1);
        adaptive_ = false;
      }
    } else {
      StopHelpers();
      pipe_.clear();
      pipelined_ = false;
      BuildBands(1);
    }
  }
  turn_ = Turn{};
  turn_.probe = probe;
}

SweepResult FieldRelaxer::Impl::BandedSweep() {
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
  if (pipelined_) {
    if (nextSweep_ > 0) CopyToField(nextSweep_ - 1);
    published_ = true;
    return;
  }
  FromBands();
  if (checkpointInField_) {
    checkpointSweep_ = sweepIndex_;
    checkpointStartMax_ = startMax_;
  }
  published_ = true;
}

FieldRelaxer::FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask,
                           RelaxMode mode, std::uint32_t q, RelaxOptions options)
    : impl_(std::make_unique<Impl>(field, mask, mode, q, options)) {}
FieldRelaxer::FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask,
                           RelaxMode mode, std::uint32_t q, OneBandLayout& layout)
    : impl_(std::make_unique<Impl>(field, mask, mode, q, layout)) {}
FieldRelaxer::~FieldRelaxer() = default;
SweepResult FieldRelaxer::Sweep() { return impl_->Sweep(); }
void FieldRelaxer::Publish() { impl_->Publish(); }
int FieldRelaxer::Threads() const { return impl_->Threads(); }

}  // namespace wb
