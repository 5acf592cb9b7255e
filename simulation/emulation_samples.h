#pragma once
// Force samples of the cutting emulation. Every raster step leaves a TCuttingStep; its
// force, averaged over a time-weighted window of w steps either side, becomes one
// TForceSample of the operation's force-sample stream (and, under overload protection,
// one overload row).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/force_sample.h"
#include "simulation/overload.h"

namespace wb {

class ResultStream;
class EmulationObserver;

struct TCuttingStep {
  double NormalX = 0;  // feed direction turned a quarter turn clockwise
  double NormalY = 0;
  double Force = 0;     // kgf
  double Time = 0;      // s
  double TimeStep = 0;  // Time less the step before's
  // Under overload protection only.
  std::int64_t MotionPos = 0;
  double PathLength = 0;
  double Speed = 0;
};

// Where FlushForceSamples sends what it writes beside the stream.
struct ForceSeriesSink {
  bool Shown = false;        // ForceSeries is shown: points go to the observer
  double ToolLimitLine = 0;  // the lines' values; each is shown once passed
  double SpindelLimitLine = 0;
  bool ToolLimitShown = false;
  bool SpindelLimitShown = false;
};

class ForceSampleWriter {
 public:
  // w: averaging half-window in steps; rows: the overload rows (empty: protection off);
  // limit: the admissible force A. Batched: nobody needs a sample at its own step, so
  // samples that are ready wait and are written a batch at a time (each as it would have
  // been at its step); with keepAveraged the averages written are kept for TakeAveraged.
  enum class Timing { AtEachStep, Batched, BatchedKeepingAverages };
  ForceSampleWriter(std::int64_t w, ResultStream& stream, std::span<TForceDataItem> rows,
                    double limit, ForceSeriesSink sink, EmulationObserver& observer,
                    Timing timing = Timing::AtEachStep);

  // Appends one step's record, writes the samples now ready (batched: once a batch is
  // ready) and keeps at most 2w + 1 (batched: and those that samples still wait for).
  void AddStep(const TCuttingStep& step);
  // FlushForceSamples(final) for the records in the list; batched, Flush(false) writes
  // every sample that waits.
  void Flush(bool final);
  // FinishForceSamples: all remaining records, then the list is emptied.
  void Finish();

  double LastAveraged() const { return lastAveraged_; }
  double LargestAveraged() const { return largestAveraged_; }  // of every sample
  std::int64_t Samples() const { return samples_; }
  std::size_t RowsFilled() const { return rowIndex_; }
  // BatchedKeepingAverages: the averaged forces written since the last call, in sample
  // order.
  std::span<const double> TakeAveraged();

  // Samples averaged side by side when their windows lie whole in the list.
  static constexpr std::size_t kLanes = 16;
  // Samples that wait before a batched writer writes them; released records dropped at once.
  static constexpr std::size_t kBatch = 64;
  static constexpr std::size_t kRelease = 4096;

 private:
  // The averaged force of the record at absolute index at, among those not released.
  double Averaged(std::size_t at) const;
  // The averaged forces of kLanes records from at on, every window whole in the list: each
  // lane adds its own window's terms in Averaged's order, so each is Averaged's value.
  void AveragedLanes(std::size_t at, double* out) const;
  void Write(std::size_t at, double fa);

  std::int64_t w_;
  ResultStream& stream_;
  std::span<TForceDataItem> rows_;
  double limit_;
  ForceSeriesSink sink_;
  EmulationObserver& observer_;
  // The step list: records from head_ on are held; records before flushed_ are written.
  // terms_[m] is the window term (F[m] + F[m + 1]) / 2 × TimeStep[m] of a record with a
  // successor, computed once for every window that uses it.
  std::vector<TCuttingStep> steps_;
  std::vector<double> terms_;
  std::vector<double> timeSteps_;  // TimeStep of each record, side by side for the windows
  bool batched_ = false;
  bool keepAveraged_ = false;
  std::vector<double> averaged_, taken_;  // batched: written since TakeAveraged, and taken
  std::vector<double> lanes_;
  std::size_t head_ = 0;
  std::size_t flushed_ = 0;
  std::vector<std::uint8_t> pending_;
  double lastAveraged_ = -1e100;
  double largestAveraged_ = -1e100;
  double largestShown_ = -1e100;
  std::int64_t samples_ = 0;
  std::size_t rowIndex_ = 0;
};

}  // namespace wb
