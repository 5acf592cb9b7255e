#pragma once
// Our own AVI file writer: a RIFF "AVI " file with one video stream of uncompressed
// device-independent frames ("00db" chunks, every one a key frame) and an idx1 index. The
// frame count and the stream length are filled in when the file is closed.
//
// A RIFF AVI without the extended (OpenDML) index is only safe below 1 GiB, so the writer
// refuses the frame that would take the file past its size limit (1 GiB unless told
// otherwise); the file written so far stays complete and playable.
//
// The clip is written into a temporary file beside its target and takes the target's place
// only when it is closed whole, so an old file of that name stays as it was until then, and
// stays for good when the file system refused a frame (a full disk, a file-size limit) or the
// end of the clip could not be written.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/fs/replacement_file.h"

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
  NotReplaced,    // a file of that name is there and cannot be replaced: not a regular file,
                  // read-only, or in a folder that takes no new file
  NotCreated,     // the file cannot be created
  FormatRefused,  // the headers with the stream format could not be written
};

enum class FrameWrite {
  Written,
  TooLarge,  // the frame would take the file past its size limit: nothing written
  Failed,    // the file refused it (disk full, file-size limit, I/O error): the clip will
             // not take its file's place
};

enum class AviClose {
  Placed,       // the clip took its file's place; also when nothing was open
  Dropped,      // a frame was refused, or the clip never got its headers: the file (or its
                // absence) stays as it was, and nothing more is to be reported
  NotFinished,  // the end of the clip could not be written or put in place: the file stays
                // as it was
};

class AviWriter {
 public:
  static constexpr std::int64_t kDefaultSizeLimit = std::int64_t{1} << 30;

  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Makes the temporary file that will take the place of `path`; nothing is written yet.
  // Opened, NotReplaced or NotCreated; on failure the reason is in Error() and ErrorCode().
  AviOpen Create(const std::string& path);
  // Writes the headers with the stream format: Opened or FormatRefused (the temporary file
  // is then gone).
  AviOpen Start(const AviStreamFormat& format, std::int64_t sizeLimit = kDefaultSizeLimit);
  // Create and Start.
  AviOpen Open(const std::string& path, const AviStreamFormat& format,
               std::int64_t sizeLimit = kDefaultSizeLimit);
  bool IsOpen() const { return file_ != nullptr; }

  // Appends one frame as the next key frame.
  FrameWrite WriteFrame(std::span<const std::uint8_t> image);

  // Writes the index, fills in the sizes and counts, and puts the clip in its file's place.
  // A clip that had a frame refused, or never started, is dropped instead. Closing a closed
  // writer does nothing and answers Placed.
  AviClose Close();

  std::int32_t FrameCount() const { return static_cast<std::int32_t>(index_.size()); }
  std::int64_t FileSize() const { return end_; }
  const std::string& Error() const { return error_; }
  int ErrorCode() const { return errorCode_; }  // errno of the last failure

 private:
  struct IndexEntry {
    std::uint32_t Offset;  // from the "movi" list type
    std::uint32_t Size;
  };

  // 0, or the errno of the write that failed.
  int WriteAt(std::int64_t position, std::span<const std::uint8_t> bytes);
  bool Finish();
  void Fail(const char* what, int error);

  std::unique_ptr<files::ReplacementFile> file_;
  bool started_ = false;       // the headers are written
  bool frameRefused_ = false;  // the file refused a frame: the clip cannot be whole
  AviStreamFormat format_;
  std::int64_t sizeLimit_ = kDefaultSizeLimit;
  std::int64_t moviType_ = 0;  // file offset of the "movi" list type
  std::int64_t end_ = 0;       // end of the last whole frame
  std::vector<IndexEntry> index_;
  std::vector<std::uint8_t> chunk_;
  std::string error_;
  int errorCode_ = 0;
};

}  // namespace avi
