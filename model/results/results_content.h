#pragma once
// The plain content of a results file, byte for byte:
//   "Synavor " "1.2", the 29-byte settings block, int32 N, N node entries.
// A node entry: int32 L, L bytes of CP1251 text, a byte (1 pocket, 0 the part node); for a
// pocket the 288-byte record, int32 S and S segments of six doubles, int32 M and M
// operation entries (int32 L, text, the 104-byte record, twelve streams as int32 size and
// plain bytes). Little endian, nothing between the items.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/results/plain_io.h"
#include "model/results/results_codes.h"
#include "platform/chart/segment3d.h"

namespace wb {

inline constexpr std::size_t kSettingsBlockSize = 29;
inline constexpr std::size_t kContentPreambleSize = 44;  // header, version, settings, N
// The longest node text the reader takes, in bytes: the program's own texts are a few dozen
// bytes; longer ones only make the tree slow.
inline constexpr std::size_t kMaxNodeTextBytes = 1024;

// The Setup values saved with the results.
struct ResultsSettingsBlock {
  double MaxFeedAcceleration = 0;  // may be NaN (an invalid edit)
  double SpindelPower = 0;
  std::int32_t SpindelEfficiency = 0;
  double SafetyDistance = 0;
  bool IdentTool = false;
};

// ---- Writing -----------------------------------------------------------------------------

struct SavedOperation {
  std::string Text;                     // UTF-8
  TOperationData* Operation = nullptr;  // its streams are read from position 0
};

struct SavedNode {
  std::string Text;               // UTF-8
  TPocketData* Pocket = nullptr;  // null for the part node
  std::span<const chart::Segment3D> Contour;
  std::vector<SavedOperation> Operations;
};

// The plain size the nodes will take (T of the progress reports).
std::uint64_t ResultsContentSize(std::span<const SavedNode> nodes);

// Called after every pocket record with its contour, stream, operation and node with the
// plain bytes written so far; pump is true after operations and nodes.
using ContentProgress = std::function<void(std::uint64_t written, bool pump)>;

// Writes the whole content; failures of out propagate. `threads` above 1 unpack each
// operation's compressed streams on that many worker threads.
void WriteResultsContent(PlainOut& out, const ResultsSettingsBlock& settings,
                         std::span<const SavedNode> nodes, const ContentProgress& progress = {},
                         unsigned threads = 1);

// ---- Reading -----------------------------------------------------------------------------

// Receives what the reader builds, in file order. The reader checks every length and count
// against the bytes that remain before it allocates.
class ResultsContentSink {
 public:
  virtual ~ResultsContentSink() = default;
  virtual void Settings(const ResultsSettingsBlock& settings) = 0;
  // N as read; the caller empties its tree when N > 0.
  virtual void BeginNodes(std::int32_t count) = 0;
  virtual void PartNode(std::string text) = 0;
  // The pocket (FeatureTag already 0) with its contour in mm. Returns the live record that the
  // pocket's operations point at.
  virtual TPocketData* PocketNode(std::string text, std::unique_ptr<TPocketData> pocket,
                                  std::vector<chart::Segment3D> contour) = 0;
  // Placed before its streams are read, so a failure leaves it partly filled. Returns the
  // live record whose streams get filled.
  virtual TOperationData* OperationNode(std::string text,
                                        std::unique_ptr<TOperationData> operation) = 0;
  virtual void OperationsDone() {}  // after the last operation of a pocket
  virtual void NodeDone() {}
  // After every pocket, stream, operation and node.
  virtual void Progress(std::uint64_t /*position*/, std::uint64_t /*plainSize*/) {}
  // The same while the file is checked before it is read, nothing built yet.
  virtual void Scanned(std::uint64_t /*position*/, std::uint64_t /*plainSize*/) {}
};

struct ResultsLoadOutcome {
  ResultsFileCode Code = ResultsFileCode::kOther;
  double FileVersion = 0;     // as read (NaN when not a number)
  double ProgramVersion = 0;  // "1.2" read the same way
};

// Reads the content; never throws. A stop of the header or version check keeps code 3 or 4;
// a version of a later major number, a node text above kMaxNodeTextBytes and content after
// the last node give code 3, a negative node count code 1. The settings block reaches the
// sink only once the node count has passed its checks.
// Streams above 256 bytes come back packed; `packThreads` above 1 pack them on that many
// worker threads while reading goes on.
ResultsLoadOutcome ReadResultsContent(PlainIn& in, ResultsContentSink& sink,
                                      unsigned packThreads = 1);

// Walks the content as ReadResultsContent does and keeps nothing: the outcome a read would
// have, found before anything reaches the reader's sink (which hears only Scanned).
ResultsLoadOutcome ScanResultsContent(PlainIn& in, ResultsContentSink& reader);

// The detail line for an outcome.
std::string LoadErrorDetail(const ResultsLoadOutcome& outcome);

}  // namespace wb
