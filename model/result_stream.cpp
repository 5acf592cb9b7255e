#include "model/result_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace wb {

namespace {
constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();
constexpr std::int64_t kLargestPlainReset = 256;

// One deflater and one inflater per thread, reset for every block: a fresh zlib state per
// block (compress2, uncompress) maps and faults in its window and hash tables each time, which
// costs ten times the packing itself. Reset streams give the same bytes as fresh ones.
struct Deflater {
  z_stream z{};
  Deflater() {
    if (deflateInit(&z, 1) != Z_OK) throw std::bad_alloc();
  }
  ~Deflater() { deflateEnd(&z); }
};
struct Inflater {
  z_stream z{};
  Inflater() {
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&z); }
};

std::size_t BlockCount(std::int64_t size) {
  return static_cast<std::size_t>((size + ResultStream::kBlockSize - 1) / ResultStream::kBlockSize);
}
}  // namespace

// Blocks deflated one by one; an empty block holds zeros. One block at a time is open
// (inflated) for reading and writing and deflated again when another one is opened.
struct ResultStream::Compressed {
  std::vector<std::vector<std::uint8_t>> blocks;
  std::vector<std::uint8_t> open = std::vector<std::uint8_t>(kBlockSize);
  std::size_t openIndex = kNoBlock;
  bool dirty = false;
};

ResultStream::ResultStream() = default;
ResultStream::~ResultStream() = default;

std::size_t ResultStream::BlockLength(std::size_t block) const {
  const auto start = static_cast<std::int64_t>(block * kBlockSize);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - start, 0, kBlockSize));
}

void ResultStream::InflateBlock(std::size_t block, std::span<std::uint8_t> dst) const {
  if (block >= compressed_->blocks.size() || compressed_->blocks[block].empty()) return;
  const auto& src = compressed_->blocks[block];
  thread_local Inflater inflater;
  z_stream& z = inflater.z;
  inflateReset(&z);
  z.next_in = const_cast<Bytef*>(src.data());
  z.avail_in = static_cast<uInt>(src.size());
  z.next_out = dst.data();
  z.avail_out = static_cast<uInt>(dst.size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("result stream: a compressed block does not inflate");
  }
}

void ResultStream::FlushOpenBlock() {
  Compressed& c = *compressed_;
  if (!c.dirty) return;
  const std::size_t length = BlockLength(c.openIndex);
  if (c.blocks.size() <= c.openIndex) c.blocks.resize(c.openIndex + 1);
  auto& out = c.blocks[c.openIndex];
  thread_local Deflater deflater;
  z_stream& z = deflater.z;
  deflateReset(&z);
  out.resize(deflateBound(&z, length));
  z.next_in = c.open.data();
  z.avail_in = static_cast<uInt>(length);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("result stream: deflate failed");
  }
  out.resize(out.size() - z.avail_out);
  out.shrink_to_fit();
  c.dirty = false;
}

void ResultStream::OpenBlock(std::size_t block) {
  Compressed& c = *compressed_;
  if (c.openIndex == block) return;
  FlushOpenBlock();
  std::fill(c.open.begin(), c.open.end(), 0);
  InflateBlock(block, c.open);
  c.openIndex = block;
}

void ResultStream::Pack() {
  compressed_ = std::make_unique<Compressed>();
  const std::size_t count = BlockCount(size_);
  compressed_->blocks.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::copy_n(plain_.begin() + i * kBlockSize, BlockLength(i), compressed_->open.begin());
    compressed_->openIndex = i;
    compressed_->dirty = true;
    FlushOpenBlock();
  }
  compressed_->openIndex = kNoBlock;
  std::vector<std::uint8_t>().swap(plain_);
  unpacked_ = false;
}

void ResultStream::SetLevel(int level) {
  level = level == kPlain ? kPlain : kCompressed;
  if (level == level_) return;
  if (level == kCompressed) {
    Pack();
  } else if (unpacked_) {
    unpacked_ = false;
  } else {
    plain_ = PlainCopy();
    compressed_.reset();
  }
  level_ = level;
}

void ResultStream::Adopt(std::vector<std::uint8_t> bytes, int level) {
  compressed_.reset();
  plain_ = std::move(bytes);
  size_ = static_cast<std::int64_t>(plain_.size());
  position_ = 0;
  level_ = level == kPlain ? kPlain : kCompressed;
  unpacked_ = level_ == kCompressed;
}

void ResultStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(position, 0); }

