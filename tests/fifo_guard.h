#pragma once
// A named pipe where a file is expected, and a bounded wait for a call that must refuse it at
// once: a call that waits on the pipe instead is freed through the pipe's other end, so that
// the test fails rather than hanging the run. The pipe is removed with its guard.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <system_error>

namespace wbtest {

class FifoGuard {
 public:
  explicit FifoGuard(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
  }
  ~FifoGuard() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  bool Made() const { return made_; }
  const std::filesystem::path& Path() const { return path_; }

  // Opens the other end both ways without waiting and closes it again: an open() waiting for
  // a reader or a writer goes on, and a read then meets the end of the pipe.
  void Release() const {
    for (const int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK}) {
      const int fd = ::open(path_.c_str(), flags | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

// Runs `call` on a thread of its own; true when it came back within `limit`. One that did not
// is freed through the pipe and waited for (a write into the freed pipe fails instead of
// ending the process).
inline bool ReturnsPromptly(const FifoGuard& fifo, const std::function<void()>& call,
                            std::chrono::milliseconds limit = std::chrono::seconds(1)) {
  ::signal(SIGPIPE, SIG_IGN);
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(limit) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    fifo.Release();
  }
  done.get();
  return false;
}

}  // namespace wbtest
