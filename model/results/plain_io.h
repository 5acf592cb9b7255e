#pragma once
// Where the plain content of a results file goes to and comes from: the container on disk,
// or memory (tests, tools).

#include <cstdint>
#include <span>
#include <vector>

namespace wb {

class PlainOut {
 public:
  virtual ~PlainOut() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

class PlainIn {
 public:
  virtual ~PlainIn() = default;
  // Exactly dst.size() bytes, else ResultsFileFailure code 1.
  virtual void ReadExact(std::span<std::uint8_t> dst) = 0;
  // Up to max (> 0) ready bytes, at least one, else ResultsFileFailure code 1; the view lasts
  // until the next read.
  virtual std::span<const std::uint8_t> ReadSome(std::size_t max) = 0;
  virtual std::uint64_t Position() const = 0;
  virtual std::uint64_t PlainSize() const = 0;
  std::uint64_t Remaining() const { return PlainSize() - Position(); }
};

class VectorPlainOut final : public PlainOut {
 public:
  void Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class MemoryPlainIn final : public PlainIn {
 public:
  explicit MemoryPlainIn(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  void ReadExact(std::span<std::uint8_t> dst) override;
  std::span<const std::uint8_t> ReadSome(std::size_t max) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t PlainSize() const override { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace wb
