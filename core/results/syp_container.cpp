/*
 * Reads and writes the results container: a header, then one zlib stream. The header holds the
 * magic, the version at byte 4, the compression level at byte 5 and the plain size as 64-bit
 * little-endian at byte 6. SypWriter goes Create, Write calls, Commit: it deflates into a
 * temporary file beside the target, patches the size at commit and renames the file over the
 * target. Its destructor deletes an uncommitted file. SypReader goes Open, ReadHeader, reads,
 * Finish, inflating through a 1 MiB buffer and never past the header's plain size. PackSyp builds
 * the same format in memory in one call.
 */
#include "core/results/syp_container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "core/model/byte_io.h"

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

// Resumes after partial writes and retries a write interrupted by a signal; any other error
// returns false with errno kept.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::array<std::uint8_t, kSypHeaderSize> MakeHeader(int level, std::uint64_t plainSize) {
  std::array<std::uint8_t, kSypHeaderSize> header{};
  std::copy(kSypMagic.begin(), kSypMagic.end(), header.begin());
  header[4] = kSypContainerVersion;
  header[5] = static_cast<std::uint8_t>(level);
  PutLE<std::uint64_t>(header, kSizeOffset, plainSize);
  return header;
}

// A name beside the target that no other save uses at the same moment.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, int attempt) {
  // The process id, a process-wide counter and the attempt keep names apart between processes,
  // saves and retries: target "a.syp", pid 42, counter 3 and attempt 0 give ".a.syp.42.3.0.tmp".
  static std::atomic<unsigned> counter{0};
  std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter++) + "." + std::to_string(attempt) + ".tmp";
  return target.parent_path() / name;
}

}  // namespace

// ---- Writer ------------------------------------------------------------------------------

struct SypWriter::State {
  std::filesystem::path target;
  std::filesystem::path temporary;
  int fd = -1;
  int level = kSypSaveLevel;
  z_stream z{};
  bool zOpen = false;
  bool committed = false;
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kOutChunk);
};

SypWriter::SypWriter(std::unique_ptr<State> state) : s_(std::move(state)) {}

