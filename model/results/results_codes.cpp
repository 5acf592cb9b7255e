/*
 * Builds the detail line shown under the first line of a results-file error box. Saving has texts
 * only for read/write and memory failures. Loading also covers a wrong format and an old version,
 * where the file's and the program's version numbers are spliced into the text. Any other code
 * yields an empty string.
 */
#include "model/results/results_codes.h"

#include <charconv>
#include <cmath>

namespace wb {
namespace {
// One decimal and "." whatever the user's locale, as the message has always shown versions.
std::string VersionText(double version) {
  if (std::isnan(version)) return "NAN";
  if (std::isinf(version)) return version > 0 ? "INF" : "-INF";
  char buffer[64];
  // Fixed notation with one decimal, so 1.2 gives "1.2" and 10 gives "10.0".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 1);
  return std::string(buffer, result.ptr);
}
}  // namespace

std::string SaveErrorDetail(ResultsFileCode code) {
  switch (code) {
    case ResultsFileCode::kReadWrite:
      return std::string(results_texts::kWriteFailed);
    case ResultsFileCode::kNoMemory:
      return std::string(results_texts::kNoMemory);
    // kOk, kWrongFormat, kOldVersion and kOther have no save detail.
    default:
      return {};
  }
}

std::string LoadErrorDetail(ResultsFileCode code, double fileVersion, double programVersion) {
  using namespace results_texts;
  switch (code) {
    case ResultsFileCode::kReadWrite:
      return std::string(kReadFailed);
    case ResultsFileCode::kNoMemory:
      return std::string(kNoMemory);
    case ResultsFileCode::kWrongFormat:
      return std::string(kWrongFormat);
    // For example, file 1.1 and program 1.2 read "…версию «1.1». Необходима версия «1.2»."
    case ResultsFileCode::kOldVersion:
      return std::string(kOldVersionHead) + VersionText(fileVersion) +
             std::string(kOldVersionMiddle) + VersionText(programVersion) +
             std::string(kOldVersionTail);
    default:
      return {};
  }
}

}  // namespace wb
