/*
 * Reads a whole regular file only when it fits the bound: the fstat size is checked before
 * anything is read, then reads come in 64 KiB chunks, retried on EINTR, and fail with EFBIG once
 * they bring more than the bound, as when the file grows. The text is empty on any failure.
 */
#include "platform/fs/bounded_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/regular_file.h"

namespace files {

bool ReadBoundedFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                     std::string& text) {
  text.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    errno = EFBIG;
    return false;
  }
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    // One byte past the bound is enough to know the file is too large.
    const std::uintmax_t left = maxBytes - text.size();
    // With maxBytes 10 and 10 bytes already read, ask is 1, so any further byte fails.
    const std::size_t ask =
        left < sizeof buffer ? static_cast<std::size_t>(left) + 1 : sizeof buffer;
    const ssize_t n = ::read(fd, buffer, ask);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      text.clear();
      errno = error;
      return false;
    }
    if (n == 0) return true;
    if (static_cast<std::uintmax_t>(n) > left) {
      text.clear();
      text.shrink_to_fit();
      errno = EFBIG;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace files
