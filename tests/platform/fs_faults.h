#pragma once
// Faults of the file system planted under the write path, for a test program of one file:
// a full disk when a file is made, a file that cannot be read, a reservation that finds no
// room, and a step slipped in just before a lock is taken. The program's own definitions of
// open, posix_fallocate and flock stand before the C library's; unarmed, they pass every
// call on.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <functional>
#include <string>

namespace fsfaults {

inline int createError = 0;               // a new file (O_CREAT | O_EXCL) fails with this
inline std::string unreadable;            // opening this path for reading fails with EACCES
inline int fallocateError = 0;            // a reservation fails with this...
inline off_t fallocateLeavesLength = 0;   // ...having made the file this long first (0: not)
inline std::function<void()> beforeLock;  // runs once, before the next lock is taken

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Puts every fault back when it goes.
struct Disarm {
  ~Disarm() {
    createError = 0;
    unreadable.clear();
    fallocateError = 0;
    fallocateLeavesLength = 0;
    beforeLock = nullptr;
  }
};

}  // namespace fsfaults

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (fsfaults::createError != 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    errno = fsfaults::createError;
    return -1;
  }
  if (!fsfaults::unreadable.empty() && (flags & O_ACCMODE) == O_RDONLY &&
      fsfaults::unreadable == path) {
    errno = EACCES;
    return -1;
  }
  static const auto real = fsfaults::Next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

extern "C" int posix_fallocate(int fd, off_t offset, off_t length) {
  if (fsfaults::fallocateError != 0) {
    if (fsfaults::fallocateLeavesLength > 0) {
      [[maybe_unused]] const int grown = ::ftruncate(fd, fsfaults::fallocateLeavesLength);
    }
    return fsfaults::fallocateError;
  }
  static const auto real = fsfaults::Next<int (*)(int, off_t, off_t)>("posix_fallocate");
  return real(fd, offset, length);
}

extern "C" int flock(int fd, int operation) {
  if (fsfaults::beforeLock) {
    const std::function<void()> step = std::move(fsfaults::beforeLock);
    fsfaults::beforeLock = nullptr;
    step();
  }
  static const auto real = fsfaults::Next<int (*)(int, int)>("flock");
  return real(fd, operation);
}
