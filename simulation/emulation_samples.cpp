/*
 * Turns cutting steps into time-averaged force samples. Each AddStep completes the previous
 * record's trapezoid term in three parallel vectors. Flush averages every sample whose window of w
 * records on each side is present, encodes it with the step's normal and time, fills the overload
 * rows and feeds the live chart. Samples go out in batches unless timing asks for each step.
 * Records that no waiting window reaches are released from the front. Finish writes the tail with
 * windows cut at the list's end. Whole windows are summed kLanes samples at a time by vector code
 * picked at start-up from CPU support.
 */
#include "simulation/emulation_samples.h"

#include <algorithm>
#include <cstring>

#include "model/byte_io.h"
#include "model/result_stream.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"

namespace wb {

ForceSampleWriter::ForceSampleWriter(std::int64_t w, ResultStream& stream,
                                     std::span<TForceDataItem> rows, double limit,
                                     ForceSeriesSink sink, EmulationObserver& observer,
                                     Timing timing)
    : w_(w),
      stream_(stream),
      rows_(rows),
      limit_(limit),
      sink_(sink),
      observer_(observer),
      batched_(timing != Timing::AtEachStep),
      keepAveraged_(timing == Timing::BatchedKeepingAverages) {
  // The list never holds more than the window, a batch of waiting samples and a batch of
  // released records.
  const auto capacity = static_cast<std::size_t>(2 * (2 * w + 1) + kBatch + kRelease);
  steps_.reserve(capacity);
  terms_.reserve(capacity);
  timeSteps_.reserve(capacity);
}

void ForceSampleWriter::AddStep(const TCuttingStep& step) {
  if (!steps_.empty()) {
    const TCuttingStep& before = steps_.back();
    // The term of record k is (F_k + F_{k+1}) / 2 · dt_k, so it needs its successor: until then it
    // holds 0, and the last record's term is never read by a whole window.
    terms_.back() = (before.Force + step.Force) / 2 * before.TimeStep;
  }
  steps_.push_back(step);
  terms_.push_back(0);  // completed by the next record
  timeSteps_.push_back(step.TimeStep);
  // Ready: the samples whose records have w successors.
  const auto ready =
      static_cast<std::int64_t>(steps_.size()) - w_ - static_cast<std::int64_t>(flushed_);
  // With AtEachStep every step flushes, so a sample goes out as soon as it has w successors;
  // otherwise flushing waits until kBatch samples are ready.
  if (!batched_ || ready >= static_cast<std::int64_t>(kBatch)) Flush(false);
  // Records that no waiting sample's window reaches are released.
  const auto keep = std::max<std::int64_t>(0, static_cast<std::int64_t>(flushed_) - w_);
  // head_ never passes flushed_ − w, so every unwritten sample keeps its w predecessors, and at
  // least 2w + 1 records always stay in the list.
  while (static_cast<std::int64_t>(steps_.size() - head_) > 2 * w_ + 1 &&
         static_cast<std::int64_t>(head_) < keep) {
    ++head_;
  }
  // Released records are dropped in batches.
  if (head_ >= kRelease && head_ >= steps_.size() - head_) {
    // Erasing only when at least kRelease records, and no fewer than remain, are released keeps
    // the cost of moving the remainder within the count dropped. flushed_ is an index into the
    // vectors, so it shifts with them.
    const auto released = static_cast<std::ptrdiff_t>(head_);
    steps_.erase(steps_.begin(), steps_.begin() + released);
    terms_.erase(terms_.begin(), terms_.begin() + released);
    timeSteps_.erase(timeSteps_.begin(), timeSteps_.begin() + released);
    flushed_ -= head_;
    head_ = 0;
  }
}

double ForceSampleWriter::Averaged(std::size_t at) const {
  if (w_ == 0) return steps_[at].Force;
  const auto first = static_cast<std::int64_t>(head_);
  const auto end = static_cast<std::int64_t>(steps_.size());
  const auto i = static_cast<std::int64_t>(at);
  double sum = 0, weight = 0;
  // Whole when records i − w … i + w are all live: each term m up to i + w − 1 was completed by
  // record m + 1.
  if (i - w_ >= first && i + w_ < end) {
    // The whole window lies in the list: every term has its successor.
    for (std::int64_t m = i - w_; m <= i + w_ - 1; ++m) {
      sum += terms_[m];
      weight += timeSteps_[m];
    }
  } else {
    // A window cut at an end of the list repeats the end record.
    for (std::int64_t m = i - w_; m <= i + w_ - 1; ++m) {
      const TCuttingStep& p = steps_[std::clamp(m, first, end - 1)];
      const TCuttingStep& q = steps_[std::clamp(m + 1, first, end - 1)];
      sum += (p.Force + q.Force) / 2 * p.TimeStep;
      weight += p.TimeStep;
    }
  }
  // With zero total weight the plain sum is returned rather than divided.
  return weight > 0 ? sum / weight : sum;
}

namespace {

constexpr std::size_t kLanes = ForceSampleWriter::kLanes;

using Vector2 = double __attribute__((vector_size(2 * sizeof(double))));
using Vector4 = double __attribute__((vector_size(4 * sizeof(double))));

// Lane k adds terms[m + k] and steps[m + k] for m = 0 … count − 1, in that order, with
// vectors of several lanes.
template <class Vector>
inline __attribute__((always_inline)) void SumLanes(const double* terms, const double* steps,
                                                    std::int64_t count, double* sum,
                                                    double* weight) {
  constexpr std::size_t kWidth = sizeof(Vector) / sizeof(double);
  constexpr std::size_t kVectors = kLanes / kWidth;
  static_assert(kWidth > 1 && kVectors * kWidth == kLanes);
  Vector s[kVectors] = {}, t[kVectors] = {};
  // Each lane starts at zero and adds in ascending m, the order of Averaged's whole-window loop,
  // so a lane gives the same sum as that loop. memcpy loads avoid any alignment requirement on the
  // pointers.
  for (std::int64_t m = 0; m < count; ++m) {
#pragma GCC unroll 16
    for (std::size_t j = 0; j < kVectors; ++j) {
      Vector a, b;
      std::memcpy(&a, terms + m + static_cast<std::int64_t>(j * kWidth), sizeof a);
      std::memcpy(&b, steps + m + static_cast<std::int64_t>(j * kWidth), sizeof b);
      s[j] += a;
      t[j] += b;
    }
  }
  static_assert(sizeof s == kLanes * sizeof(double));
  std::memcpy(sum, s, sizeof s);
  std::memcpy(weight, t, sizeof t);
}

__attribute__((target("avx2"))) void SumLanesAvx2(const double* terms, const double* steps,
                                                  std::int64_t count, double* sum, double* weight) {
  SumLanes<Vector4>(terms, steps, count, sum, weight);
}

void SumLanesPlain(const double* terms, const double* steps, std::int64_t count, double* sum,
                   double* weight) {
  SumLanes<Vector2>(terms, steps, count, sum, weight);
}

// Chosen once at static initialisation: the four-wide version is compiled for AVX2 and used only
// when the CPU reports it.
const auto kSumLanes = __builtin_cpu_supports("avx2") ? SumLanesAvx2 : SumLanesPlain;

}  // namespace

void ForceSampleWriter::AveragedLanes(std::size_t at, double* out) const {
  double sum[kLanes], weight[kLanes];
  const auto from = at - static_cast<std::size_t>(w_);
  // Lane k covers sample at + k: its 2w terms start at at + k − w, which is exactly from + k.
  kSumLanes(terms_.data() + from, timeSteps_.data() + from, 2 * w_, sum, weight);
  for (std::size_t k = 0; k < kLanes; ++k) out[k] = weight[k] > 0 ? sum[k] / weight[k] : sum[k];
}

void ForceSampleWriter::Flush(bool final) {
  const auto n = static_cast<std::int64_t>(steps_.size() - head_);
  // Example w = 2, head_ = 0, 10 live records: not final, last = 7, so samples 0 … 7 go out and 8,
  // 9 wait for successors. Final gives last = 9. With fewer than w + 1 records, last falls below
  // flushed_ and nothing is written.
  const std::int64_t last = static_cast<std::int64_t>(head_) + (final ? n - 1 : n - 1 - w_);
  if (static_cast<std::int64_t>(flushed_) > last) return;
  const auto count = static_cast<std::size_t>(last + 1) - flushed_;
  lanes_.resize(count);
  // Samples whose windows lie whole in the list, side by side; the rest one by one.
  std::size_t done = 0;
  if (w_ > 0) {
    const auto wholeFrom = static_cast<std::int64_t>(head_) + w_;
    const auto wholeTo = static_cast<std::int64_t>(steps_.size()) - 1 - w_;
    while (count - done >= kLanes) {
      const auto at = static_cast<std::int64_t>(flushed_ + done);
      // A block goes side by side only when all kLanes windows are whole. Otherwise one sample is
      // done alone and the block start moves on by one, which happens near the list's front at the
      // start of the series.
      if (at >= wholeFrom && at + static_cast<std::int64_t>(kLanes) - 1 <= wholeTo) {
        AveragedLanes(static_cast<std::size_t>(at), &lanes_[done]);
        done += kLanes;
      } else {
        lanes_[done] = Averaged(static_cast<std::size_t>(at));
        ++done;
      }
    }
  }
  for (; done < count; ++done) lanes_[done] = Averaged(flushed_ + done);
  for (std::size_t k = 0; k < count; ++k) Write(flushed_ + k, lanes_[k]);
  flushed_ += count;
  if (keepAveraged_) averaged_.insert(averaged_.end(), lanes_.begin(), lanes_.end());
  if (!pending_.empty()) {
    // The whole batch's encoded bytes reach the stream in one write.
    stream_.Write(pending_);
    pending_.clear();
  }
}

void ForceSampleWriter::Write(std::size_t at, double fa) {
  const TCuttingStep& step = steps_[at];
  // The averaged force is spread along the step's normal; force and time are narrowed to float for
  // the encoding.
  const auto bytes =
      EncodeForceSample({static_cast<float>(fa * step.NormalX),
                         static_cast<float>(fa * step.NormalY), static_cast<float>(step.Time)});
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  ++samples_;
  if (!rows_.empty() && rowIndex_ < rows_.size()) {
    // Rows fill in sample order until the span is full. The value is the averaged force as a ratio
    // of limit_.
    rows_[rowIndex_++] = {step.MotionPos, step.PathLength, step.Speed, fa / limit_};
  }
  largestAveraged_ = std::max(largestAveraged_, fa);
  if (sink_.Shown) {
    observer_.ForcePoint(step.Time, fa);
    largestShown_ = std::max(largestShown_, fa);
    // Each limit line is shown at most once, the first time a shown force exceeds it.
    if (!sink_.ToolLimitShown && largestShown_ > sink_.ToolLimitLine) {
      sink_.ToolLimitShown = true;
      observer_.ShowLimitLine(ForceLimitKind::Tool);
    }
    if (!sink_.SpindelLimitShown && largestShown_ > sink_.SpindelLimitLine) {
      sink_.SpindelLimitShown = true;
      observer_.ShowLimitLine(ForceLimitKind::Spindel);
    }
  }
  lastAveraged_ = fa;
}

std::span<const double> ForceSampleWriter::TakeAveraged() {
  // The returned span refers to taken_ and stays valid until the next call; averaged_ keeps its
  // storage for the next batch.
  taken_.swap(averaged_);
  averaged_.clear();
  return taken_;
}

void ForceSampleWriter::Finish() {
  // The remaining samples are written with their windows clamped at the end. The list is then
  // emptied, while samples_ and the largest values carry on.
  Flush(true);
  steps_.clear();
  terms_.clear();
  timeSteps_.clear();
  head_ = flushed_ = 0;
}

}  // namespace wb
