// A results file as it comes from disk: the container, then the content inside it.
#include "model/results/results_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/results/results_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader opens a path. A memory file has one that names no folder entry, so nothing
  // is left behind however the run ends (a crash, a timeout, the time limit).
  static const int fd = ::memfd_create("fuzz_results.syp", MFD_CLOEXEC);
  if (fd < 0) __builtin_trap();
  static const std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
  if (::ftruncate(fd, 0) != 0) __builtin_trap();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  wb::ResultsDocument doc;
  const wb::ResultsFileLoad load = wb::ReadResultsFile(path, doc);
  if (!load.Opened) __builtin_trap();
  (void)wb::LoadErrorDetail(load.Outcome);
  return 0;
}
