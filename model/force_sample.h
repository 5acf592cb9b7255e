#pragma once
// The record of a force-sample stream: singles Fx, Fy (kgf) and Time (s), little endian,
// back to back from position 0, one per raster step of the last emulation pass.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/byte_io.h"

namespace wb {

struct TForceSample {
  static constexpr std::size_t Size = 12;  // bytes in the stream
  float Fx = 0, Fy = 0, Time = 0;
};

inline std::array<std::uint8_t, TForceSample::Size> EncodeForceSample(const TForceSample& sample) {
  std::array<std::uint8_t, TForceSample::Size> bytes;
  PutLE(std::span(bytes), 0, sample.Fx);
  PutLE(std::span(bytes), 4, sample.Fy);
  PutLE(std::span(bytes), 8, sample.Time);
  return bytes;
}

// The sample that starts at byte `at`; the caller keeps at + Size within the bytes.
inline TForceSample DecodeForceSample(std::span<const std::uint8_t> bytes, std::size_t at) {
  return {GetLE<float>(bytes, at), GetLE<float>(bytes, at + 4), GetLE<float>(bytes, at + 8)};
}

// Every whole sample of the bytes (a cut-off tail is ignored).
inline std::vector<TForceSample> DecodeForceSamples(std::span<const std::uint8_t> bytes) {
  std::vector<TForceSample> samples(bytes.size() / TForceSample::Size);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = DecodeForceSample(bytes, i * TForceSample::Size);
  }
  return samples;
}

}  // namespace wb
