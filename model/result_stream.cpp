#include "model/result_stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "model/usable_cores.h"

namespace wb {

namespace {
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

void DeflateBlock(std::span<const std::uint8_t> src, std::vector<std::uint8_t>& out) {
  thread_local Deflater deflater;
  z_stream& z = deflater.z;
  deflateReset(&z);
  out.resize(deflateBound(&z, src.size()));
  z.next_in = const_cast<Bytef*>(src.data());
  z.avail_in = static_cast<uInt>(src.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("result stream: deflate failed");
  }
  out.resize(out.size() - z.avail_out);
  out.shrink_to_fit();
}

// Fewer blocks than this are packed by the caller alone: waking a helper would cost more.
constexpr std::size_t kFewestSharedBlocks = 4;
constexpr unsigned kMostHelpers = 3;
// A larger first write is packed in the caller's time rather than copied for the helpers.
constexpr std::size_t kLargestBackgroundWrite = std::size_t{64} << 20;

// Block work for the helpers: body(i) for every i below count, taken in turn by whoever
// works on it.
struct BlockJob {
  std::size_t count = 0;
  std::function<void(std::size_t)> body;
  // Run once by the thread that ends a job which did every block.
  std::function<void()> whenDone;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};  // a body failed or the job was stopped: take no more
  // Under the helpers' mutex.
  std::exception_ptr error;  // the first failure
  int inside = 0;            // threads working on it
  bool stopped = false;
  bool ended = false;  // nobody inside and nothing more will be taken
};

// A few threads that take part in packing and unpacking the blocks of large streams. The
// blocks are independent, so which thread does one does not change its bytes. Whoever waits
// for a job works on it too: a job ends even when every helper is busy elsewhere.
class BlockHelpers {
 public:
  static BlockHelpers& Instance() {
    // Never destroyed: streams may still be packed while statics go away.
    static BlockHelpers* helpers =
        new BlockHelpers(std::min(kMostHelpers, static_cast<unsigned>(UsableCores()) - 1));
    return *helpers;
  }

  bool Any() const { return !threads_.empty(); }

  // Hands the job to the helpers; it is theirs until Join or Stop.
  void Start(const std::shared_ptr<BlockJob>& job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(job);
    }
    work_.notify_all();
  }

  // Works on the job until nothing is left to take, then waits for the others inside.
  void Join(BlockJob& job) {
    std::unique_lock lock(mutex_);
    if (!job.ended) {
      ++job.inside;
      lock.unlock();
      Work(job);
      lock.lock();
      Leave(job);
      idle_.wait(lock, [&] { return job.ended; });
    }
    Forget(job);
  }

  // No block is started any more; waits for those being done.
  void Stop(BlockJob& job) {
    std::unique_lock lock(mutex_);
    job.stopped = true;
    job.stop = true;
    idle_.wait(lock, [&] { return job.inside == 0; });
    job.ended = true;
    Forget(job);
  }

  // No block is started any more; nobody waits for those being done.
  void Abandon(BlockJob& job) {
    std::lock_guard lock(mutex_);
    job.stopped = true;
    job.stop = true;
    Forget(job);
  }

  // Runs body(i) for every i below count; passes on the first exception thrown by a body,
  // after every thread has left the job.
  void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    auto job = std::make_shared<BlockJob>();
    job->count = count;
    job->body = body;
    if (Any() && count >= kFewestSharedBlocks) Start(job);
    Join(*job);
    if (job->error) std::rethrow_exception(job->error);
  }

 private:
  explicit BlockHelpers(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); }).detach();
  }

  static bool Exhausted(const BlockJob& job) {
    return job.stop.load() || job.next.load() >= job.count;
  }

  void Work(BlockJob& job) {
    while (!job.stop.load(std::memory_order_relaxed)) {
      const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
      if (i >= job.count) return;
      try {
        job.body(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!job.error) job.error = std::current_exception();
        job.stop = true;
        return;
      }
    }
  }

  // Under mutex_.
  void Leave(BlockJob& job) {
    if (--job.inside > 0 || job.ended || !Exhausted(job)) return;
    job.ended = true;
    if (!job.error && !job.stopped && job.whenDone) job.whenDone();
    idle_.notify_all();
  }

  // Under mutex_: the job leaves the queue once it has ended.
  void Forget(BlockJob& job) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](auto& q) { return q.get() == &job; });
    if (it != queue_.end()) queue_.erase(it);
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return !queue_.empty(); });
      const std::shared_ptr<BlockJob> job = queue_.front();
      if (job->ended || Exhausted(*job)) {
        queue_.pop_front();  // nothing left to take: whoever waits only waits for those inside
        continue;
      }
      ++job->inside;
      lock.unlock();
      Work(*job);
      lock.lock();
      Leave(*job);
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<BlockJob>> queue_;
  std::vector<std::thread> threads_;
};

