#pragma once
// Saving and loading a whole results file: the content codec inside the container.

#include <filesystem>

#include "core/results/results_content.h"

namespace wb {

struct ResultsFileSave {
  bool Created = false;  // false: the file could not be created (nothing was written)
  ResultsFileCode Code = ResultsFileCode::kOther;
  std::uint64_t PackedSize = 0;  // bytes on disk
};

// Writes into a temporary file beside `path` and renames it over `path` only on success.
ResultsFileSave WriteResultsFile(const std::filesystem::path& path,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress = {});

struct ResultsFileLoad {
  bool Opened = false;  // false: the file could not be opened (nothing was read)
  ResultsLoadOutcome Outcome;
  std::uint64_t PlainRead = 0;  // plain bytes read
};

ResultsFileLoad ReadResultsFile(const std::filesystem::path& path, ResultsContentSink& sink);

}  // namespace wb
