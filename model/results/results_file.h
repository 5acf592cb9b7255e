#pragma once
// Saving and loading a whole results file: the content codec inside the container.

#include <filesystem>
#include <memory>

#include "model/results/results_content.h"
#include "model/results/syp_container.h"

namespace wb {

struct ResultsFileSave {
  bool Created = false;  // false: the file could not be created (nothing was written)
  ResultsFileCode Code = ResultsFileCode::kOther;
  std::uint64_t PackedSize = 0;  // bytes on disk
  unsigned Threads = 0;          // that deflated
  files::SaveResult Failure;     // what the write that failed answered, when one did
};

// Creates the file a save writes into (a temporary file beside `path`); null, with the
// step that failed, when it cannot be created. `threads` 0 takes DefaultSypThreads().
SypWriter::Created CreateResultsFile(const std::filesystem::path& path, unsigned threads = 0);
// Writes the content into a created file and renames it over its target only on success.
ResultsFileSave WriteResultsFile(std::unique_ptr<SypWriter> writer,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress = {});
// Both steps.
ResultsFileSave WriteResultsFile(const std::filesystem::path& path,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress = {}, unsigned threads = 0);

struct ResultsFileLoad {
  bool Opened = false;  // false: the file could not be opened (nothing was read)
  ResultsLoadOutcome Outcome;
  std::uint64_t PlainRead = 0;  // plain bytes read
  unsigned Threads = 0;         // 1 inflating and packing in the caller's thread, else one
                                // inflating and the rest packing
};

// A large file is inflated on one thread and its streams packed on the others, `threads` in
// all (0: DefaultSypThreads()); a small one is read in the caller's thread.
ResultsFileLoad ReadResultsFile(const std::filesystem::path& path, ResultsContentSink& sink,
                                unsigned threads = 0);

}  // namespace wb