void ForEachBlock(std::size_t count, const std::function<void(std::size_t)>& body) {
  BlockHelpers::Instance().ForEach(count, body);
}
}  // namespace

// Blocks deflated one by one; an empty block holds zeros. One block at a time is open
// (inflated) for reading and writing and deflated again when another one is opened.
struct ResultStream::Compressed {
  struct Block {
    std::vector<std::uint8_t> bytes;  // deflated; none: zeros
    std::size_t length = 0;           // plain bytes deflated into them
  };
  std::vector<Block> blocks;
  std::vector<std::uint8_t> open = std::vector<std::uint8_t>(kBlockSize);
  std::size_t openIndex = kNoBlock;
  bool dirty = false;
};

// A pack running on the helpers: the plain bytes are the job's until it ends; the last
// thread out of a job that did every block lets them go.
struct ResultStream::Packing {
  std::shared_ptr<BlockJob> job;
  struct Work {
    std::vector<std::uint8_t> plain;
    std::unique_ptr<Compressed> packed;
    bool done = false;
  };
  std::shared_ptr<Work> work;
  std::size_t openBlock = kNoBlock;  // left out of the pack, to be held open after it
  std::vector<std::uint8_t> open;
};

ResultStream::ResultStream() = default;
ResultStream::~ResultStream() {
  if (packing_) BlockHelpers::Instance().Abandon(*packing_->job);
}

std::size_t ResultStream::BlockLength(std::size_t block) const {
  const auto start = static_cast<std::int64_t>(block * kBlockSize);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - start, 0, kBlockSize));
}

void ResultStream::InflateBlock(std::size_t block, std::span<std::uint8_t> dst) const {
  if (block >= compressed_->blocks.size() || compressed_->blocks[block].bytes.empty()) return;
  const auto& src = compressed_->blocks[block].bytes;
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
  Compressed::Block& out = c.blocks[c.openIndex];
  DeflateBlock(std::span(c.open.data(), length), out.bytes);
  out.length = length;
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

void ResultStream::Pack(bool background, std::size_t open) {
  auto packed = std::make_unique<Compressed>();
  const std::size_t count = BlockCount(size_);
  packed->blocks.resize(count);
  // Blocks kept from before the switch to plain that nothing has changed since are taken as
  // they are: deflating the same bytes again gives the same block.
  std::vector<std::size_t> changed;
  changed.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i == open) continue;
    Compressed::Block* kept =
        compressed_ && i < compressed_->blocks.size() ? &compressed_->blocks[i] : nullptr;
    if (kept && !kept->bytes.empty() && kept->length == BlockLength(i)) {
      packed->blocks[i] = std::move(*kept);
    } else {
      changed.push_back(i);
    }
  }
  std::vector<std::uint8_t> openBytes;
  if (open != kNoBlock) {
    openBytes.assign(
        plain_.begin() + static_cast<std::ptrdiff_t>(open * kBlockSize),
        plain_.begin() + static_cast<std::ptrdiff_t>(open * kBlockSize + BlockLength(open)));
  }
  if (background && BlockHelpers::Instance().Any() && changed.size() >= kFewestSharedBlocks) {
    auto work = std::make_shared<Packing::Work>();
    work->plain = std::move(plain_);
    work->packed = std::move(packed);
    auto job = std::make_shared<BlockJob>();
    job->count = changed.size();
    job->body = [work, changed = std::move(changed), size = size_](std::size_t k) {
      const std::size_t i = changed[k];
      const auto length = static_cast<std::size_t>(
          std::min<std::int64_t>(size - static_cast<std::int64_t>(i * kBlockSize), kBlockSize));
      Compressed::Block& block = work->packed->blocks[i];
      DeflateBlock(std::span(work->plain.data() + i * kBlockSize, length), block.bytes);
      block.length = length;
    };
    job->whenDone = [w = work.get()] {
      std::vector<std::uint8_t>().swap(w->plain);
      w->done = true;
    };
    packing_ = std::make_unique<Packing>(Packing{job, std::move(work), open, std::move(openBytes)});
    compressed_.reset();
    unpacked_ = false;
    BlockHelpers::Instance().Start(job);
    return;
  }
  ForEachBlock(changed.size(), [&](std::size_t k) {
    const std::size_t i = changed[k];
    Compressed::Block& block = packed->blocks[i];
    DeflateBlock(std::span(plain_.data() + i * kBlockSize, BlockLength(i)), block.bytes);
    block.length = BlockLength(i);
  });
  compressed_ = std::move(packed);
  std::vector<std::uint8_t>().swap(plain_);
  unpacked_ = false;
  HoldOpen(open, openBytes);
}

