#pragma once
// Small results for the file tests: one rectangular pocket with a square contour, and
// operations of every strategy with streams of chosen sizes.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/tables.h"
#include "tests/scratch_dir.h"

namespace wb::testing {

inline constexpr const char* kPocketText = "1: Прямоугольный карман";

inline std::unique_ptr<TPocketData> SamplePocket() {
  auto p = std::make_unique<TPocketData>();
  p->Flags = 5;
  p->FeatureTag = 4242;
  p->Kind = 1;
  p->Area = 1200;
  p->Depth = 20.3;
  p->CornerRadius = 12;
  p->ToolD = 8;
  p->ToolZ = 2;
  p->ToolTag = 77;
  p->Padding[3] = 0xAB;  // padding is kept byte for byte
  return p;
}

inline std::vector<chart::Segment3D> SquareContour() {
  return {{0, 0, 0, 40, 0, 0}, {40, 0, 0, 40, 30, 0}, {40, 30, 0, 0, 30, 0}, {0, 30, 0, 0, 0, 0}};
}

// Stream i of an operation gets sizes[i] bytes of a pattern (announced, so that sizes above
// 256 are kept compressed).
inline void FillStreams(TOperationData& op, const std::vector<std::int64_t>& sizes) {
  for (std::size_t i = 0; i < sizes.size() && i < kOperationStreams.size(); ++i) {
    ResultStream& s = *(op.*kOperationStreams[i]);
    ResetResultStream(s, sizes[i]);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sizes[i]));
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + i);
    s.Write(bytes);
  }
}

// One pocket; `operations` operations in table order, each with the given stream sizes.
inline ResultsDocument OnePocket(int operations, const std::vector<std::int64_t>& sizes = {}) {
  ResultsDocument doc;
  doc.SettingsBlock = {5000.0, 11.0, 80, 3.0, true};
  DocumentNode& node = doc.Nodes.emplace_back();
  node.Text = kPocketText;
  node.Pocket = SamplePocket();
  node.Contour = SquareContour();
  for (int i = 0; i < operations; ++i) {
    auto op = NewOperation(node.Pocket.get(), i % kOperationCount);
    op->Status = 0x103;
    op->Duration = 61.5;
    FillStreams(*op, sizes);
    node.Operations.push_back(
        {std::string(OperationTable[i % kOperationCount].Name), std::move(op)});
  }
  return doc;
}

inline std::vector<std::uint8_t> PlainOf(const ResultsDocument& doc) {
  VectorPlainOut out;
  WriteResultsContent(out, doc.SettingsBlock, doc.Saved());
  return out.Bytes();
}

// A fresh empty folder in the test process's own temporary folder, which goes with the
// process: several builds may run the suite at once.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const auto dir = ::testutil::ProcessScratchDir() / ("results_" + name);
  ::testutil::ScratchDir::Remove(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace wb::testing
