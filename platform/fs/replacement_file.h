#pragma once
// A file that takes the place of its target only once all of it is written: the bytes go
// into a temporary file in the target's folder, which is flushed and renamed over the target.
// A failure anywhere (a full disk, a file-size limit, a kill) leaves the target as it was.
//
// The temporary file is hidden and named after its target so that it always fits the file
// system's name limit:  "." + the target's name (cut when long) + "~" + 16 hex digits of a
// hash of the whole name + "." + process id + "." + number + ".tmp". A save removes the
// temporary files of the same target that processes now gone have left (killed mid-save);
// the writer holds a lock on its own temporary file while it writes.

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace files {

class ReplacementFile {
 public:
  enum class Start {
    kEmpty,         // the new content is written from scratch
    kCopyOfTarget,  // the target's bytes come first (appending); none when it is missing
  };

  // Null (errno set) when no temporary file can be made beside the target, and at once,
  // before anything is written, when the target cannot take the new content: a folder
  // (EISDIR), anything else that is not a regular file, such as a pipe or a device (EINVAL),
  // an existing file that its user may not write, such as a read-only one (EACCES), or a
  // name longer than the file system takes (ENAMETOOLONG). A symbolic link is followed: the
  // file it points to is replaced and the link kept.
  static std::unique_ptr<ReplacementFile> Create(const std::filesystem::path& target,
                                                 Start start = Start::kEmpty);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Writes at the current end. False (errno set) when not all could be written.
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);
  // For writers that patch what they wrote (pwrite); -1 once committed.
  int Descriptor() const { return fd_; }
  // The temporary file that takes the bytes, for writers that write it by name (it is a
  // regular file, empty at first unless started as a copy of the target).
  const std::filesystem::path& WrittenPath() const { return written_; }
  // Flushes to disk, closes and renames over the target. False (errno set) leaves the target
  // as it was; the temporary file is removed.
  bool Commit();

 private:
  ReplacementFile() = default;
  std::filesystem::path target_;
  std::filesystem::path written_;
  int fd_ = -1;
  bool committed_ = false;
};

// The whole new content of `target` in one step. False (errno set) leaves the target as it
// was.
bool ReplaceFileContent(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// How a whole-file write ended, for messages that tell a file that could not be made (nothing
// was written: a refused target, a name too long, no room for a file in the folder) from one
// whose writing failed (a full disk, a file-size limit).
struct SaveResult {
  enum Step { kWritten, kNotCreated, kNotWritten };
  Step step = kWritten;
  int error = 0;  // errno of the failure
  explicit operator bool() const { return step == kWritten; }
};

// ReplaceFileContent, saying which step failed.
SaveResult SaveFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// While it lives, a write beyond the process's file-size limit fails with EFBIG in this
// thread instead of ending the process with SIGXFSZ: the signal is held back and dropped
// when the hold ends. For writers that write a file by name through another library.
class FileSizeLimitHold {
 public:
  FileSizeLimitHold();
  ~FileSizeLimitHold();
  FileSizeLimitHold(const FileSizeLimitHold&) = delete;
  FileSizeLimitHold& operator=(const FileSizeLimitHold&) = delete;

 private:
  bool held_ = false;
  sigset_t oldMask_{};
};

// The hidden name a temporary file of `targetName` gets for a process and a number; never
// longer than 255 bytes, whatever the target's name.
std::string TemporaryNameFor(std::string_view targetName, long pid, unsigned number);

// Removes the temporary files of `target` in its folder whose process is gone and which no
// one holds locked. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& target);

}  // namespace files
