#include "model/results/syp_container.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "model/byte_io.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/replacement_file.h"

namespace wb {
namespace {

constexpr std::size_t kOutChunk = 1 << 20;
constexpr std::size_t kInChunk = 1 << 20;
// Deflate cannot pack more than about 1032 plain bytes into one byte; a header that claims
// more is damaged, and is refused before anything trusts its size.
constexpr std::uint64_t kMaxInflateRatio = 1040;
constexpr std::size_t kSizeOffset = 6;

[[noreturn]] void Fail(ResultsFileCode code, const std::string& what) {
  throw ResultsFileFailure(code, what);
}

std::array<std::uint8_t, kSypHeaderSize> MakeHeader(int level, std::uint64_t plainSize) {
  std::array<std::uint8_t, kSypHeaderSize> header{};
  std::copy(kSypMagic.begin(), kSypMagic.end(), header.begin());
  header[4] = kSypContainerVersion;
  header[5] = static_cast<std::uint8_t>(level);
  PutLE<std::uint64_t>(header, kSizeOffset, plainSize);
  return header;
}

}  // namespace

// ---- Worker pool ------------------------------------------------------------------------

unsigned DefaultSypThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::packaged_task<void()>> queue;
  bool stopping = false;
  std::vector<std::thread> threads;
};

WorkerPool::WorkerPool(unsigned threads) : s_(std::make_unique<State>()) {
  for (unsigned i = 0; i < threads; ++i) {
    s_->threads.emplace_back([s = s_.get()] {
      pthread_setname_np(pthread_self(), "wb-pack");  // tells the threads apart in a profile
      for (;;) {
        std::packaged_task<void()> task;
        {
          std::unique_lock lock(s->mutex);
          s->wake.wait(lock, [s] { return s->stopping || !s->queue.empty(); });
          if (s->stopping) return;
          task = std::move(s->queue.front());
          s->queue.pop_front();
        }
        task();
      }
    });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(s_->mutex);
    s_->stopping = true;
  }
  s_->wake.notify_all();
  for (std::thread& t : s_->threads) t.join();
}

unsigned WorkerPool::Threads() const { return static_cast<unsigned>(s_->threads.size()); }

std::future<void> WorkerPool::Run(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  std::future<void> done = packaged.get_future();
  if (s_->threads.empty()) {
    packaged();
    return done;
  }
  {
    std::lock_guard lock(s_->mutex);
    s_->queue.push_back(std::move(packaged));
  }
  s_->wake.notify_one();
  return done;
}

// ---- Writer ------------------------------------------------------------------------------

namespace {

constexpr std::size_t kWindow = 32 * 1024;
constexpr std::size_t kZlibHeaderSize = 2;

// The two bytes zlib itself puts before a stream deflated at `level` with a 32 KB window.
std::array<std::uint8_t, kZlibHeaderSize> ZlibHeader(int level) {
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

// One raw deflater per thread, reset for every block: setting one up costs more than a block.
struct RawDeflater {
  z_stream z{};
  int level = -1;
  ~RawDeflater() {
    if (level >= 0) deflateEnd(&z);
  }
  z_stream& For(int wanted) {
    if (level == wanted) {
      deflateReset(&z);
      return z;
    }
    if (level >= 0) deflateEnd(&z);
    level = -1;
    z = z_stream{};
    if (deflateInit2(&z, wanted, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
    level = wanted;
    return z;
  }
};

}  // namespace

// A block of plain content on its way to the file.
struct SypBlock {
  std::vector<std::uint8_t> plain;       // its bytes (kSypBlockSize reserved, reused)
  std::vector<std::uint8_t> dictionary;  // the plain bytes just before it, up to 32 KB
  std::vector<std::uint8_t> packed;
  uLong adler = 0;
  bool last = false;

  void Deflate(int level) {
    thread_local RawDeflater deflater;
    z_stream& z = deflater.For(level);
    if (!dictionary.empty()) {
      deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size()));
    }
    // Room for the worst case and the flush markers, so that one call does it all.
    packed.resize(deflateBound(&z, plain.size()) + 64);
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0) {
      throw ResultsFileFailure(ResultsFileCode::kOther, "deflate failed");
    }
    packed.resize(packed.size() - z.avail_out);
    adler = adler32(adler32(0, nullptr, 0), plain.data(), static_cast<uInt>(plain.size()));
  }
};

