// Seeds made from a results file:
//   fuzz_seeds streams FILE.syp FOLDER  every stream that holds bytes, one file each, named
//                                       after the results file, node, operation and stream:
//                                       of each stream kind the smallest whole, the others
//                                       cut to 4 KiB, the network grid cut to 16 x 16 cells
//                                       (a grid still whole); bytes written once (streams of
//                                       up to a megabyte would be replayed a few a second,
//                                       leaving no time to mutate)
//   fuzz_seeds small FILE.syp OUT.syp   the part node and the first pocket with two of its
//                                       operations, each stream cut to 1 KiB: every kind of
//                                       node and stream, small enough for many runs a second
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"

namespace {

constexpr std::size_t kCutBytes = 4096;
constexpr std::int64_t kWholeBytes = 65536;
constexpr std::size_t kNetworkGrid = 0;  // index in kOperationStreams
constexpr std::size_t kGridHeader = 9;   // columns, rows (int32), unsigned flag; int32 cells
constexpr std::int32_t kGridSide = 16;

std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                   std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24);
}
void PutInt32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The first columns and rows of a network grid, still a whole grid; other bytes as they are.
std::vector<std::uint8_t> SmallGrid(const std::vector<std::uint8_t>& b) {
  if (b.size() <= kGridHeader) return b;
  const std::int32_t nx = Int32At(b, 0), nz = Int32At(b, 4);
  if (nx <= 0 || nz <= 0 ||
      (b.size() - kGridHeader) / 4 / static_cast<std::size_t>(nx) < static_cast<std::size_t>(nz)) {
    return b;
  }
  const std::int32_t sx = std::min(nx, kGridSide), sz = std::min(nz, kGridSide);
  std::vector<std::uint8_t> out(b.begin(), b.begin() + kGridHeader);
  PutInt32(out, 0, sx);
  PutInt32(out, 4, sz);
  for (std::int32_t x = 0; x < sx; ++x) {
    const auto row =
        b.begin() + static_cast<std::ptrdiff_t>(kGridHeader + 4 * static_cast<std::size_t>(x) * nz);
    out.insert(out.end(), row, row + 4 * sz);
  }
  return out;
}

int WriteStreams(const wb::ResultsDocument& doc, const std::filesystem::path& from,
                 const std::filesystem::path& folder) {
  const std::string stem = from.stem().string();
  // The smallest stream of each kind, kept whole.
  std::map<std::size_t, const wb::ResultStream*> smallest;
  for (const wb::DocumentNode& node : doc.Nodes) {
    for (const wb::DocumentOperation& op : node.Operations) {
      for (std::size_t s = 0; s < wb::kOperationStreams.size(); ++s) {
        const auto& stream = (*op.Operation).*wb::kOperationStreams[s];
        if (!stream || stream->Size() == 0 || stream->Size() > kWholeBytes) continue;
        auto [it, added] = smallest.emplace(s, stream.get());
        if (!added && stream->Size() < it->second->Size()) it->second = stream.get();
      }
    }
  }
  int written = 0;
  std::set<std::vector<std::uint8_t>> seen;
  for (std::size_t n = 0; n < doc.Nodes.size(); ++n) {
    for (std::size_t o = 0; o < doc.Nodes[n].Operations.size(); ++o) {
      const wb::TOperationData& op = *doc.Nodes[n].Operations[o].Operation;
      for (std::size_t s = 0; s < wb::kOperationStreams.size(); ++s) {
        const auto& stream = op.*wb::kOperationStreams[s];
        if (!stream || stream->Size() == 0) continue;
        std::vector<std::uint8_t> bytes = stream->PlainCopy();
        if (s == kNetworkGrid) {
          bytes = SmallGrid(bytes);
        } else if (smallest[s] != stream.get() && bytes.size() > kCutBytes) {
          bytes.resize(kCutBytes);
        }
        if (!seen.insert(bytes).second) continue;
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
