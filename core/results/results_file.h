#pragma once
// Saving and loading a whole results file: the content codec inside the container.

#include <filesystem>
#include <memory>

#include "core/results/results_content.h"
#include "core/results/syp_container.h"

namespace wb {

struct ResultsFileSave {
  bool Created = false;  // false: the file could not be created (nothing was written)
  ResultsFileCode Code = ResultsFileCode::kOther;
  std::uint64_t PackedSize = 0;  // bytes on disk
};

// Creates the temporary file beside `path` that a save writes into; null when it cannot be
// created.
std::unique_ptr<SypWriter> CreateResultsFile(const std::filesystem::path& path);
// Writes the content into a created file and renames it over its target only on success.
ResultsFileSave WriteResultsFile(std::unique_ptr<SypWriter> writer,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress = {});
// Both steps.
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