struct SypWriter::State {
  std::unique_ptr<files::ReplacementFile> file;
  files::SaveResult failure;
  int level = kSypSaveLevel;
  unsigned threads = 1;
  std::uint64_t plainSent = 0;    // plain bytes handed to blocks
  std::uint64_t packedBytes = 0;  // of the zlib stream written so far
  uLong adler = 0;                // of the plain bytes written so far
  std::unique_ptr<SypBlock> filling = std::make_unique<SypBlock>();
  std::vector<std::unique_ptr<SypBlock>> spare;
  struct Sent {
    std::unique_ptr<SypBlock> block;
    std::future<void> done;
  };
  std::deque<Sent> sent;
  // Declared last, so it goes first: no task outlives its block.
  std::unique_ptr<WorkerPool> pool;
};

SypWriter::SypWriter(std::unique_ptr<State> state) : s_(std::move(state)) {}

SypWriter::Created SypWriter::Create(const std::filesystem::path& target, int level,
                                     unsigned threads) {
  auto state = std::make_unique<State>();
  auto [file, created] = files::ReplacementFile::Create(target);
  if (!file) return {nullptr, created};
  state->file = std::move(file);
  state->level = level;
  state->threads = threads == 0 ? DefaultSypThreads() : threads;
  state->adler = adler32(0, nullptr, 0);
  state->filling->plain.reserve(kSypBlockSize);
  std::unique_ptr<SypWriter> writer(new SypWriter(std::move(state)));
  State& s = *writer->s_;
  const auto header = MakeHeader(level, 0);
  const auto zlibHeader = ZlibHeader(level);
  files::SaveResult written = s.file->Write(header);
  if (written) written = s.file->Write(zlibHeader);
  if (!written) return {nullptr, written};  // the temporary file goes with the writer
  s.packedBytes = zlibHeader.size();
  return {std::move(writer), {}};
}

SypWriter::~SypWriter() { s_->pool.reset(); }

unsigned SypWriter::Threads() const { return s_->threads; }

const files::SaveResult& SypWriter::WriteFailure() const { return s_->failure; }

void SypWriter::FailWrite(const files::SaveResult& answer, const std::string& what) {
  s_->failure = answer;
  Fail(ResultsFileCode::kReadWrite, what);
}

void SypWriter::SendBlock(bool last) {
  State& s = *s_;
  std::unique_ptr<SypBlock> block = std::move(s.filling);
  block->last = last;
  // The next block is primed with the end of this one.
  if (s.spare.empty()) {
    s.filling = std::make_unique<SypBlock>();
    s.filling->plain.reserve(kSypBlockSize);
  } else {
    s.filling = std::move(s.spare.back());
    s.spare.pop_back();
    s.filling->plain.clear();
  }
  const std::size_t keep = std::min(kWindow, block->plain.size());
  s.filling->dictionary.assign(block->plain.end() - static_cast<std::ptrdiff_t>(keep),
                               block->plain.end());
  s.plainSent += block->plain.size();
  // One block alone (a small file) is deflated here: threads would only cost.
  if (!s.pool && !(last && s.sent.empty())) {
    s.pool = std::make_unique<WorkerPool>(s.threads > 1 ? s.threads : 0);
  }
  SypBlock* raw = block.get();
  const int level = s.level;
  std::future<void> done;
  if (s.pool) {
    done = s.pool->Run([raw, level] { raw->Deflate(level); });
  } else {
    std::promise<void> now;
    raw->Deflate(level);
    now.set_value();
    done = now.get_future();
  }
  s.sent.push_back({std::move(block), std::move(done)});
  // A bounded number of blocks waits, so memory stays small whatever the content.
  WriteBlocks(2 * static_cast<std::size_t>(s.threads));
}

void SypWriter::WriteBlocks(std::size_t waiting) {
  State& s = *s_;
  while (!s.sent.empty()) {
    State::Sent& front = s.sent.front();
    if (s.sent.size() <= waiting &&
        front.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return;
    }
    front.done.get();  // passes on a failure of the deflater
    SypBlock& block = *front.block;
    if (const files::SaveResult written = s.file->Write(block.packed); !written) {
      FailWrite(written, "cannot write " + s.file->WrittenPath().string());
    }
    s.packedBytes += block.packed.size();
    s.adler = adler32_combine(s.adler, block.adler, static_cast<z_off_t>(block.plain.size()));
    s.spare.push_back(std::move(front.block));
    s.sent.pop_front();
  }
}

