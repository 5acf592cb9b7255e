/*
 * Writes a one-stream video AVI: Start writes the RIFF headers with sizes and counts at zero,
 * WriteFrame appends each frame as a "00db" chunk and keeps its offset and size, and Close writes
 * the idx1 index, patches the sizes and counts in place and commits the file. Data goes to a
 * files::ReplacementFile, which is committed only after a start, no refused frame and a finished
 * index; otherwise the file is dropped. Create then Start, or Open for both, must come before
 * frames; the destructor runs Close.
 */
#include "platform/avi/avi_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/fs/replacement_file.h"

namespace avi {
namespace {

// Fixed places in the file (the headers before the stream format have fixed sizes).
constexpr std::int64_t kRiffSize = 4;
// Byte offsets of fields: 16 follows "RIFF", its size, "AVI " and "LIST"; 48 is avih's frame
// count; 172 is where the strf data starts, after the 56-byte avih and strh bodies.
constexpr std::int64_t kHdrlSize = 16;
constexpr std::int64_t kAvihTotalFrames = 48;
constexpr std::int64_t kStrlSize = 92;
constexpr std::int64_t kStrhLength = 140;
constexpr std::int64_t kStrfData = 172;

constexpr std::uint32_t kHasIndex = 0x10;  // AVIF_HASINDEX
constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME

// Collects header bytes little-endian; Tag copies four characters without the terminator.
class Bytes {
 public:
  void Tag(const char (&fourcc)[5]) { out_.insert(out_.end(), fourcc, fourcc + 4); }
  void U16(std::uint32_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  void Append(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t>& Data() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

std::array<std::uint8_t, 4> Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Saturates, so a negative or oversized value cannot wrap.
std::uint32_t Clamp32(std::int64_t v) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFF));
}

// E.g. a width of 40000 becomes 32767.
std::uint16_t ClampShort(std::int32_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

}  // namespace

AviWriter::~AviWriter() { Close(); }

void AviWriter::Fail(const char* what, int error) {
  errorCode_ = error;
  error_ = std::string(what) + ": " + std::strerror(errorCode_);
}

int AviWriter::WriteAt(std::int64_t position, std::span<const std::uint8_t> bytes) {
  // A file-size limit fails the write instead of ending the program.
  const files::FileSizeLimitHold hold;
  const int fd = file_->Descriptor();
  // Writes until everything is out: retries on EINTR, answers errno on failure and EIO when
  // nothing was written, and continues after partial writes. Returns 0 on success.
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), position);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    position += n;
  }
  return 0;
}

AviOpen AviWriter::Create(const std::string& path) {
  // Any clip in progress is closed first, and placed if complete; then all state starts over.
  Close();
  error_.clear();
  errorCode_ = 0;
  index_.clear();
  started_ = false;
  frameRefused_ = false;
  auto created = files::ReplacementFile::Create(path);
  file_ = std::move(created.file);
  if (!file_) {
    // EIO stands in when creation gives no error code.
    Fail("cannot create the file", created.result.error ? created.result.error : EIO);
    // A name that is there, whatever it is (a link to nowhere included), is one the clip
    // would have replaced.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? AviOpen::NotReplaced : AviOpen::NotCreated;
  }
  return AviOpen::Opened;
}

AviOpen AviWriter::Open(const std::string& path, const AviStreamFormat& format,
                        std::int64_t sizeLimit) {
  const AviOpen created = Create(path);
  return created == AviOpen::Opened ? Start(format, sizeLimit) : created;
}

AviOpen AviWriter::Start(const AviStreamFormat& format, std::int64_t sizeLimit) {
  // Start may run only once per created file.
  if (!file_ || started_) {
    Fail("no file to start", EBADF);
    return AviOpen::FormatRefused;
  }
  format_ = format;
  if (format_.Header.size() % 2) format_.Header.push_back(0);  // chunks keep even sizes
  sizeLimit_ = sizeLimit;

  // Each frame counts its 8-byte chunk header; e.g. ImageSize 1000, Rate 25, Scale 1 gives 25200
  // bytes per second, and Scale 0 gives 0.
  const std::uint32_t frameBytes = format_.ImageSize + 8;
  const std::int64_t perSecond =
      format_.Scale ? std::int64_t{frameBytes} * format_.Rate / format_.Scale : 0;
  const auto strf = static_cast<std::uint32_t>(format_.Header.size());

  Bytes h;
  h.Tag("RIFF");
  h.U32(0);  // filled in at the end
  h.Tag("AVI ");
  h.Tag("LIST");
  h.U32(0);
  h.Tag("hdrl");
  h.Tag("avih");
  h.U32(56);
  // Microseconds per frame: Rate 25, Scale 1 gives 40000; a zero rate writes 0.
  h.U32(format_.Rate ? Clamp32(std::int64_t{1000000} * format_.Scale / format_.Rate) : 0);
  h.U32(Clamp32(perSecond));
  h.U32(0);  // padding granularity
  h.U32(kHasIndex);
  h.U32(0);  // total frames
  h.U32(0);  // initial frames
  h.U32(1);  // streams
  h.U32(frameBytes);
  h.U32(static_cast<std::uint32_t>(format_.Width));
  h.U32(static_cast<std::uint32_t>(format_.Height));
  h.Zeros(16);
  h.Tag("LIST");
  h.U32(0);
  h.Tag("strl");
  h.Tag("strh");
  h.U32(56);
  h.Tag("vids");
  h.U32(0);  // handler
  h.U32(0);  // flags
  h.U16(0);  // priority
  h.U16(0);  // language
  h.U32(0);  // initial frames
  h.U32(format_.Scale);
  h.U32(format_.Rate);
  h.U32(0);  // start
  h.U32(0);  // length, filled in at the end
  h.U32(format_.ImageSize);
  h.U32(0);  // quality
  h.U32(0);  // sample size
  h.U16(0);
  h.U16(0);
  h.U16(ClampShort(format_.Width));
  h.U16(ClampShort(format_.Height));
  h.Tag("strf");
  h.U32(strf);
  h.Append(format_.Header);
  // The header was padded to an even size above, so the movi list starts even.
  const std::int64_t moviList = kStrfData + strf;
  h.Tag("LIST");
  h.U32(0);
  h.Tag("movi");

  auto& bytes = h.Data();
  const auto put = [&](std::int64_t at, std::uint32_t v) {
    const auto le = Le32(v);
    std::copy(le.begin(), le.end(), bytes.begin() + at);
  };
  // Each list's size runs from after its size field to the movi list, where the hdrl and strl
  // lists both end.
  put(kHdrlSize, static_cast<std::uint32_t>(moviList - (kHdrlSize + 4)));
  put(kStrlSize, static_cast<std::uint32_t>(moviList - (kStrlSize + 4)));
  // Offset of the "movi" tag, from which index offsets and the movi size are measured.
  moviType_ = moviList + 8;
  end_ = static_cast<std::int64_t>(bytes.size());
  // The headers and an empty idx1 header must fit the limit, else EFBIG is reported without
  // writing.
  const int written = end_ + 8 > sizeLimit_ ? EFBIG : WriteAt(0, bytes);
  if (written != 0) {
    Fail("cannot write the headers", written);
    file_.reset();  // the temporary file goes, the target stays
    return AviOpen::FormatRefused;
  }
  started_ = true;
  // Room for one padded chunk, so frames up to ImageSize reuse the buffer.
  chunk_.reserve(8 + format_.ImageSize + 1);
  return AviOpen::Opened;
}

