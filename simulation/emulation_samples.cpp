#include "simulation/emulation_samples.h"

#include <algorithm>

#include "core/model/byte_io.h"
#include "core/model/result_stream.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"

namespace wb {

std::array<std::uint8_t, kForceSampleSize> EncodeForceSample(const TForceSample& sample) {
  std::array<std::uint8_t, kForceSampleSize> bytes;
  PutLE(std::span(bytes), 0, sample.Fx);
  PutLE(std::span(bytes), 4, sample.Fy);
  PutLE(std::span(bytes), 8, sample.Time);
  return bytes;
}

std::vector<TForceSample> DecodeForceSamples(std::span<const std::uint8_t> bytes) {
  std::vector<TForceSample> samples(bytes.size() / kForceSampleSize);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = i * kForceSampleSize;
    samples[i] = {GetLE<float>(bytes, at), GetLE<float>(bytes, at + 4),
                  GetLE<float>(bytes, at + 8)};
  }
  return samples;
}

ForceSampleWriter::ForceSampleWriter(std::int64_t w, ResultStream& stream,
                                     std::span<TForceDataItem> rows, double limit,
                                     ForceSeriesSink sink, EmulationObserver& observer)
    : w_(w), stream_(stream), rows_(rows), limit_(limit), sink_(sink), observer_(observer) {}

void ForceSampleWriter::AddStep(const TCuttingStep& step) {
  steps_.push_back(step);
  Flush(false);
  while (static_cast<std::int64_t>(steps_.size()) > 2 * w_ + 1) steps_.pop_front();
}

double ForceSampleWriter::Averaged(std::size_t i) const {
  if (w_ == 0) return steps_[i].Force;
  const auto n = static_cast<std::int64_t>(steps_.size());
  const auto at = static_cast<std::int64_t>(i);
  double sum = 0, weight = 0;
  for (std::int64_t m = at - w_; m <= at + w_ - 1; ++m) {
    const TCuttingStep& p = steps_[std::clamp<std::int64_t>(m, 0, n - 1)];
    const TCuttingStep& q = steps_[std::clamp<std::int64_t>(m + 1, 0, n - 1)];
    sum += (p.Force + q.Force) / 2 * p.TimeStep;
    weight += p.TimeStep;
  }
  return weight > 0 ? sum / weight : sum;
}

void ForceSampleWriter::Flush(bool final) {
  const auto n = static_cast<std::int64_t>(steps_.size());
  const std::int64_t last = final ? n - 1 : n - 1 - w_;
  for (std::int64_t i = 0; i <= last; ++i) {
    TCuttingStep& step = steps_[i];
    if (step.Flushed) continue;
    const double fa = Averaged(i);
    const auto bytes =
        EncodeForceSample({static_cast<float>(fa * step.NormalX),
                           static_cast<float>(fa * step.NormalY), static_cast<float>(step.Time)});
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    step.Flushed = true;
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
        observer_.ShowLimitLine(kLimitTool);
      }
      if (!sink_.SpindleLimitShown && largestShown_ > sink_.SpindleLimitLine) {
        sink_.SpindleLimitShown = true;
        observer_.ShowLimitLine(kLimitSpindle);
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
}

}  // namespace wb