void ResultStream::HoldOpen(std::size_t block, std::span<const std::uint8_t> bytes) const {
  if (block == kNoBlock) return;
  Compressed& c = *compressed_;
  std::fill(std::copy(bytes.begin(), bytes.end(), c.open.begin()), c.open.end(), 0);
  c.openIndex = block;
  c.dirty = true;
}

void ResultStream::Settle(bool wantPlain) const {
  if (!packing_) return;
  const std::unique_ptr<Packing> packing = std::move(packing_);
  BlockHelpers& helpers = BlockHelpers::Instance();
  if (wantPlain) {
    helpers.Stop(*packing->job);
  } else {
    helpers.Join(*packing->job);
  }
  Packing::Work& work = *packing->work;
  compressed_ = std::move(work.packed);
  if (work.done) {
    HoldOpen(packing->openBlock, packing->open);
    return;
  }
  // Stopped, or a block failed: the content is still plain, and the blocks done are kept.
  plain_ = std::move(work.plain);
  unpacked_ = true;
  std::vector<std::uint8_t>().swap(compressed_->open);
}

void ResultStream::CompressInBackground() {
  if (level_ == kCompressed) return;
  try {
    Pack(true);
  } catch (const std::exception&) {
    // Packed in the caller's time (one core, or a short stream) and failed: as when a pack in
    // the background fails, the content stays plain until the stream next changes.
    unpacked_ = true;
  }
  level_ = kCompressed;
}

void ResultStream::ForgetKeptBlocks(std::int64_t from, std::int64_t to) {
  if (!compressed_ || from >= to) return;
  auto& blocks = compressed_->blocks;
  const auto first = static_cast<std::size_t>(from) / kBlockSize;
  const std::size_t last = std::min(blocks.size(), BlockCount(to));
  for (std::size_t i = first; i < last; ++i) blocks[i] = {};
}

void ResultStream::SetLevel(int level) {
  level = level == kPlain ? kPlain : kCompressed;
  if (level == level_) return;
  // Back to plain while packing: the pack stops, the plain bytes are all still there.
  Settle(level == kPlain);
  if (level == kCompressed) {
    Pack();
  } else if (unpacked_) {
    unpacked_ = false;
  } else {
    plain_ = PlainCopy();
    // The blocks stay beside the plain bytes, so that switching back deflates only what
    // changed in between; the open block's packed bytes may be stale.
    Compressed& c = *compressed_;
    if (c.dirty && c.openIndex < c.blocks.size()) c.blocks[c.openIndex] = {};
    c.openIndex = kNoBlock;
    c.dirty = false;
    std::vector<std::uint8_t>().swap(c.open);
  }
  level_ = level;
}

void ResultStream::Adopt(std::vector<std::uint8_t> bytes, int level) {
  Settle(true);
  compressed_.reset();
  plain_ = std::move(bytes);
  size_ = static_cast<std::int64_t>(plain_.size());
  position_ = 0;
  level_ = level == kPlain ? kPlain : kCompressed;
  unpacked_ = level_ == kCompressed;
}

void ResultStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(position, 0); }