std::unique_ptr<SypWriter> SypWriter::Create(const std::filesystem::path& target, int level) {
  // A folder in the way: no file can be created on that name, so nothing is written.
  struct stat existing {};
  const bool replaces = ::stat(target.c_str(), &existing) == 0;
  // Only a folder is refused here; a target that does not exist just means nothing is replaced.
  if (replaces && S_ISDIR(existing.st_mode)) return nullptr;
  auto state = std::make_unique<State>();
  state->target = target;
  state->level = level;
  for (int attempt = 0; attempt < 100 && state->fd < 0; ++attempt) {
    state->temporary = TemporaryNameFor(target, attempt);
    state->fd = ::open(state->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL never opens an existing file: on EEXIST the next name is tried, up to 100 of them,
    // while any other error stops at once.
    if (state->fd < 0 && errno != EEXIST) break;
  }
  if (state->fd < 0) return nullptr;
  // A file that is replaced keeps its permissions.
  if (replaces) ::fchmod(state->fd, existing.st_mode & 07777);
  std::unique_ptr<SypWriter> writer(new SypWriter(std::move(state)));
  State& s = *writer->s_;
  // The size field starts at 0, and Commit patches it once the total is known.
  const auto header = MakeHeader(level, 0);
  if (!WriteAll(s.fd, header.data(), header.size()) || deflateInit(&s.z, level) != Z_OK) {
    return nullptr;  // the destructor removes the temporary file
  }
  s.zOpen = true;
  return writer;
}

SypWriter::~SypWriter() {
  if (s_->zOpen) deflateEnd(&s_->z);
  if (s_->fd >= 0) ::close(s_->fd);
  if (!s_->committed) {
    std::error_code ignored;
    std::filesystem::remove(s_->temporary, ignored);
  }
}

// Each round hands deflate the whole buffer and writes what came out. A full buffer means more may
// be pending, and Z_FINISH goes on until Z_STREAM_END so the trailer is written.
void SypWriter::Drain(int flush) {
  State& s = *s_;
  int rc = Z_OK;
  do {
    s.z.next_out = s.out.data();
    s.z.avail_out = static_cast<uInt>(s.out.size());
    rc = deflate(&s.z, flush);
    if (rc == Z_STREAM_ERROR) Fail(ResultsFileCode::kOther, "deflate failed");
    const std::size_t produced = s.out.size() - s.z.avail_out;
    if (!WriteAll(s.fd, s.out.data(), produced)) {
      Fail(ResultsFileCode::kReadWrite, "cannot write " + s.temporary.string());
    }
  } while (s.z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}

void SypWriter::Write(std::span<const std::uint8_t> bytes) {
  State& s = *s_;
  while (!bytes.empty()) {
    // avail_in is a uInt, so larger spans go in pieces. Drain returns only once deflate has left
    // room, which means it took the whole piece.
    const std::size_t n = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    s.z.next_in = const_cast<Bytef*>(bytes.data());
    s.z.avail_in = static_cast<uInt>(n);
    Drain(Z_NO_FLUSH);
    bytes = bytes.subspan(n);
  }
}

std::uint64_t SypWriter::PlainWritten() const { return s_->z.total_in; }

std::uint64_t SypWriter::Commit() {
  State& s = *s_;
  s.z.next_in = nullptr;
  s.z.avail_in = 0;
  Drain(Z_FINISH);
  // For example, 5,000 deflated bytes give kSypHeaderSize + 5000, which is the file's length.
  const std::uint64_t packed = kSypHeaderSize + s.z.total_out;
  const auto header = MakeHeader(s.level, s.z.total_in);
  // Only the eight size bytes are rewritten; pwrite leaves the descriptor's offset alone.
  if (::pwrite(s.fd, header.data() + kSizeOffset, 8, kSizeOffset) != 8) {
    Fail(ResultsFileCode::kReadWrite, "cannot write " + s.temporary.string());
  }
  const int fd = s.fd;
  // Cleared before close so the destructor never closes it again, even when close fails.
  s.fd = -1;
  if (::close(fd) != 0) Fail(ResultsFileCode::kReadWrite, "cannot close " + s.temporary.string());
  // Until committed is set, any failure leaves the destructor to delete the temporary, and the
  // target stays untouched.
  if (std::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
    Fail(ResultsFileCode::kReadWrite, "cannot rename to " + s.target.string());
  }
  s.committed = true;
  return packed;
}

// ---- Reader ------------------------------------------------------------------------------

struct SypReader::State {
  int fd = -1;
  std::uint64_t fileSize = 0;
  std::uint64_t plainSize = 0;
  std::uint64_t position = 0;  // plain bytes handed out
  z_stream z{};
  bool zOpen = false;
  bool streamEnded = false;
  std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kInChunk);
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kOutChunk);
  std::size_t outBegin = 0;  // ready bytes are out[outBegin, outEnd)
  std::size_t outEnd = 0;
};

SypReader::SypReader(std::unique_ptr<State> state) : s_(std::move(state)) {}

SypReader::~SypReader() {
  if (s_->zOpen) inflateEnd(&s_->z);
  if (s_->fd >= 0) ::close(s_->fd);
}

std::unique_ptr<SypReader> SypReader::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto state = std::make_unique<State>();
  state->fd = fd;
  // The size comes from seeking to the end and back; a descriptor that cannot seek, such as a
  // pipe, is refused.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return nullptr;  // not a file one can read (a folder, a pipe)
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
  // A short header (end of file reached in the loop) is reported as the wrong format, like a wrong
  // magic or version.
  if (got < header.size() || !std::equal(kSypMagic.begin(), kSypMagic.end(), header.begin()) ||
      header[4] != kSypContainerVersion) {
    Fail(ResultsFileCode::kWrongFormat, "not a results file");
  }
  s.plainSize = GetLE<std::uint64_t>(header, kSizeOffset);
  const std::uint64_t packed = s.fileSize - kSypHeaderSize;
  // Dividing plainSize, rather than multiplying packed, keeps the test free of overflow for any
  // header value.
  if (s.plainSize / kMaxInflateRatio > packed) {
    Fail(ResultsFileCode::kReadWrite, "the plain size does not fit the packed bytes");
  }
  if (inflateInit(&s.z) != Z_OK) Fail(ResultsFileCode::kNoMemory, "inflateInit");
  s.zOpen = true;
}

