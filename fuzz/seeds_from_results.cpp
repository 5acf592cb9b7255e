// Seeds made from a results file:
//   fuzz_seeds streams FILE.syp FOLDER  every stream that holds bytes, one file each, named
//                                       after the results file, node, operation and stream
//   fuzz_seeds small FILE.syp OUT.syp   the part node and the first pocket with two of its
//                                       operations, each stream cut to 1 KiB: every kind of
//                                       node and stream, small enough for many runs a second
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"

namespace {

int WriteStreams(const wb::ResultsDocument& doc, const std::filesystem::path& from,
                 const std::filesystem::path& folder) {
  const std::string stem = from.stem().string();
  int written = 0;
  for (std::size_t n = 0; n < doc.Nodes.size(); ++n) {
    for (std::size_t o = 0; o < doc.Nodes[n].Operations.size(); ++o) {
      const wb::TOperationData& op = *doc.Nodes[n].Operations[o].Operation;
      for (std::size_t s = 0; s < wb::kOperationStreams.size(); ++s) {
        const auto& stream = op.*wb::kOperationStreams[s];
        if (!stream || stream->Size() == 0) continue;
        const std::vector<std::uint8_t> bytes = stream->PlainCopy();
        std::ofstream out(folder / (stem + "-" + std::to_string(n) + "-" + std::to_string(o) + "-" +
                                    std::to_string(s) + ".stream"),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return 1;
        ++written;
      }
    }
  }
  return written > 0 ? 0 : 1;
}

int WriteSmall(wb::ResultsDocument& doc, const std::filesystem::path& out) {
  if (doc.Nodes.size() > 2) doc.Nodes.resize(2);
  for (wb::DocumentNode& node : doc.Nodes) {
    if (node.Operations.size() > 2) node.Operations.resize(2);
    for (wb::DocumentOperation& op : node.Operations) {
      for (const auto field : wb::kOperationStreams) {
        auto& stream = (*op.Operation).*field;
        if (stream && stream->Size() > 1024) stream->SetSize(1024);
      }
    }
  }
  return wb::WriteResultsFile(out, doc.SettingsBlock, doc.Saved()).Code == wb::ResultsFileCode::kOk
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 4 ? argv[1] : "";
  if (mode != "streams" && mode != "small") {
    std::fprintf(stderr, "usage: %s streams FILE.syp FOLDER | small FILE.syp OUT.syp\n", argv[0]);
    return 2;
  }
  wb::ResultsDocument doc;
  const wb::ResultsFileLoad load = wb::ReadResultsFile(argv[2], doc);
  if (!load.Opened || load.Outcome.Code != wb::ResultsFileCode::kOk) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  const int rc = mode == "streams" ? WriteStreams(doc, argv[2], argv[3]) : WriteSmall(doc, argv[3]);
  if (rc != 0) std::fprintf(stderr, "cannot write %s\n", argv[3]);
  return rc;
}
