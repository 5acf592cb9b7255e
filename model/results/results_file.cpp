#include "model/results/results_file.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "model/results/syp_container.h"

namespace wb {

SypWriter::Created CreateResultsFile(const std::filesystem::path& path, unsigned threads) {
  try {
    return SypWriter::Create(path, kSypSaveLevel, threads);
  } catch (const std::bad_alloc&) {
    return {nullptr, {files::SaveResult::kNotCreated, ENOMEM}};
  }
}

ResultsFileSave WriteResultsFile(std::unique_ptr<SypWriter> writer,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes,
                                 const ContentProgress& progress) {
  ResultsFileSave result;
  if (!writer) return result;
  result.Created = true;
  result.Threads = writer->Threads();
  try {
    WriteResultsContent(*writer, settings, nodes, progress, writer->Threads());
    result.PackedSize = writer->Commit();
    result.Code = ResultsFileCode::kOk;
  } catch (const ResultsFileFailure& failure) {
    result.Code = failure.Code();
    result.Failure = writer->WriteFailure();
  } catch (const std::bad_alloc&) {
    result.Code = ResultsFileCode::kNoMemory;
  } catch (const std::exception&) {
    result.Code = ResultsFileCode::kOther;
  }
  return result;
}

ResultsFileSave WriteResultsFile(const std::filesystem::path& path,
                                 const ResultsSettingsBlock& settings,
                                 std::span<const SavedNode> nodes, const ContentProgress& progress,
                                 unsigned threads) {
  return WriteResultsFile(CreateResultsFile(path, threads).writer, settings, nodes, progress);
}

namespace {

// A file of the wrong format is refused before its sink hears of it: a refusal found only at
// the end (bytes after the last node, a node text too long) would otherwise come after the
// sink had emptied its tree. So is a scan the sink ended (kOther: its Scanned threw). Read
// failures and exhausted memory are left to the read, which meets them where they are.
std::optional<ResultsFileLoad> RefusedByScan(const std::filesystem::path& path,
                                             ResultsContentSink& sink, unsigned threads) {
  auto scan = SypReader::Open(path, threads);
  if (!scan) return std::nullopt;
  ResultsFileLoad result;
  result.Opened = true;
  try {
    scan->ReadHeader();
    result.Outcome = ScanResultsContent(*scan, sink);
  } catch (const ResultsFileFailure& failure) {
    result.Outcome.Code = failure.Code();
  }
  result.PlainRead = scan->Position();
  switch (result.Outcome.Code) {
    case ResultsFileCode::kWrongFormat:
    case ResultsFileCode::kOldVersion:
    case ResultsFileCode::kOther:
      return result;
    default:
      return std::nullopt;
  }
}

}  // namespace

ResultsFileLoad ReadResultsFile(const std::filesystem::path& path, ResultsContentSink& sink,
                                unsigned threads) {
  if (auto refused = RefusedByScan(path, sink, threads)) return *std::move(refused);
  ResultsFileLoad result;
  auto reader = SypReader::Open(path, threads);
  if (!reader) return result;
  result.Opened = true;
  try {
    reader->ReadHeader();
  } catch (const ResultsFileFailure& failure) {
    result.Outcome.Code = failure.Code();
    return result;
  }
  const unsigned all = threads == 0 ? DefaultSypThreads() : threads;
  result.Threads = reader->Threads() > 1 ? std::max(all, 2u) : 1;
  result.Outcome = ReadResultsContent(*reader, sink, result.Threads - 1);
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