std::uint64_t SypReader::PlainSize() const { return s_->plainSize; }
std::uint64_t SypReader::Position() const { return s_->position; }
std::uint64_t SypReader::FileSize() const { return s_->fileSize; }

// Inflates the next piece into the output buffer; never past the plain size of the header.
void SypReader::Fill() {
  State& s = *s_;
  // At most one buffer or what remains, so inflation stops at the header's size and leaves any
  // excess for Finish.
  const std::uint64_t left = s.plainSize - s.position;
  s.outBegin = 0;
  s.outEnd = Inflate(s.out.data(),
                     static_cast<std::size_t>(std::min<std::uint64_t>(s.out.size(), left)));
}

// Inflates at least one and at most `want` bytes into `out` (want is within what remains).
std::size_t SypReader::Inflate(std::uint8_t* out, std::size_t want) {
  State& s = *s_;
  const std::uint64_t left = s.plainSize - s.position;
  if (left == 0 || s.streamEnded) Fail(ResultsFileCode::kReadWrite, "the content ends early");
  want = std::min<std::size_t>(want, std::numeric_limits<uInt>::max());
  s.z.next_out = out;
  s.z.avail_out = static_cast<uInt>(want);
  // Loops until at least one byte comes out, reading up to 1 MiB of input whenever zlib has none.
  // Z_BUF_ERROR only asks for more input, which the next pass gives.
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
      // A stream that ended after producing bytes still returns them; the next call then fails as
      // ending early if the header promised more.
      if (s.z.avail_out == want) Fail(ResultsFileCode::kReadWrite, "the content ends early");
    } else if (rc == Z_MEM_ERROR) {
      Fail(ResultsFileCode::kNoMemory, "inflate: out of memory");
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      Fail(ResultsFileCode::kReadWrite, "the packed stream is broken");
    }
  }
  return want - s.z.avail_out;
}

std::span<const std::uint8_t> SypReader::ReadSome(std::size_t max) {
  State& s = *s_;
  if (max == 0) return {};
  // The view points into the reader's buffer and holds only until the next read refills it. For
  // example, ReadSome(10) with 4 bytes buffered returns those 4.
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
  // What is ready first; then a large read inflates straight into its place.
  while (!dst.empty() && (s.outBegin != s.outEnd || dst.size() < s.out.size())) {
    const auto piece = ReadSome(dst.size());
    std::memcpy(dst.data(), piece.data(), piece.size());
    dst = dst.subspan(piece.size());
  }
  while (!dst.empty()) {
    const std::size_t n = Inflate(dst.data(), dst.size());
    // Inflate does not count what it produces, so position advances here.
    s.position += n;
    dst = dst.subspan(n);
  }
}

void SypReader::Finish() {
  State& s = *s_;
  while (Remaining() > 0) ReadSome(std::numeric_limits<std::size_t>::max());
  // The stream must end here: no plain byte beyond the size, the checksum right.
  std::uint8_t extra = 0;
  // Inflates into a one-byte sink: any byte produced lies beyond the header's size, and
  // Z_STREAM_END comes only after zlib has checked the trailer's checksum.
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

std::vector<std::uint8_t> PackSyp(std::span<const std::uint8_t> plain, int level) {
  // compressBound is compress2's worst case, so one call fits; the vector is trimmed to the real
  // size afterwards.
  uLongf packed = compressBound(plain.size());
  std::vector<std::uint8_t> file(kSypHeaderSize + packed);
  const auto header = MakeHeader(level, plain.size());
  std::copy(header.begin(), header.end(), file.begin());
  // Any failure of compress2 is reported as kNoMemory.
  if (compress2(file.data() + kSypHeaderSize, &packed, plain.data(), plain.size(), level) != Z_OK) {
    throw ResultsFileFailure(ResultsFileCode::kNoMemory, "compress2");
  }
  file.resize(kSypHeaderSize + packed);
  return file;
}

}  // namespace wb
