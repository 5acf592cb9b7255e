// A results file as it comes from disk: the container, then the content inside it.
#include "model/results/results_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/results/results_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader opens a path; one file per process, rewritten for every input.
  static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                            ("fuzz_results_" + std::to_string(getpid()) + ".syp");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  wb::ResultsDocument doc;
  const wb::ResultsFileLoad load = wb::ReadResultsFile(path, doc);
  if (!load.Opened) __builtin_trap();
  (void)wb::LoadErrorDetail(load.Outcome);
  return 0;
}
