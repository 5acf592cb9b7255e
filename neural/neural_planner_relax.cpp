// RelaxLayer: the field of layer 1 relaxed sweep after sweep, with its live view, progress,
// clip frames and stop rules.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <thread>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"
#include "platform/text/format.h"

namespace wb {
namespace {

double Mean(const std::deque<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / double(values.size());
}

// x^(1/4) as two correctly rounded square roots: the same bits on every machine.
double FourthRoot(double x) { return std::sqrt(std::sqrt(x)); }

// A sweep of a small layer takes tens of microseconds, and serving the window as long or
// longer: between sweeps the window is served, and an unchanged progress reported, once
// about this many cells (a few milliseconds of sweeping) have been swept since the last
// time.
constexpr long long kCellsBetweenPumps = 1 << 23;

// A replay rebuilds the field of a sweep from the last copy of the field handed to it: one
// after about this many cells swept (a tenth of a second of sweeping on the largest layers)
// keeps the rebuild short at a copy's cost. While the replay has not reached the solve's
// start or its last copy, a stop may come at any sweep since: copies then come four times as
// often, and the rebuild sweeps at most a quarter as long. A planner that far ahead waits for
// the replay most of the time anyway; one the replay keeps up with has been passed long
// before its next copy is due, and pays no more than before.
constexpr long long kCellsBetweenCopies = 1LL << 27;
constexpr long long kCellsBetweenCopiesBehind = kCellsBetweenCopies / 4;

// The solve as it starts, for a replay.
FieldSolve SolveOf(RelaxMode mode, std::uint32_t q, int threads, const Grid<std::uint32_t>& field,
                   const Grid<std::int32_t>& mask) {
  FieldSolve solve;
  solve.Mode = mode;
  solve.Q = q;
  solve.Threads = threads;
  solve.Mask = mask;
  const auto cells = field.Cells();
  if (std::any_of(cells.begin(), cells.end(), [](std::uint32_t v) { return v != 0; })) {
    solve.Start = field;
  }
  return solve;
}

}  // namespace

struct NeuralPlanner::RelaxRun {
  RelaxRun(FieldRelaxer& relaxer, RelaxStats& stats) : relaxer(relaxer), stats(stats) {}

  FieldRelaxer& relaxer;
  RelaxStats& stats;
  SweepResult sweep;  // the last one
  std::uint32_t max = 0, prevMax = 0;
  std::uint64_t sum = 0, prevSum = 0;
  long long sweepCap = 0;

  // Live view.
  std::optional<std::chrono::steady_clock::time_point> lastRedraw;
  bool axesFitted = false;

  // Window service between sweeps: cells swept per sweep and since the last pump and the
  // last progress report, and that report.
  long long sweepCells = 0, sincePump = 0, sinceProgress = 0;
  long long lastProgress = -1;

  // Progress: a moving mean of how far the change of the maximum has fallen.
  bool firstSweep = true;
  bool progressShown = false;
  std::size_t queueLimit = 0;
  std::deque<double> queue;
  double q0 = 0;   // fourth root of the first sweep's maximum
  double m2 = 0;   // the first sweep's maximum, squared
  double dm2 = 0;  // the last change of the maximum, squared

