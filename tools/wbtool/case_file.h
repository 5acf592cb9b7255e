#pragma once
// The case file every wbtool command reads, one schema for all:
//   {"pocket": {TPocketData fields by name, "contour": [[x1, y1, z1, x2, y2, z2], ...]},
//    "operation": {"Code": ..., "Status": ..., "Duration": ...},
//    "setup": {settings keys by their settings-file names},
//    "motions": [{"line": [feed, x, y, z]}, {"arc": [feed, x, y, z, cx, cy, cz, i, j, k, r,
//                turns]}, ...],
//    "run": "measure" | "full" | "passes",
//    command-specific keys}
// Every key is checked: an unknown key, a value of the wrong type, an integer that is not
// whole or out of range, a text where a number belongs, a contour that is not closed loops:
// each is an error naming the key and what it expects.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/contour.h"
#include "model/records.h"
#include "model/settings/setup_snapshot.h"

namespace wbtool {

struct CaseMotion {
  bool Arc = false;
  float Values[11] = {};   // feed, x, y, z (a line uses these four), cx, cy, cz, i, j, k, r
  std::int32_t Turns = 0;  // arcs only
};

struct CaseFile {
  std::filesystem::path Path;  // file names in the case are relative to its folder
  wb::TPocketData Pocket{};
  std::vector<wb::ContourSegment> Contour;  // closed loops; empty when not given
  // "operation": the TOperationData fields a command may start from.
  std::int32_t Code = 0;
  bool HasCode = false;
  std::uint32_t Status = 0;
  double Duration = -1;
  wb::SetupSnapshot Setup;
  std::vector<CaseMotion> Motions;
  std::string Run = "full";
  // The command's own keys that the file holds, checked by the command with the readers
  // below.
  nlohmann::json Own = nlohmann::json::object();
};

// What a command accepts beside the shared keys.
struct CaseSchema {
  std::vector<std::string_view> OwnKeys;
  bool NeedsContour = false;
};

// Reads and checks a case file; throws std::runtime_error with the file and the reason.
CaseFile ReadCaseFile(const std::filesystem::path& path, const CaseSchema& schema);
// The same on a case text (tests).
CaseFile ParseCase(std::string_view text, const CaseSchema& schema);

// A new operation of the case's pocket (which must outlive it) with the case's operation
// fields and its motions written into the motion stream.
std::unique_ptr<wb::TOperationData> NewCaseOperation(CaseFile& c);

// Checked readers; `key` names the value in the error.
double CaseNumber(const nlohmann::json& value, std::string_view key);
std::int64_t CaseInteger(const nlohmann::json& value, std::string_view key, std::int64_t low,
                         std::int64_t high);
std::string CaseText(const nlohmann::json& value, std::string_view key);

// "" when the segments form closed loops of at least three segments each, every loop with
// an area and no loop crossing itself or another; else what is wrong.
std::string CheckContour(const std::vector<wb::ContourSegment>& contour);

// Largest case and samples files read (so that a device or a huge file is refused).
inline constexpr std::uintmax_t kMaxCaseFileBytes = std::uintmax_t{64} << 20;
inline constexpr std::uintmax_t kMaxSamplesFileBytes = std::uintmax_t{1} << 30;
// The bytes of a regular file of at most maxBytes; throws naming the file otherwise.
std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path& path,
                                          std::uintmax_t maxBytes);

}  // namespace wbtool