std::size_t ResultStream::Read(std::span<std::uint8_t> dst) {
  Settle(false);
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

void ResultStream::WriteThroughOpenBlock(std::span<const std::uint8_t> src) {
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

void ResultStream::Write(std::span<const std::uint8_t> src) {
  Settle(false);
  if (src.empty()) return;
  if (unpacked_) Pack();
  const std::int64_t end = position_ + static_cast<std::int64_t>(src.size());
  if (level_ == kPlain) {
    ForgetKeptBlocks(std::min(position_, size_), end);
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
  // The first write of many blocks into an empty stream: the blocks are packed in the
  // background from a copy, the last one is held open, as writing them one by one leaves it.
  const std::size_t blocks = BlockCount(end);
  if (size_ == 0 && position_ == 0 && blocks > kFewestSharedBlocks &&
      src.size() <= kLargestBackgroundWrite && BlockHelpers::Instance().Any()) {
    plain_.assign(src.begin(), src.end());
    size_ = end;
    position_ = end;
    Pack(true, blocks - 1);
    return;
  }
  // The blocks the write fills whole are deflated straight from `src`, several at a time,
  // as the open block would have been one after another. The last block it touches stays
  // open, as it would.
  const auto start = static_cast<std::size_t>(position_);
  const std::size_t first = (start + kBlockSize - 1) / kBlockSize;
  const std::size_t last = static_cast<std::size_t>(end - 1) / kBlockSize;
  if (first >= last) {
    WriteThroughOpenBlock(src);
    return;
  }
  std::vector<Compressed::Block> whole(last - first);
  ForEachBlock(whole.size(), [&](std::size_t k) {
    DeflateBlock(src.subspan((first + k) * kBlockSize - start, kBlockSize), whole[k].bytes);
    whole[k].length = kBlockSize;
  });
  const std::size_t head = first * kBlockSize - start;
  WriteThroughOpenBlock(src.first(head));
  Compressed& c = *compressed_;
  if (c.openIndex >= first && c.openIndex < last) {
    c.openIndex = kNoBlock;  // overwritten whole
    c.dirty = false;
  } else {
    FlushOpenBlock();  // at the length it has before the stream grows, as it would be
  }
  if (c.blocks.size() < last) c.blocks.resize(last);
  std::move(whole.begin(), whole.end(), c.blocks.begin() + static_cast<std::ptrdiff_t>(first));
  position_ = static_cast<std::int64_t>(last * kBlockSize);
  size_ = std::max(size_, position_);
  WriteThroughOpenBlock(src.subspan(last * kBlockSize - start));
}

void ResultStream::SetSize(std::int64_t size) {
  Settle(false);
  size = std::max<std::int64_t>(size, 0);
  if (unpacked_) Pack();
  if (level_ == kPlain) {
    ForgetKeptBlocks(std::min(size, size_), std::max(size, size_));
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
  Settle(true);
  std::vector<std::uint8_t>().swap(plain_);
  compressed_.reset();
  if (level_ == kCompressed) compressed_ = std::make_unique<Compressed>();
  unpacked_ = false;
  size_ = 0;
  position_ = 0;
}

std::vector<std::uint8_t> ResultStream::PlainCopy() const {
  Settle(false);
  if (HoldsPlain()) return plain_;
  const std::size_t count = BlockCount(size_);
  // Room for whole blocks, so that every block inflates into a full-size window.
  std::vector<std::uint8_t> out(count * kBlockSize);
  ForEachBlock(count, [&](std::size_t i) {
    const std::span<std::uint8_t> dst(out.data() + i * kBlockSize, kBlockSize);
    if (i == compressed_->openIndex) {
      std::copy_n(compressed_->open.begin(), BlockLength(i), dst.begin());
    } else {
      InflateBlock(i, dst);
    }
  });
  out.resize(static_cast<std::size_t>(size_));
  return out;
}

std::span<const std::uint8_t> ResultStream::PackedBlock(std::size_t block) const {
  Settle(false);
  if (HoldsPlain() || block >= compressed_->blocks.size() ||
      (block == compressed_->openIndex && compressed_->dirty)) {
    return {};
  }
  return compressed_->blocks[block].bytes;
}

std::size_t ResultStream::StoredBytes() const {
  Settle(false);
  std::size_t total = HoldsPlain() ? plain_.size() : 0;
  if (!compressed_) return total;
  if (!HoldsPlain() && compressed_->openIndex != kNoBlock) total += kBlockSize;
  for (const auto& block : compressed_->blocks) total += block.bytes.size();
  return total;
}

StreamSnapshot::StreamSnapshot(const ResultStream& stream) {
  stream.Settle(false);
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
