// wbtool's case reader under the schemas of its commands: a bad case is a runtime_error
// naming its key, never another exception or a crash.
#include "tools/wbtool/case_file.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const wbtool::CaseSchema kSchemas[] = {
      {.OwnKeys = {"picture"}, .NeedsContour = true},
      {.OwnKeys = {"SolverThreads"}, .NeedsContour = true},
      {.OwnKeys = {"samples", "samplesFile"}},
  };
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& schema : kSchemas) {
    try {
      wbtool::CaseFile c = wbtool::ParseCase(text, schema);
      if (c.HasCode) (void)wbtool::NewCaseOperation(c);
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
