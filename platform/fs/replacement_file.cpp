#include "platform/fs/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
  return "." + std::string(targetName.substr(0, head)) + "~" + hash + ".";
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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  const FileSizeLimitHold hold;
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

bool CopyInto(int to, const std::filesystem::path& from) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT;  // gone meanwhile: nothing to keep
  std::vector<std::uint8_t> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  const int saved = errno;
  ::close(in);
  errno = saved;
  return ok;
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
    // A writer still at work (another host sharing the folder) holds its lock.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& target,
                                                         Start start) {
  static std::atomic<unsigned> counter{0};
  std::unique_ptr<ReplacementFile> file(new ReplacementFile);
  file->target_ = Resolved(target);
  struct stat existing {};
  const bool replaces = ::stat(file->target_.c_str(), &existing) == 0;
  if (!replaces && errno == ENAMETOOLONG) {
    // The temporary name would fit, and only the rename at the end would fail.
    return nullptr;
  }
  if (replaces && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  if (replaces && !S_ISREG(existing.st_mode)) {
    // A pipe would hold the program until someone reads it, a device takes the bytes
    // without keeping them: neither can be replaced by a file.
    errno = EINVAL;
    return nullptr;
  }
  if (replaces && ::faccessat(AT_FDCWD, file->target_.c_str(), W_OK, AT_EACCESS) != 0) {
    // The rename would go through a read-only file: its owner meant it to stay as it is.
    return nullptr;
  }
  RemoveStaleTemporaries(file->target_);
  const std::string name = file->target_.filename().string();
  for (int attempt = 0; attempt < 100 && file->fd_ < 0; ++attempt) {
    file->written_ = file->target_.parent_path() / TemporaryNameFor(name, ::getpid(), counter++);
    file->fd_ = ::open(file->written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file->fd_ < 0 && errno != EEXIST) break;
  }
  if (file->fd_ < 0) {
    file->written_.clear();
    return nullptr;
  }
  // Held until the file is closed: no one takes it for a stale one meanwhile.
  ::flock(file->fd_, LOCK_EX | LOCK_NB);
  if (replaces) ::fchmod(file->fd_, existing.st_mode & 07777);  // keeps its permissions
  if (start == Start::kCopyOfTarget && replaces && !CopyInto(file->fd_, file->target_)) {
    return nullptr;  // the destructor removes the temporary file
  }
  return file;
}

ReplacementFile::~ReplacementFile() {
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !written_.empty()) ::unlink(written_.c_str());
  errno = saved;
}

bool ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return WriteAll(fd_, bytes.data(), bytes.size());
}

bool ReplacementFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool ReplacementFile::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // On disk before the rename: after a crash the name holds the old bytes or all new ones.
  bool ok = ::fsync(fd_) == 0;
  int saved = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(written_.c_str(), target_.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  committed_ = ok;
  errno = saved;
  return ok;
}

bool ReplaceFileContent(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  auto file = ReplacementFile::Create(target);
  return file && file->Write(bytes) && file->Commit();
}

SaveResult SaveFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  errno = 0;
  auto file = ReplacementFile::Create(target);
  if (!file) return {SaveResult::kNotCreated, errno};
  if (!file->Write(bytes) || !file->Commit()) return {SaveResult::kNotWritten, errno};
  return {};
}

}  // namespace files