void SypWriter::Write(std::span<const std::uint8_t> bytes) {
  State& s = *s_;
  while (!bytes.empty()) {
    std::vector<std::uint8_t>& plain = s.filling->plain;
    const std::size_t n = std::min(bytes.size(), kSypBlockSize - plain.size());
    plain.insert(plain.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    bytes = bytes.subspan(n);
    if (plain.size() == kSypBlockSize) SendBlock(false);
  }
}

std::uint64_t SypWriter::PlainWritten() const { return s_->plainSent + s_->filling->plain.size(); }

std::uint64_t SypWriter::Commit() {
  State& s = *s_;
  SendBlock(true);
  WriteBlocks(0);
  std::array<std::uint8_t, 4> trailer{};
  for (int i = 0; i < 4; ++i)
    trailer[static_cast<std::size_t>(i)] = (s.adler >> (24 - 8 * i)) & 0xFF;
  const std::string written = s.file->WrittenPath().string();
  if (const files::SaveResult answer = s.file->Write(trailer); !answer) {
    FailWrite(answer, "cannot write " + written);
  }
  s.packedBytes += trailer.size();
  const std::uint64_t packed = kSypHeaderSize + s.packedBytes;
  const auto header = MakeHeader(s.level, s.plainSent);
  const ssize_t patched =
      ::pwrite(s.file->Descriptor(), header.data() + kSizeOffset, 8, kSizeOffset);
  if (patched != 8) {
    FailWrite({files::SaveResult::kNotWritten, patched < 0 ? errno : EIO},
              "cannot write " + written);
  }
  if (const files::SaveResult answer = s.file->Commit(); !answer) {
    FailWrite(answer, "cannot replace " + written);
  }
  return packed;
}

// ---- Reader ------------------------------------------------------------------------------

namespace {
// Below this plain size a file is inflated in the reading thread: a thread would only cost.
constexpr std::uint64_t kSmallestThreadedRead = 4 << 20;
constexpr std::size_t kPiecesAhead = 8;
}  // namespace

struct SypReader::State {
  int fd = -1;
  unsigned threads = 1;
  std::uint64_t fileSize = 0;
  std::uint64_t plainSize = 0;
  std::uint64_t position = 0;  // plain bytes handed out
  std::uint64_t produced = 0;  // plain bytes inflated
  z_stream z{};
  bool zOpen = false;
  bool streamEnded = false;
  // Sized by the header: a small file does not pay for the large buffers.
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
  std::size_t outBegin = 0;  // ready bytes are out[outBegin, outEnd)
  std::size_t outEnd = 0;

  // Inflating ahead on a thread of its own: pieces go from `spare` to `full` and back, the
  // one being read sits in `out`.
  struct Piece {
    std::vector<std::uint8_t> bytes;
    std::size_t length = 0;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Piece> full;
  std::vector<std::vector<std::uint8_t>> spare;
  bool aheadDone = false;  // the whole stream inflated and checked, or a failure
  bool stopping = false;
  std::exception_ptr failure;
  std::thread ahead;
};

SypReader::SypReader(std::unique_ptr<State> state) : s_(std::move(state)) {}

SypReader::~SypReader() {
  if (s_->ahead.joinable()) {
    {
      std::lock_guard lock(s_->mutex);
      s_->stopping = true;
    }
    s_->changed.notify_all();
    s_->ahead.join();
  }
  if (s_->zOpen) inflateEnd(&s_->z);
  if (s_->fd >= 0) ::close(s_->fd);
}

std::unique_ptr<SypReader> SypReader::Open(const std::filesystem::path& path, unsigned threads) {
  // Only a regular file is read (not a pipe, a device or a folder), without waiting.
  const int fd = files::OpenRegularFile(path);
  if (fd < 0) return nullptr;
  auto state = std::make_unique<State>();
  state->fd = fd;
  state->threads = threads == 0 ? DefaultSypThreads() : threads;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return nullptr;
  }
  state->fileSize = static_cast<std::uint64_t>(end);
  return std::unique_ptr<SypReader>(new SypReader(std::move(state)));
}

void SypReader::ReadHeader() {
  State& s = *s_;
  std::array<std::uint8_t, kSypHeaderSize> header{};
  std::size_t got = 0;
  while (got < header.size()) {
    const ssize_t n = ::read(s.fd, header.data() + got, header.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(ResultsFileCode::kReadWrite, "cannot read the header");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < header.size() || !std::equal(kSypMagic.begin(), kSypMagic.end(), header.begin()) ||
      header[4] != kSypContainerVersion) {
    Fail(ResultsFileCode::kWrongFormat, "not a results file");
  }
  s.plainSize = GetLE<std::uint64_t>(header, kSizeOffset);
  const std::uint64_t packed = s.fileSize - kSypHeaderSize;
  if (s.plainSize / kMaxInflateRatio > packed) {
    Fail(ResultsFileCode::kReadWrite, "the plain size does not fit the packed bytes");
  }
  if (inflateInit(&s.z) != Z_OK) Fail(ResultsFileCode::kNoMemory, "inflateInit");
  s.zOpen = true;
  s.in.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(packed, 1, kInChunk)));
  if (s.threads > 1 && s.plainSize >= kSmallestThreadedRead) {
    // The pieces circulate through `out`, so it is one of them.
    s.out.resize(kOutChunk);
    for (std::size_t i = 0; i < kPiecesAhead; ++i) s.spare.emplace_back(kOutChunk);
    s.threads = 2;
    s.ahead = std::thread([this] { InflateAhead(); });
  } else {
    s.out.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(s.plainSize, 1, kOutChunk)));
    s.threads = 1;
  }
}

