#include "platform/fs/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace files {
namespace {

constexpr std::size_t kNameMax = 255;  // bytes of one name on the usual file systems

std::uint64_t Fnv1a64(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// "." + the name, cut at a character boundary to `room` bytes, + "~" + its hash.
std::string TemporaryPrefix(std::string_view targetName, std::size_t room) {
  std::size_t head = std::min(targetName.size(), room);
  // Not inside a UTF-8 sequence: a cut name stays readable.
  while (head > 0 && head < targetName.size() &&
         (static_cast<unsigned char>(targetName[head]) & 0xC0) == 0x80) {
    --head;
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(targetName)));
  // Appended piece by piece: GCC 12 takes a chain of + for overlapping copies.
  std::string prefix;
  prefix.reserve(head + sizeof hash + 2);
  prefix += '.';
  prefix.append(targetName.data(), head);
  prefix += '~';
  prefix.append(hash, sizeof hash - 1);
  prefix += '.';
  return prefix;
}

// The longest tail: "." is in the prefix, then pid "." number ".tmp".
constexpr std::size_t kLongestTail = 20 + 1 + 10 + 4;
constexpr std::size_t kPrefixOverhead = 1 + 1 + 16 + 1;

std::string PrefixFor(std::string_view targetName) {
  return TemporaryPrefix(targetName, kNameMax - kPrefixOverhead - kLongestTail);
}

// Decimal digits at `pos`; false when there are none. `pos` moves past them.
bool Digits(std::string_view s, std::size_t& pos, long long* value) {
  const std::size_t begin = pos;
  long long v = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - begin < 18) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (value) *value = v;
  return pos > begin;
}

bool Literal(std::string_view s, std::size_t& pos, std::string_view what) {
  if (s.substr(pos, what.size()) != what) return false;
  pos += what.size();
  return true;
}

// The process id of a temporary file of the target, or 0 when the entry is none: the
// current form, or the form of earlier versions "." name "." pid "." n "." attempt ".tmp".
long long TemporaryOwner(std::string_view entry, std::string_view current,
                         std::string_view legacy) {
  long long pid = 0;
  std::size_t pos = 0;
  if (entry.substr(0, current.size()) == current) {
    pos = current.size();
    if (Digits(entry, pos, &pid) && Literal(entry, pos, ".") && Digits(entry, pos, nullptr) &&
        Literal(entry, pos, ".tmp") && pos == entry.size()) {
      return pid;
    }
  }
  if (entry.substr(0, legacy.size()) == legacy) {
    pos = legacy.size();
    if (Digits(entry, pos, &pid) && Literal(entry, pos, ".") && Digits(entry, pos, nullptr) &&
        Literal(entry, pos, ".") && Digits(entry, pos, nullptr) && Literal(entry, pos, ".tmp") &&
        pos == entry.size()) {
      return pid;
    }
  }
  return 0;
}

bool ProcessGone(long long pid) {
  if (pid <= 0 || pid == static_cast<long long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The file a name stands for: a symbolic link is followed, so that the link stays.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::filesystem::path target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t at = -1) {
  const FileSizeLimitHold hold;
  while (size > 0) {
    const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    if (at >= 0) at += n;
  }
  return 0;
}

// The bytes of `from` after what `to` holds; a missing `from` gives none.
SaveResult CopyInto(int to, const std::filesystem::path& from) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    if (errno == ENOENT) return {};  // gone meanwhile: nothing to keep
    return {SaveResult::kNotRead, errno};
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  SaveResult result;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = {SaveResult::kNotRead, errno};
      break;
    }
    if (n == 0) break;
    if (const int error = WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) {
      result = {SaveResult::kNotWritten, error};
      break;
    }
  }
  ::close(in);
  return result;
}

// The process's file-size limit in bytes.
std::uintmax_t FileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINTMAX_MAX;
  }
  return limit.rlim_cur;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The target itself, open for writing, when it is still the regular file `existing` was.
int OpenInPlace(const std::filesystem::path& target, const struct stat& existing) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, existing) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