FrameWrite AviWriter::WriteFrame(std::span<const std::uint8_t> image) {
  if (!file_ || !started_ || frameRefused_) return FrameWrite::Failed;
  // E.g. 1001 bytes pad to 1002.
  const std::size_t padded = image.size() + image.size() % 2;
  // The frame, the index of every frame and its header must stay within the limit.
  const std::int64_t after = end_ + 8 + static_cast<std::int64_t>(padded) + 8 +
                             16 * (static_cast<std::int64_t>(index_.size()) + 1);
  // E.g. end 4000, 1001 bytes and 2 earlier frames give 5066. Nothing is written and frameRefused_
  // stays unset, so a smaller frame may follow.
  if (after > sizeLimit_) return FrameWrite::TooLarge;

  chunk_.assign({'0', '0', 'd', 'b'});
  const auto size = Le32(static_cast<std::uint32_t>(image.size()));
  chunk_.insert(chunk_.end(), size.begin(), size.end());
  chunk_.insert(chunk_.end(), image.begin(), image.end());
  // The zero pad byte is not counted in the chunk's size field.
  chunk_.resize(8 + padded, 0);
  if (const int error = WriteAt(end_, chunk_); error != 0) {
    Fail("cannot write a frame", error);
    // What the file could not take is not the clip: it will not take the target's place.
    frameRefused_ = true;
    return FrameWrite::Failed;
  }
  // Offsets count from the "movi" tag; sizes exclude padding.
  index_.push_back(
      {static_cast<std::uint32_t>(end_ - moviType_), static_cast<std::uint32_t>(image.size())});
  end_ += static_cast<std::int64_t>(chunk_.size());
  return FrameWrite::Written;
}

bool AviWriter::Finish() {
  Bytes idx;
  idx.Tag("idx1");
  idx.U32(static_cast<std::uint32_t>(16 * index_.size()));
  for (const IndexEntry& e : index_) {
    idx.Tag("00db");
    idx.U32(kKeyFrame);
    idx.U32(e.Offset);
    idx.U32(e.Size);
  }
  if (const int error = WriteAt(end_, idx.Data()); error != 0) {
    Fail("cannot write the index", error);
    return false;
  }
  const std::int64_t fileEnd = end_ + static_cast<std::int64_t>(idx.Data().size());

  const auto frames = static_cast<std::uint32_t>(index_.size());
  const struct {
    std::int64_t at;
    std::uint32_t value;
  } patches[] = {
      {kRiffSize, static_cast<std::uint32_t>(fileEnd - 8)},
      {kAvihTotalFrames, frames},
      {kStrhLength, frames},
      {moviType_ - 4, static_cast<std::uint32_t>(end_ - moviType_)},
  };
  // The RIFF size leaves out the file's first 8 bytes; the movi size runs from its tag to the last
  // frame's end; both frame counts are the index's length.
  for (const auto& p : patches) {
    if (const int error = WriteAt(p.at, Le32(p.value)); error != 0) {
      Fail("cannot finish the headers", error);
      return false;
    }
  }
  return true;
}

AviClose AviWriter::Close() {
  // Without a file, after a failed Create or an earlier Close, there is nothing to do.
  if (!file_) return AviClose::Placed;
  AviClose result = AviClose::Placed;
  // A clip never started or with a refused frame is dropped unfinished.
  if (!started_ || frameRefused_) {
    result = AviClose::Dropped;
  } else if (!Finish()) {
    result = AviClose::NotFinished;
  } else if (const files::SaveResult placed = file_->Commit(); !placed) {
    Fail("cannot put the clip in place", placed.error);
    result = AviClose::NotFinished;
  }
  file_.reset();  // a temporary file not put in place goes with it
  started_ = false;
  return result;
}

}  // namespace avi