std::uint64_t SypReader::PlainSize() const { return s_->plainSize; }
std::uint64_t SypReader::Position() const { return s_->position; }
std::uint64_t SypReader::FileSize() const { return s_->fileSize; }
unsigned SypReader::Threads() const { return s_->threads; }

// The thread that inflates ahead: whole pieces in order, then the check of the stream's end.
// A failure is handed to the reader after the pieces before it.
void SypReader::InflateAhead() {
  State& s = *s_;
  pthread_setname_np(pthread_self(), "wb-inflate");
  try {
    while (s.produced < s.plainSize) {
      std::vector<std::uint8_t> bytes;
      {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&s] { return s.stopping || !s.spare.empty(); });
        if (s.stopping) return;
        bytes = std::move(s.spare.back());
        s.spare.pop_back();
      }
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), s.plainSize - s.produced));
      std::size_t length = 0;
      while (length < want) length += Inflate(bytes.data() + length, want - length);
      {
        std::lock_guard lock(s.mutex);
        s.full.push_back({std::move(bytes), length});
      }
      s.changed.notify_all();
    }
    CheckStreamEnd();
  } catch (...) {
    std::lock_guard lock(s.mutex);
    s.failure = std::current_exception();
  }
  {
    std::lock_guard lock(s.mutex);
    s.aheadDone = true;
  }
  s.changed.notify_all();
}

// The next piece of plain bytes into out[outBegin, outEnd); never past the plain size of the
// header.
void SypReader::Fill() {
  State& s = *s_;
  if (s.plainSize == s.position) Fail(ResultsFileCode::kReadWrite, "the content ends early");
  if (!s.ahead.joinable()) {
    const std::uint64_t left = s.produced < s.plainSize ? s.plainSize - s.produced : 0;
    s.outBegin = 0;
    s.outEnd = Inflate(s.out.data(),
                       static_cast<std::size_t>(std::min<std::uint64_t>(s.out.size(), left)));
    return;
  }
  std::unique_lock lock(s.mutex);
  s.spare.push_back(std::move(s.out));
  s.changed.notify_all();
  s.changed.wait(lock, [&s] { return s.aheadDone || !s.full.empty(); });
  if (s.full.empty()) {
    s.out.clear();
    s.outBegin = s.outEnd = 0;
    if (s.failure) std::rethrow_exception(s.failure);
    Fail(ResultsFileCode::kReadWrite, "the content ends early");
  }
  State::Piece piece = std::move(s.full.front());
  s.full.pop_front();
  s.out = std::move(piece.bytes);
  s.outBegin = 0;
  s.outEnd = piece.length;
}

