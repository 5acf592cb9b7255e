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

  // Null (errno set) when the target is a folder or no temporary file can be made beside
  // it. A symbolic link is followed: the file it points to is replaced and the link kept.
  // An existing target that is not a regular file (a device, a pipe) is written directly; a
  // pipe that nobody reads is refused at once (ENXIO). A name longer than the file system
  // takes is refused before anything is written (ENAMETOOLONG).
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
  // The file that takes the bytes: the temporary one, or the target when written directly.
  const std::filesystem::path& WrittenPath() const { return written_; }
  // Flushes to disk, closes and renames over the target. False (errno set) leaves the target
  // as it was; the temporary file is removed.
  bool Commit();

 private:
  ReplacementFile() = default;
  std::filesystem::path target_;
  std::filesystem::path written_;
  int fd_ = -1;
  bool direct_ = false;
  bool committed_ = false;
};

// The whole new content of `target` in one step. False (errno set) leaves the target as it
// was.
bool ReplaceFileContent(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// The hidden name a temporary file of `targetName` gets for a process and a number; never
// longer than 255 bytes, whatever the target's name.
std::string TemporaryNameFor(std::string_view targetName, long pid, unsigned number);

// Removes the temporary files of `target` in its folder whose process is gone and which no
// one holds locked. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& target);

}  // namespace files