FileSizeLimitHold::FileSizeLimitHold() {
  sigset_t signal;
  sigemptyset(&signal);
  sigaddset(&signal, SIGXFSZ);
  held_ =
      ::pthread_sigmask(SIG_BLOCK, &signal, &oldMask_) == 0 && sigismember(&oldMask_, SIGXFSZ) == 0;
}

FileSizeLimitHold::~FileSizeLimitHold() {
  if (!held_) return;  // held back already by the caller: the caller's to deal with
  const int saved = errno;
  sigset_t signal;
  sigemptyset(&signal);
  sigaddset(&signal, SIGXFSZ);
  const timespec now{};
  while (::sigtimedwait(&signal, nullptr, &now) == SIGXFSZ) {
  }
  ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  errno = saved;
}

std::string TemporaryNameFor(std::string_view targetName, long pid, unsigned number) {
  return PrefixFor(targetName) + std::to_string(pid) + "." + std::to_string(number) + ".tmp";
}

int RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  if (name.empty()) return 0;
  const std::string current = PrefixFor(name);
  const std::string legacy = "." + name + ".";
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const int dirFd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const long long pid = TemporaryOwner(entry->d_name, current, legacy);
    if (!ProcessGone(pid)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat named {};
    // A writer still at work (another host sharing the folder) holds its lock; the name is
    // removed only while it still names the file that was locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named) &&
        ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

ReplacementFile::Created ReplacementFile::Create(const std::filesystem::path& target, Start start) {
  static std::atomic<unsigned> counter{0};
  const auto notCreated = [](int error) {
    return Created{nullptr, {SaveResult::kNotCreated, error}};
  };
  std::unique_ptr<ReplacementFile> file(new ReplacementFile);
  file->target_ = Resolved(target);
  struct stat existing {};
  const bool replaces = ::stat(file->target_.c_str(), &existing) == 0;
  if (!replaces && errno == ENAMETOOLONG) {
    // The temporary name would fit, and only the rename at the end would fail.
    return notCreated(ENAMETOOLONG);
  }
  if (replaces && S_ISDIR(existing.st_mode)) return notCreated(EISDIR);
  if (replaces && !S_ISREG(existing.st_mode)) {
    // A pipe would hold the program until someone reads it, a device takes the bytes
    // without keeping them: neither can be replaced by a file.
    return notCreated(EINVAL);
  }
  if (replaces && ::faccessat(AT_FDCWD, file->target_.c_str(), W_OK, AT_EACCESS) != 0) {
    // The rename would go through a read-only file: its owner meant it to stay as it is.
    return notCreated(errno);
  }
  RemoveStaleTemporaries(file->target_);
  const std::string name = file->target_.filename().string();
  int error = 0;
  for (int attempt = 0; attempt < 100 && file->fd_ < 0; ++attempt) {
    file->written_ = file->target_.parent_path() / TemporaryNameFor(name, ::getpid(), counter++);
    file->fd_ = ::open(file->written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = file->fd_ < 0 ? errno : 0;
    if (error != EEXIST) break;
  }
  if (file->fd_ < 0) {
    file->written_.clear();
    if (!replaces || (error != EACCES && error != EPERM)) return notCreated(error);
    // A file the user may write in a folder the user may not: the new content is gathered
    // in memory and written over the file itself at the end.
    file->targetFd_ = OpenInPlace(file->target_, existing);
    if (file->targetFd_ < 0) return notCreated(errno);
    file->fd_ = ::memfd_create("replacement", MFD_CLOEXEC);
    if (file->fd_ < 0) return notCreated(errno);
    file->written_ = "/proc/self/fd/" + std::to_string(file->fd_);
    file->inPlace_ = true;
  } else {
    // Held until the file is closed: no one takes it for a stale one meanwhile.
    ::flock(file->fd_, LOCK_EX | LOCK_NB);
    if (replaces) {
      // Keeps its owner and group where the process may give them (root, or a group the
      // user is in), then its permissions, which a change of owner may have cut.
      if (::fchown(file->fd_, existing.st_uid, existing.st_gid) != 0) {
        ::fchown(file->fd_, static_cast<uid_t>(-1), existing.st_gid);
      }
      ::fchmod(file->fd_, existing.st_mode & 07777);
    }
  }
  if (start == Start::kCopyOfTarget && replaces) {
    // The destructor removes the temporary file.
    if (const SaveResult copied = CopyInto(file->fd_, file->target_); !copied) {
      return {nullptr, copied};
    }
  }
  return {std::move(file), {}};
}

ReplacementFile::~ReplacementFile() {
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  if (targetFd_ >= 0) ::close(targetFd_);
  if (!committed_ && !inPlace_ && !written_.empty()) ::unlink(written_.c_str());
  errno = saved;
}

SaveResult ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return {SaveResult::kNotWritten, EBADF};
  if (inPlace_) {
    // In place, the limit is the target's: known before its bytes are touched.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return {SaveResult::kNotWritten, errno};
    if (bytes.size() > FileSizeLimit() - std::min<std::uintmax_t>(at, FileSizeLimit())) {
      return {SaveResult::kNotReserved, EFBIG};
    }
  }
  if (const int error = WriteAll(fd_, bytes.data(), bytes.size())) {
    return {SaveResult::kNotWritten, error};
  }
  return {};
}

SaveResult ReplacementFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SaveResult ReplacementFile::Commit() {
  if (fd_ < 0) return {SaveResult::kNotWritten, EBADF};
  if (inPlace_) return CommitInPlace();
  // On disk before the rename: after a crash the name holds the old bytes or all new ones.
  SaveResult result;
  if (::fsync(fd_) != 0) result = {SaveResult::kNotWritten, errno};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && result) result = {SaveResult::kNotWritten, errno};
  if (result && std::rename(written_.c_str(), target_.c_str()) != 0) {
    result = {SaveResult::kNotWritten, errno};
  }
  committed_ = static_cast<bool>(result);
  return result;
}

