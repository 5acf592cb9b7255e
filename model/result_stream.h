#pragma once
// A result kept in memory as a byte stream. Readers and writers always see plain bytes;
// the level decides only how the bytes are held: level 0 as they are, level 1 deflated
// (zlib, level 1) in independent blocks, of which one at a time is held open.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace wb {

class ResultStream {
 public:
  static constexpr int kPlain = 0;
  static constexpr int kCompressed = 1;
  static constexpr std::size_t kBlockSize = 32 * 1024;

  ResultStream();
  ~ResultStream();
  ResultStream(const ResultStream&) = delete;
  ResultStream& operator=(const ResultStream&) = delete;

  int Level() const { return level_; }
  // Switches the storage; content and position stay.
  void SetLevel(int level);
  // Switches to level 1 like SetLevel, but the blocks are packed on helper threads while the
  // caller goes on. The first later use of the stream waits for the pack, or stops it when
  // it switches back to plain. A pack that fails leaves the content plain, compressed in
  // name. Not for a stream that other threads read meanwhile.
  void CompressInBackground();

  std::int64_t Size() const { return size_; }
  std::int64_t Position() const { return position_; }
  // The position may pass the end; a write there fills the gap with zeros.
  void Seek(std::int64_t position);

  // Reads up to dst.size() bytes at the position; returns how many were read.
  std::size_t Read(std::span<std::uint8_t> dst);
  std::size_t Read(void* dst, std::size_t count) {
    return Read(std::span(static_cast<std::uint8_t*>(dst), count));
  }
  void Write(std::span<const std::uint8_t> src);
  void Write(const void* src, std::size_t count) {
    Write(std::span(static_cast<const std::uint8_t*>(src), count));
  }

  // Takes `bytes` as the whole content at `level`, position 0. A compressed stream keeps them
  // as they are until it is first changed, so that filling many streams at once (loading a
  // results file) costs no packing.
  void Adopt(std::vector<std::uint8_t> bytes, int level);

  // Grows with zeros or cuts; a position past the new end moves to it.
  void SetSize(std::int64_t size);
  void Truncate() { SetSize(position_); }
  void Clear();

  // The whole content as plain bytes; the position does not move.
  std::vector<std::uint8_t> PlainCopy() const;
  // Bytes held in memory for the content now (compressed or not).
  std::size_t StoredBytes() const;
  // The deflated bytes of a block as held at level 1 (a zlib stream of the block's plain
  // bytes); empty when the block is held otherwise (plain, open and changed, all zeros).
  std::span<const std::uint8_t> PackedBlock(std::size_t block) const;

 private:
  friend class StreamSnapshot;
  struct Compressed;
  static constexpr std::size_t kNoBlock = std::size_t(-1);

  std::size_t BlockLength(std::size_t block) const;
  // Packs the plain bytes into blocks (level 1 storage), large streams on several threads;
  // with `background`, without waiting for them; block `open` is held open instead. On
  // failure the content stays in plain_.
  void Pack(bool background = false, std::size_t open = kNoBlock);
  void HoldOpen(std::size_t block, std::span<const std::uint8_t> bytes) const;
  // Ends a pack in the background: waits for it, or with `wantPlain` stops it.
  void Settle(bool wantPlain) const;
  // Plain bytes in [from, to) change: the blocks kept for them no longer hold them.
  void ForgetKeptBlocks(std::int64_t from, std::int64_t to);
  void WriteThroughOpenBlock(std::span<const std::uint8_t> src);
  // Plain bytes serve reads: level 0, or level 1 not packed yet.
  bool HoldsPlain() const { return level_ == kPlain || unpacked_; }
  void OpenBlock(std::size_t block);
  void FlushOpenBlock();
  void InflateBlock(std::size_t block, std::span<std::uint8_t> dst) const;

  int level_ = kPlain;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  // The storage may change in a const call that ends a pack in the background.
  mutable bool unpacked_ = false;            // level 1 whose content is still in plain_
  mutable std::vector<std::uint8_t> plain_;  // level 0, or level 1 not packed yet
  // Level 1; at level 0 (or 1 not packed yet), the blocks packed from the content as it
  // was that still hold what plain_ holds.
  mutable std::unique_ptr<Compressed> compressed_;
  struct Packing;
  mutable std::unique_ptr<Packing> packing_;  // a pack in the background
};

// The content of a stream as plain bytes for parsing: the storage itself when the stream
// is plain, one inflated copy when it is compressed. Valid while the stream is not written.
class StreamSnapshot {
 public:
  explicit StreamSnapshot(const ResultStream& stream);
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> copy_;
  std::span<const std::uint8_t> bytes_;
};

// An empty stream at level 0.
std::unique_ptr<ResultStream> NewResultStream();

// Empties the stream and picks its storage from the size the caller is about to write:
// compressed above 256 bytes, plain otherwise.
void ResetResultStream(ResultStream& stream, std::int64_t expectedSize);

}  // namespace wb