// Inflates at least one and at most `want` bytes into `out` (want is within what remains).
std::size_t SypReader::Inflate(std::uint8_t* out, std::size_t want) {
  State& s = *s_;
  if (s.produced == s.plainSize || s.streamEnded || want == 0) {
    Fail(ResultsFileCode::kReadWrite, "the content ends early");
  }
  want = std::min<std::size_t>(want, std::numeric_limits<uInt>::max());
  s.z.next_out = out;
  s.z.avail_out = static_cast<uInt>(want);
  while (s.z.avail_out == want) {
    if (s.z.avail_in == 0) {
      ssize_t n = 0;
      do n = ::read(s.fd, s.in.data(), s.in.size());
      while (n < 0 && errno == EINTR);
      if (n < 0) Fail(ResultsFileCode::kReadWrite, "cannot read the file");
      if (n == 0) Fail(ResultsFileCode::kReadWrite, "the packed stream ends early");
      s.z.next_in = s.in.data();
      s.z.avail_in = static_cast<uInt>(n);
    }
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.streamEnded = true;
      if (s.z.avail_out == want) Fail(ResultsFileCode::kReadWrite, "the content ends early");
    } else if (rc == Z_MEM_ERROR) {
      Fail(ResultsFileCode::kNoMemory, "inflate: out of memory");
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      Fail(ResultsFileCode::kReadWrite, "the packed stream is broken");
    }
  }
  const std::size_t n = want - s.z.avail_out;
  s.produced += n;
  return n;
}

std::span<const std::uint8_t> SypReader::ReadSome(std::size_t max) {
  State& s = *s_;
  if (max == 0) return {};
  if (s.outBegin == s.outEnd) Fill();
  const std::size_t n = std::min(max, s.outEnd - s.outBegin);
  const std::span<const std::uint8_t> view(s.out.data() + s.outBegin, n);
  s.outBegin += n;
  s.position += n;
  return view;
}

void SypReader::ReadExact(std::span<std::uint8_t> dst) {
  State& s = *s_;
  if (dst.size() > Remaining()) Fail(ResultsFileCode::kReadWrite, "the content ends early");
  // What is ready first; then, inflating here, a large read inflates straight into its place.
  while (!dst.empty() &&
         (s.outBegin != s.outEnd || dst.size() < s.out.size() || s.ahead.joinable())) {
    const auto piece = ReadSome(dst.size());
    std::memcpy(dst.data(), piece.data(), piece.size());
    dst = dst.subspan(piece.size());
  }
  while (!dst.empty()) {
    const std::size_t n = Inflate(dst.data(), dst.size());
    s.position += n;
    dst = dst.subspan(n);
  }
}

// After the last plain byte the stream must end: no byte beyond the size, the checksum right.
void SypReader::CheckStreamEnd() {
  State& s = *s_;
  std::uint8_t extra = 0;
  while (!s.streamEnded) {
    if (s.z.avail_in == 0) {
      ssize_t n = 0;
      do n = ::read(s.fd, s.in.data(), s.in.size());
      while (n < 0 && errno == EINTR);
      if (n <= 0) Fail(ResultsFileCode::kReadWrite, "the packed stream ends early");
      s.z.next_in = s.in.data();
      s.z.avail_in = static_cast<uInt>(n);
    }
    s.z.next_out = &extra;
    s.z.avail_out = 1;
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (s.z.avail_out == 0) Fail(ResultsFileCode::kReadWrite, "more content than the header says");
    if (rc == Z_STREAM_END)
      s.streamEnded = true;
    else if (rc != Z_OK && rc != Z_BUF_ERROR)
      Fail(ResultsFileCode::kReadWrite, "broken stream");
  }
}

void SypReader::Finish() {
  State& s = *s_;
  while (Remaining() > 0) ReadSome(std::numeric_limits<std::size_t>::max());
  if (!s.ahead.joinable()) {
    CheckStreamEnd();
    return;
  }
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&s] { return s.aheadDone; });
  if (s.failure) std::rethrow_exception(s.failure);
}

}  // namespace wb