SaveResult ReplacementFile::CommitInPlace() {
  const FileSizeLimitHold hold;
  struct stat gathered {};
  struct stat old {};
  if (::fstat(fd_, &gathered) != 0 || ::fstat(targetFd_, &old) != 0) {
    return {SaveResult::kNotWritten, errno};
  }
  const off_t size = gathered.st_size;
  // Nothing is touched unless all of it will fit: the limit first, then the room on disk.
  if (static_cast<std::uintmax_t>(size) > FileSizeLimit()) return {SaveResult::kNotReserved, EFBIG};
  if (size > 0) {
    if (const int error = ::posix_fallocate(targetFd_, 0, size)) {
      // A reservation that got part of the way may have made the file longer.
      struct stat now {};
      if (::fstat(targetFd_, &now) == 0 && now.st_size != old.st_size) {
        [[maybe_unused]] const int cut = ::ftruncate(targetFd_, old.st_size);
      }
      const bool room = error == ENOSPC || error == EDQUOT || error == EFBIG;
      return {room ? SaveResult::kNotReserved : SaveResult::kNotWritten, error};
    }
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {SaveResult::kNotWritten, n < 0 ? errno : EIO};
    if (const int error = WriteAll(targetFd_, buffer.data(), static_cast<std::size_t>(n), at)) {
      return {SaveResult::kNotWritten, error};
    }
    at += n;
  }
  if (::ftruncate(targetFd_, size) != 0 || ::fsync(targetFd_) != 0) {
    return {SaveResult::kNotWritten, errno};
  }
  const int fd = targetFd_;
  targetFd_ = -1;
  if (::close(fd) != 0) return {SaveResult::kNotWritten, errno};
  ::close(fd_);
  fd_ = -1;
  committed_ = true;
  return {};
}

SaveResult SaveFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  auto [file, result] = ReplacementFile::Create(target);
  if (!file) return result;
  if (const SaveResult written = file->Write(bytes); !written) return written;
  return file->Commit();
}

SaveResult SaveFile(const std::filesystem::path& target, std::string_view text) {
  return SaveFile(target,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace files