  // Clip frames: every third qualifying sweep, with thresholds 1, 3, 6, 10 ...
  long long threshold = 0, thresholdStep = 1, qualifying = 0;
};

void NeuralPlanner::RelaxLayer(RelaxMode mode) {
  const NeuralDerived& d = derived_;
  RelaxStats& stats = relax_[static_cast<int>(mode)];
  stats = RelaxStats{};
  stats.Mode = mode;

  OpenClip(mode == RelaxMode::Analysis ? neural_text::kClipRelax : neural_text::kClipRefine);
  RelaxOptions options;
  options.Threads = input_.SolverThreads;
  options.Reference = input_.ReferenceSolver;
  FieldRelaxer relaxer(layer1Field_, layer1Mask_, mode, static_cast<std::uint32_t>(d.Q), options);
  stats.Threads = relaxer.Threads();

  RelaxRun run(relaxer, stats);
  run.queueLimit =
      static_cast<std::size_t>(RoundHalfEven(std::sqrt(double(d.Nx1) * double(d.Ny1)) / 2));
  run.sweepCap = std::max<long long>(10000, 4LL * d.n * static_cast<long long>(d.n));
  run.sweepCells = std::max(1LL, static_cast<long long>(d.Nx1) * d.Ny1);
  SolveLog* const log = observer_.Solves();
  if (log != nullptr) {
    log->Started(SolveOf(mode, static_cast<std::uint32_t>(d.Q), input_.SolverThreads, layer1Field_,
                         layer1Mask_));
  }
  const auto started = std::chrono::steady_clock::now();
  long long sinceCopy = 0;
  bool abandoned = false;
  for (;;) {
    run.prevMax = run.max;
    run.prevSum = run.sum;
    run.sweep = relaxer.Sweep();
    ++stats.Sweeps;
    run.max = run.sweep.Max;
    run.sum = run.sweep.Sum;
    if (observer_.Abandoned()) {
      stats.Stopped = true;
      abandoned = true;
      break;
    }
    if (log != nullptr && !run.sweep.Overflow) {
      sinceCopy += run.sweepCells;
      if (sinceCopy >= kCellsBetweenCopies ||
          (sinceCopy >= kCellsBetweenCopiesBehind && log->Behind())) {
        relaxer.Publish();
        log->Copied(stats.Sweeps, layer1Field_);
        sinceCopy = 0;
      }
    }
    if (!ShowRelaxLive(run)) break;
    ReportRelaxProgress(run);
    if (!TakeRelaxFrame(run)) break;
    if (RelaxFinished(run)) break;
  }

  stats.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Nobody shows an abandoned solve's field: the replay that stopped it rebuilds its own.
  if (!abandoned) relaxer.Publish();
  if (log != nullptr) log->Ended(run.progressShown);
  if (run.progressShown) observer_.Progress(0, 100);
  observer_.ProgressEnabled(false);
  CloseClip();
  stats.Max = run.max;
  stats.Sum = run.sum;
}

void NeuralPlanner::FitAxesOnce(RelaxRun& run) {
  if (run.axesFitted) return;
  observer_.FitNetworkAxes();
  run.axesFitted = true;
}

// The field as it stands, at most about once a second.
bool NeuralPlanner::ShowRelaxLive(RelaxRun& run) {
  if (!input_.Switches.ShowNetworkRun) return true;
  if (run.lastRedraw && !(observer_.Now() - *run.lastRedraw > std::chrono::seconds(1))) {
    return true;
  }
  run.relaxer.Publish();
  ShowLayer1Grid(Layer1View::Field);
  FitAxesOnce(run);
  if (!SolvePump(run.stats.Sweeps)) {
    run.stats.Stopped = true;
    return false;
  }
  run.lastRedraw = observer_.Now();
  return true;
}

// How far the change of the maximum has fallen since the first sweep, in percent.
void NeuralPlanner::ReportRelaxProgress(RelaxRun& run) {
  if (run.firstSweep) {
    run.firstSweep = false;
    run.q0 = FourthRoot(double(run.max));
    run.m2 = double(run.max) * double(run.max);
    run.dm2 = run.m2;
    if (run.q0 > 0) {
      observer_.ProgressEnabled(true);
      observer_.Progress(0, 100);
      run.progressShown = true;
    }
    return;
  }
  const std::uint32_t change =
      run.max > run.prevMax ? run.max - run.prevMax : run.prevMax - run.max;
  run.dm2 = double(change) * double(change);
  const double dq = FourthRoot(double(change));
  if (run.q0 > 0) {
    run.queue.push_back((run.q0 - dq) * 100 / run.q0);
    while (run.queue.size() > run.queueLimit) run.queue.pop_front();
    if (!run.queue.empty()) {
      const auto position = static_cast<long long>(RoundHalfEven(Mean(run.queue)));
      run.sinceProgress += run.sweepCells;
      if (position != run.lastProgress || run.sinceProgress >= kCellsBetweenPumps) {
        observer_.Progress(position, 100);
        run.lastProgress = position;
        run.sinceProgress = 0;
      }
    }
  }
}

// A frame on every third sweep whose settling figure e is 0 or passes the threshold; the
// threshold then widens by one more step each time.
bool NeuralPlanner::TakeRelaxFrame(RelaxRun& run) {
  if (!clipOpen_ || !(run.m2 > 0)) return true;
  const auto e = static_cast<long long>(RoundHalfEven((run.m2 - run.dm2) * 100000 / run.m2));
  if ((e == 0 || e > run.threshold) && ++run.qualifying % 3 == 0) {
    run.relaxer.Publish();
    ShowLayer1Grid(Layer1View::Field);
    FitAxesOnce(run);
    SolvePump(run.stats.Sweeps);
    ClipFrame();
    if (!SolvePump(run.stats.Sweeps)) {
      run.stats.Stopped = true;
      return false;
    }
  }
  if (e > run.threshold) {
    run.threshold += run.thresholdStep;
    ++run.thresholdStep;
  }
  return true;
}

bool NeuralPlanner::RelaxPump(RelaxRun& run) {
  // The first sweep's pump is served at once.
  if (run.sincePump > 0 && run.sincePump < kCellsBetweenPumps) {
    run.sincePump += run.sweepCells;
    return true;
  }
  run.sincePump = run.sweepCells;
  return SolvePump(run.stats.Sweeps);
}

// In their order: a stop, divergence, progress at 100 % with a falling sum, a sweep that
// changed neither sum nor maximum, and the sweep cap.
bool NeuralPlanner::RelaxFinished(RelaxRun& run) {
  RelaxStats& stats = run.stats;
  if (!RelaxPump(run)) {
    stats.Stopped = true;
    return true;
  }
  if (run.sweep.Overflow) {
    stats.Overflow = true;
    return true;
  }
  if (!run.queue.empty() && Mean(run.queue) == 100.0 && run.sum < run.prevSum) return true;
  if (run.sum == run.prevSum && run.max == run.prevMax) return true;
  if (stats.Sweeps >= run.sweepCap) {
    stats.Capped = true;
    observer_.Log(text::Format(neural_text::kSweepCapLog, stats.Sweeps));
    return true;
  }
  return false;
}

}  // namespace wb
