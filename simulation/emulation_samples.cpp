#include "simulation/emulation_samples.h"

#include <algorithm>

#include "model/byte_io.h"
#include "model/result_stream.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"

namespace wb {

ForceSampleWriter::ForceSampleWriter(std::int64_t w, ResultStream& stream,
                                     std::span<TForceDataItem> rows, double limit,
                                     ForceSeriesSink sink, EmulationObserver& observer)
    : w_(w), stream_(stream), rows_(rows), limit_(limit), sink_(sink), observer_(observer) {
  // The list never holds more than the window and a batch of released records.
  const auto capacity = static_cast<std::size_t>(2 * (2 * w + 1) + 4096);
  steps_.reserve(capacity);
  terms_.reserve(capacity);
}

void ForceSampleWriter::AddStep(const TCuttingStep& step) {
  if (!steps_.empty()) {
    const TCuttingStep& before = steps_.back();
    terms_.back() = (before.Force + step.Force) / 2 * before.TimeStep;
  }
  steps_.push_back(step);
  terms_.push_back(0);  // completed by the next record
  Flush(false);
  while (static_cast<std::int64_t>(steps_.size() - head_) > 2 * w_ + 1) ++head_;
  // Released records are dropped in batches.
  if (head_ >= 4096 && head_ >= steps_.size() - head_) {
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(head_));
    terms_.erase(terms_.begin(), terms_.begin() + static_cast<std::ptrdiff_t>(head_));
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
  if (i - w_ >= first && i + w_ < end) {
    // The whole window lies in the list: every term has its successor.
    for (std::int64_t m = i - w_; m <= i + w_ - 1; ++m) {
      sum += terms_[m];
      weight += steps_[m].TimeStep;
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
  return weight > 0 ? sum / weight : sum;
}

void ForceSampleWriter::Flush(bool final) {
  const auto n = static_cast<std::int64_t>(steps_.size() - head_);
  const std::int64_t last = static_cast<std::int64_t>(head_) + (final ? n - 1 : n - 1 - w_);
  for (; static_cast<std::int64_t>(flushed_) <= last; ++flushed_) {
    const TCuttingStep& step = steps_[flushed_];
    const double fa = Averaged(flushed_);
    const auto bytes =
        EncodeForceSample({static_cast<float>(fa * step.NormalX),
                           static_cast<float>(fa * step.NormalY), static_cast<float>(step.Time)});
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    ++samples_;
    if (!rows_.empty() && rowIndex_ < rows_.size()) {
      rows_[rowIndex_++] = {step.MotionPos, step.PathLength, step.Speed, fa / limit_};
    }
    largestAveraged_ = std::max(largestAveraged_, fa);
    if (sink_.Shown) {
      observer_.ForcePoint(step.Time, fa);
      largestShown_ = std::max(largestShown_, fa);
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
  if (!pending_.empty()) {
    stream_.Write(pending_);
    pending_.clear();
  }
}

void ForceSampleWriter::Finish() {
  Flush(true);
  steps_.clear();
  terms_.clear();
  head_ = flushed_ = 0;
}

}  // namespace wb
