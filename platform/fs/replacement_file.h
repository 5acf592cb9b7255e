#pragma once
// A file that takes the place of its target only once all of it is written: the bytes go
// into a temporary file in the target's folder, which is flushed and renamed over the target.
// A failure anywhere (a full disk, a file-size limit, a kill) leaves the target as it was.
//
// The temporary file is hidden and named after its target so that it always fits the file
// system's name limit:  "." + the target's name (cut when long) + "~" + 16 hex digits of a
// hash of the whole name + "." + process id + "." + number + ".tmp". A save removes the
// temporary files of the same target that processes now gone have left (killed mid-save);
// the writer holds a lock on its own temporary file while it writes. The new file gets the
// old one's owner and group (where the process may give them) and its permissions.
//
// A file the user may write in a folder the user may not has no room for a temporary file
// beside it: it is written in place at the end, after the file-size limit is checked and the
// room for its new length is reserved, so that a full disk or the limit still leave it whole.

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace files {

// How a write ended, from its lowest layer up: the step that failed and the system's cause.
// Messages tell a file that could not be made (nothing was written: a refused target, a name
// too long, no room for a file in the folder) from one whose writing failed (a full disk, a
// file-size limit).
struct SaveResult {
  enum Step {
    kWritten,
    kNotCreated,   // no file could be made for the new content; the target is untouched
    kNotRead,      // the target's own bytes, to be kept before the new ones, could not be read
    kNotWritten,   // writing, flushing or renaming failed; the target is as it was
    kNotReserved,  // written in place: no room on disk (ENOSPC) or past the file-size limit
                   // (EFBIG) for the new length, found before the file was touched
  };
  Step step = kWritten;
  int error = 0;  // errno of the failure
  explicit operator bool() const { return step == kWritten; }
};

class ReplacementFile {
 public:
  enum class Start {
    kEmpty,         // the new content is written from scratch
    kCopyOfTarget,  // the target's bytes come first (appending); none when it is missing
  };

  struct Created;

  // Made at once, or refused (kNotCreated) before anything is written when the target cannot
  // take the new content: a folder (EISDIR), anything else that is not a regular file, such as
  // a pipe or a device (EINVAL), an existing file that its user may not write, such as a
  // read-only one (EACCES), a name longer than the file system takes (ENAMETOOLONG), or no
  // file can be made beside it. A symbolic link is followed: the file it points to is replaced
  // and the link kept. A target the user may write in a folder the user may not is written in
  // place at Commit, its room reserved first. kNotRead when a copy of the target cannot be
  // read (kCopyOfTarget); kNotWritten when it cannot be written.
  static Created Create(const std::filesystem::path& target, Start start = Start::kEmpty);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Writes at the current end; kNotWritten when not all could be written.
  SaveResult Write(std::span<const std::uint8_t> bytes);
  SaveResult Write(std::string_view text);
  // For writers that patch what they wrote (pwrite); -1 once committed.
  int Descriptor() const { return fd_; }
  // The temporary file that takes the bytes, for writers that write it by name (it is a
  // regular file, empty at first unless started as a copy of the target).
  const std::filesystem::path& WrittenPath() const { return written_; }
  // Flushes to disk, closes and renames over the target (or, in place, reserves the room,
  // writes, cuts to the new length and flushes). A failure leaves the target as it was; the
  // temporary file is removed.
  SaveResult Commit();

 private:
  ReplacementFile() = default;
  SaveResult CommitInPlace();
  std::filesystem::path target_;
  std::filesystem::path written_;
  int fd_ = -1;
  int targetFd_ = -1;     // open for writing when the content goes in place
  bool inPlace_ = false;  // the bytes gather in memory and go over the target at Commit
  bool committed_ = false;
};

// The answer of Create: the file, or null and what went wrong.
struct ReplacementFile::Created {
  std::unique_ptr<ReplacementFile> file;
  SaveResult result;
};

// The whole new content of `target` in one step; a failure leaves the target as it was.
SaveResult SaveFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
SaveResult SaveFile(const std::filesystem::path& target, std::string_view text);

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