std::size_t ResultStream::Read(std::span<std::uint8_t> dst) {
  // An empty destination may have no address at all (nor may an empty plain stream).
  if (dst.empty() || position_ >= size_) return 0;
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(dst.size()), size_ - position_));
  if (HoldsPlain()) {
    std::memcpy(dst.data(), plain_.data() + position_, count);
    position_ += static_cast<std::int64_t>(count);
    return count;
  }
  std::size_t done = 0;
  while (done < count) {
    const auto pos = static_cast<std::size_t>(position_);
    const std::size_t block = pos / kBlockSize;
    const std::size_t offset = pos % kBlockSize;
    const std::size_t n = std::min(count - done, kBlockSize - offset);
    OpenBlock(block);
    std::memcpy(dst.data() + done, compressed_->open.data() + offset, n);
    done += n;
    position_ += static_cast<std::int64_t>(n);
  }
  return count;
}

void ResultStream::Write(std::span<const std::uint8_t> src) {
  if (src.empty()) return;
  if (unpacked_) Pack();
  const std::int64_t end = position_ + static_cast<std::int64_t>(src.size());
  if (level_ == kPlain) {
    if (end > size_) {
      const auto needed = static_cast<std::size_t>(end);
      if (needed > plain_.capacity()) plain_.reserve(std::max(needed, 2 * plain_.capacity()));
      plain_.resize(needed);
    }
    std::memcpy(plain_.data() + position_, src.data(), src.size());
    position_ = end;
    size_ = std::max(size_, end);
    return;
  }
  std::size_t done = 0;
  while (done < src.size()) {
    const auto pos = static_cast<std::size_t>(position_);
    const std::size_t block = pos / kBlockSize;
    const std::size_t offset = pos % kBlockSize;
    const std::size_t n = std::min(src.size() - done, kBlockSize - offset);
    OpenBlock(block);
    std::memcpy(compressed_->open.data() + offset, src.data() + done, n);
    compressed_->dirty = true;
    done += n;
    position_ += static_cast<std::int64_t>(n);
    size_ = std::max(size_, position_);
  }
}

void ResultStream::SetSize(std::int64_t size) {
  size = std::max<std::int64_t>(size, 0);
  if (unpacked_) Pack();
  if (level_ == kPlain) {
    plain_.resize(static_cast<std::size_t>(size));
  } else if (size < size_) {
    Compressed& c = *compressed_;
    const std::size_t count = BlockCount(size);
    if (c.openIndex != kNoBlock && c.openIndex >= count) {
      c.openIndex = kNoBlock;
      c.dirty = false;
    }
    // The cut block must not keep stale bytes past the end: growing again gives zeros.
    if (const std::size_t tail = static_cast<std::size_t>(size) % kBlockSize; tail != 0) {
      OpenBlock(count - 1);
      std::fill(c.open.begin() + static_cast<std::ptrdiff_t>(tail), c.open.end(), 0);
      c.dirty = true;
    }
    c.blocks.resize(std::min(c.blocks.size(), count));
  }
  size_ = size;
  position_ = std::min(position_, size_);
}

void ResultStream::Clear() {
  std::vector<std::uint8_t>().swap(plain_);
  if (level_ == kCompressed) compressed_ = std::make_unique<Compressed>();
  unpacked_ = false;
  size_ = 0;
  position_ = 0;
}

std::vector<std::uint8_t> ResultStream::PlainCopy() const {
  if (HoldsPlain()) return plain_;
  const std::size_t count = BlockCount(size_);
  // Room for whole blocks, so that every block inflates into a full-size window.
  std::vector<std::uint8_t> out(count * kBlockSize);
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<std::uint8_t> dst(out.data() + i * kBlockSize, kBlockSize);
    if (i == compressed_->openIndex) {
      std::copy_n(compressed_->open.begin(), BlockLength(i), dst.begin());
    } else {
      InflateBlock(i, dst);
    }
  }
  out.resize(static_cast<std::size_t>(size_));
  return out;
}

std::size_t ResultStream::StoredBytes() const {
  if (HoldsPlain()) return plain_.size();
  std::size_t total = compressed_->openIndex == kNoBlock ? 0 : kBlockSize;
  for (const auto& block : compressed_->blocks) total += block.size();
  return total;
}

StreamSnapshot::StreamSnapshot(const ResultStream& stream) {
  if (stream.HoldsPlain()) {
    bytes_ = stream.plain_;
  } else {
    copy_ = stream.PlainCopy();
    bytes_ = copy_;
  }
}

std::unique_ptr<ResultStream> NewResultStream() { return std::make_unique<ResultStream>(); }

void ResetResultStream(ResultStream& stream, std::int64_t expectedSize) {
  stream.Clear();
  stream.SetLevel(expectedSize > kLargestPlainReset ? ResultStream::kCompressed
                                                    : ResultStream::kPlain);
}

}  // namespace wb
