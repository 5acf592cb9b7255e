// The field of layer 1: relaxation with progress, live view, clip and stop rules, and the
// colour-grid display of both layers.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <thread>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"
#include "neural/relax_kernel.h"
#include "platform/text/format.h"

namespace wb {
namespace {

// Callers check that the queue is not empty before they call it, so the division never meets a
// size of 0.
double Mean(const std::deque<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / double(values.size());
}

// x^(1/4) as two correctly rounded square roots: the same bits on every machine.
double FourthRoot(double x) { return std::sqrt(std::sqrt(x)); }

}  // namespace

// Sweeps until a stop rule holds: a false Pump (Stopped), an overflowing sweep, a full progress
// window with a falling sum, a sweep that changes neither sum nor max, or the sweep cap (Capped).
// Mode 0 fills the first stats slot and any other mode fills the second.
void NeuralPlanner::RelaxLayer(int mode) {
  const NeuralDerived& d = derived_;
  RelaxStats& stats = relax_[mode == 0 ? 0 : 1];
  stats = RelaxStats{};
  stats.Mode = mode;

  // The progress window is half the geometric mean of the layer-1 sides: 64 × 64 gives 32 entries.
  // A 1 × 1 grid rounds 0.5 to 0, so each entry is popped at once and neither the progress nor the
  // window stop rule ever fires.
  const auto queueLimit =
      static_cast<std::size_t>(RoundHalfEven(std::sqrt(double(d.Nx1) * double(d.Ny1)) / 2));
  std::deque<double> queue;
  bool firstSweep = true, axesFitted = false, progressShown = false;
  std::uint32_t max = 0;
  std::uint64_t sum = 0;
  double q0 = 0, m2 = 0, dm2 = 0;
  long long threshold = 0, thresholdStep = 1, qualifying = 0;
  std::optional<std::chrono::steady_clock::time_point> lastRedraw;
  // The cap is at least 10000 sweeps; n = 100 raises it to 40000.
  const long long sweepCap = std::max<long long>(10000, 4LL * d.n * static_cast<long long>(d.n));

  OpenClip(mode == 0 ? neural_text::kClipRelax : neural_text::kClipRefine);
  RelaxOptions options;
  // Beyond a few bands the hand-overs eat what another core brings.
  options.Threads = input_.SolverThreads > 0
                        ? input_.SolverThreads
                        : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  options.Reference = input_.ReferenceSolver;
  // The relaxer sweeps its own copy, so every read of layer1Field_ below is preceded by Publish.
  FieldRelaxer relaxer(layer1Field_, layer1Mask_, mode, static_cast<std::uint32_t>(d.Q), options);
  stats.Threads = relaxer.Threads();
  const auto started = std::chrono::steady_clock::now();
  auto fitOnce = [&] {
    if (axesFitted) return;
    observer_.FitNetworkAxes();
    axesFitted = true;
  };

  for (;;) {
    // The previous values feed both the change measure and the stop rules further down.
    const std::uint32_t prevMax = max;
    const std::uint64_t prevSum = sum;
    const SweepResult sweep = relaxer.Sweep();
    ++stats.Sweeps;
    max = sweep.Max;
    sum = sweep.Sum;

    // Live view, at most about once a second.
    if (input_.Switches.SynapVisualizationCheck &&
        (!lastRedraw || observer_.Now() - *lastRedraw > std::chrono::seconds(1))) {
      relaxer.Publish();
      ShowLayer1Grid(1);
      fitOnce();
      if (!Pump()) {
        stats.Stopped = true;
        break;
      }
      lastRedraw = observer_.Now();
    }

    // Progress: how far the change of the maximum has fallen since the first sweep.
    if (firstSweep) {
      firstSweep = false;
      // Progress compares fourth roots of the max change against q0. A first max of 10000 gives q0
      // = 10, and a later change of 16 gives dq = 2, so the entry is (10 - 2) × 100 / 10 = 80.
      q0 = FourthRoot(double(max));
      m2 = double(max) * double(max);
      dm2 = m2;
      if (q0 > 0) {
        observer_.ProgressEnabled(true);
        observer_.Progress(0, 100);
        progressShown = true;
      }
    } else {
      // Taking the difference this way keeps the unsigned subtraction from wrapping when the max
      // falls.
      const std::uint32_t change = max > prevMax ? max - prevMax : prevMax - max;
      dm2 = double(change) * double(change);
      const double dq = FourthRoot(double(change));
      if (q0 > 0) {
        queue.push_back((q0 - dq) * 100 / q0);
        while (queue.size() > queueLimit) queue.pop_front();
        if (!queue.empty()) {
          observer_.Progress(static_cast<long long>(RoundHalfEven(Mean(queue))), 100);
        }
      }
    }

    // Clip frames on every third qualifying sweep, with widening thresholds.
    if (clipOpen_ && m2 > 0) {
      // m2 stays the first max squared. On the first sweep dm2 equals m2, so e = 0 and that sweep
      // qualifies. With m2 = 1e8 and a change of 1000, e = (1e8 - 1e6) × 100000 / 1e8 = 99000.
      const auto e = static_cast<long long>(RoundHalfEven((m2 - dm2) * 100000 / m2));
      if (e == 0 || e > threshold) {
        // Only every third qualifying sweep records a frame.
        if (++qualifying % 3 == 0) {
          relaxer.Publish();
          ShowLayer1Grid(1);
          fitOnce();
          Pump();
          ClipFrame();
          // The result of the Pump just before ClipFrame is not checked; this one decides whether
          // to stop.
          if (!Pump()) {
            stats.Stopped = true;
            break;
          }
        }
      }
      // Each time e exceeds the threshold, the threshold grows by a step that itself grows: 0, 1,
      // 3, 6, 10…
      if (e > threshold) {
        threshold += thresholdStep;
        ++thresholdStep;
      }
    }

    if (!Pump()) {
      stats.Stopped = true;
      break;
    }
    if (sweep.Overflow) {
      stats.Overflow = true;
      break;
    }
    // Each entry is at most 100 because dq ≥ 0, so a mean of exactly 100 needs every entry in the
    // window at 100.
    if (!queue.empty() && Mean(queue) == 100.0 && sum < prevSum) break;
    // Neither the sum nor the max moved: the field has reached a fixed point.
    if (sum == prevSum && max == prevMax) break;
    if (stats.Sweeps >= sweepCap) {
      stats.Capped = true;
      observer_.Log(text::Format(neural_text::kSweepCapLog, stats.Sweeps));
      break;
    }
  }

  // The time covers the whole loop, including redraws and clip frames.
  stats.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // This final Publish leaves the relaxed field in layer1Field_ for whatever reads it next.
  relaxer.Publish();
  // The bar is reset only when the first sweep enabled it, which happens only when q0 > 0.
  if (progressShown) observer_.Progress(0, 100);
  observer_.ProgressEnabled(false);
  CloseClip();
  stats.Max = max;
  stats.Sum = sum;
}

// Mode 2 shows the raw mask states, mode 3 shows the field with engage cells zeroed, and any other
// mode shows the field.
void NeuralPlanner::ShowLayer1Grid(int mode) {
  NeuralGridData& grid = charts_.Grid;
  grid.NumX = layer1Field_.Nx();
  grid.NumZ = layer1Field_.Ny();
  const auto field = layer1Field_.Cells();
  const auto mask = layer1Mask_.Cells();
  grid.Values.resize(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (mode == 2) {
      grid.Values[i] = static_cast<std::uint32_t>(mask[i]);
    } else if (mode == 3) {
      grid.Values[i] = mask[i] == Layer1State::kEngage ? 0 : field[i];
    } else {
      grid.Values[i] = field[i];
    }
  }
  ShowSeries(NeuralSeries::SynapColorGrid, true);
}

// Mode 2 shows layer2State_, mode 3 shows layer2Zone_, and any other mode shows the field.
void NeuralPlanner::ShowLayer2Grid(int mode) {
  NeuralGridData& grid = charts_.Grid;
  grid.NumX = layer2Field_.Nx();
  grid.NumZ = layer2Field_.Ny();
  if (mode == 2 || mode == 3) {
    const auto cells = (mode == 2 ? layer2State_ : layer2Zone_).Cells();
    grid.Values.assign(cells.begin(), cells.end());
  } else {
    const auto cells = layer2Field_.Cells();
    grid.Values.assign(cells.begin(), cells.end());
  }
  ShowSeries(NeuralSeries::SynapColorGrid, true);
}

}  // namespace wb
