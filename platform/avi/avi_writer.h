#pragma once
// Our own AVI file writer: a RIFF "AVI " file with one video stream of uncompressed
// device-independent frames ("00db" chunks, every one a key frame) and an idx1 index. The
// frame count and the stream length are filled in when the file is closed.
//
// A RIFF AVI without the extended (OpenDML) index is only safe below 1 GiB, so the writer
// refuses the frame that would take the file past its size limit (1 GiB unless told
// otherwise); the file written so far stays complete and playable.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace avi {

struct AviStreamFormat {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint32_t Scale = 100;  // rate / scale frames per second
  std::uint32_t Rate = 2500;
  // Information header and palette of the frames (the stream format).
  std::vector<std::uint8_t> Header;
  std::uint32_t ImageSize = 0;  // bytes of one frame, the suggested buffer size
};

enum class AviOpen {
  Opened,
  NotCreated,     // the file cannot be created
  FormatRefused,  // the headers with the stream format could not be written
};

enum class FrameWrite {
  Written,
  TooLarge,  // the frame would take the file past its size limit: nothing written
  Failed,    // the file refused it (disk full, file-size limit, I/O error)
};

class AviWriter {
 public:
  static constexpr std::int64_t kDefaultSizeLimit = std::int64_t{1} << 30;

  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates the file (replacing one of that name) and writes the headers; on failure the
  // reason is in Error() and no file is left.
  AviOpen Open(const std::string& path, const AviStreamFormat& format,
               std::int64_t sizeLimit = kDefaultSizeLimit);
  bool IsOpen() const { return fd_ >= 0; }

  // Appends one frame as the next key frame.
  FrameWrite WriteFrame(std::span<const std::uint8_t> image);

  // Writes the index, fills in the sizes and counts, and closes the file. After a failed
  // frame the file is cut back to the last whole frame first. False when the file could
  // not be finished; closing a closed writer does nothing and returns true.
  bool Close();

  std::int32_t FrameCount() const { return static_cast<std::int32_t>(index_.size()); }
  std::int64_t FileSize() const { return end_; }
  const std::string& Error() const { return error_; }

 private:
  struct IndexEntry {
    std::uint32_t Offset;  // from the "movi" list type
    std::uint32_t Size;
  };

  bool WriteAt(std::int64_t position, std::span<const std::uint8_t> bytes);
  bool Finish();
  void Fail(const char* what);

  int fd_ = -1;
  std::string path_;
  AviStreamFormat format_;
  std::int64_t sizeLimit_ = kDefaultSizeLimit;
  std::int64_t moviType_ = 0;  // file offset of the "movi" list type
  std::int64_t end_ = 0;       // end of the last whole frame
  std::vector<IndexEntry> index_;
  std::vector<std::uint8_t> chunk_;
  std::string error_;
};

}  // namespace avi
