/*
 * Joins the content codec to the container and turns each exception into a result code. A save
 * goes create, write the content, commit. A load goes open, header, content, then a check that the
 * stream ends where the header says.
 */
#include "core/results/results_file.h"

#include <new>

#include "core/results/syp_container.h"

namespace wb {

std::unique_ptr<SypWriter> CreateResultsFile(const std::filesystem::path& path) {
  try {
    return SypWriter::Create(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ResultsFileSave WriteResultsFile(std::unique_ptr<SypWriter> writer,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress) {
  ResultsFileSave result;
  if (!writer) return result;
  result.Created = true;
  try {
    // When a step throws, the writer is destroyed uncommitted on return and removes its temporary
    // file, so the target stays as it was.
    WriteResultsContent(*writer, settings, nodes, progress);
    result.PackedSize = writer->Commit();
    result.Code = ResultsFileCode::kOk;
  } catch (const ResultsFileFailure& failure) {
    result.Code = failure.Code();
  } catch (const std::bad_alloc&) {
    result.Code = ResultsFileCode::kNoMemory;
  } catch (const std::exception&) {
    result.Code = ResultsFileCode::kOther;
  }
  return result;
}

ResultsFileSave WriteResultsFile(const std::filesystem::path& path,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress) {
  return WriteResultsFile(CreateResultsFile(path), settings, nodes, progress);
}

ResultsFileLoad ReadResultsFile(const std::filesystem::path& path, ResultsContentSink& sink) {
  ResultsFileLoad result;
  auto reader = SypReader::Open(path);
  if (!reader) return result;
  result.Opened = true;
  try {
    // A header failure returns at once, with PlainRead left 0.
    reader->ReadHeader();
  } catch (const ResultsFileFailure& failure) {
    result.Outcome.Code = failure.Code();
    return result;
  }
  result.Outcome = ReadResultsContent(*reader, sink);
  // Finish runs only after a clean content read, to check that nothing follows the stated size and
  // that the stream's checksum holds.
  if (result.Outcome.Code == ResultsFileCode::kOk) {
    try {
      reader->Finish();
    } catch (const ResultsFileFailure& failure) {
      result.Outcome.Code = failure.Code();
    }
  }
  result.PlainRead = reader->Position();
  return result;
}

}  // namespace wb
