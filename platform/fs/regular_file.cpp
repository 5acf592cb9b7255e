/*
 * Opens a path non-blocking so that a FIFO cannot hang the open, then checks on the open
 * descriptor that it is a regular file before switching back to blocking reads. The stream wrapper
 * owns that descriptor through a streambuf that refills a 64 KiB buffer with reads retried on
 * EINTR.
 */
#include "platform/fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>

namespace files {
namespace {

// Reads a descriptor it owns, a buffer at a time.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}
  ~DescriptorBuffer() override { ::close(fd_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n;
    do {
      n = ::read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    // Zero and a read error both end the stream as end-of-file; the errno is not kept.
    if (n <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  char buffer_[1 << 16];
};

class DescriptorStream : public std::istream {
 public:
  // The istream base is built with no buffer because buffer_ is constructed after the base; rdbuf
  // attaches it once it exists.
  explicit DescriptorStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  DescriptorBuffer buffer_;
};

}  // namespace

int OpenRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::unique_ptr<std::istream> OpenRegularFileStream(const std::filesystem::path& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  return std::make_unique<DescriptorStream>(fd);
}

}  // namespace files
