#include "model/results/results_content.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <new>
#include <optional>

#include "model/byte_io.h"
#include "model/record_codec.h"
#include "model/result_stream.h"
#include "model/results/syp_container.h"
#include "platform/text/cp1251.h"
#include "platform/text/loose_number.h"

namespace wb {
namespace {

constexpr std::size_t kSegmentSize = 48;
constexpr std::size_t kStreamChunk = 1 << 20;
// The least bytes an entry can take: a text length and the pocket byte; an operation's text
// length, record and twelve stream sizes.
constexpr std::uint64_t kMinNodeEntry = 4 + 1;
constexpr std::uint64_t kMinOperationEntry = 4 + kOperationImageSize + 12 * 4;

[[noreturn]] void ReadFailure(const char* what) {
  throw ResultsFileFailure(ResultsFileCode::kReadWrite, what);
}
[[noreturn]] void FormatFailure(const char* what) {
  throw ResultsFileFailure(ResultsFileCode::kWrongFormat, what);
}

// ---- Writing -----------------------------------------------------------------------------

class ContentWriter {
 public:
  ContentWriter(PlainOut& out, const ContentProgress& progress, unsigned threads)
      : out_(out), progress_(progress), pool_(threads > 1 ? threads : 0) {}

  void Bytes(std::span<const std::uint8_t> bytes) {
    out_.Write(bytes);
    written_ += bytes.size();
  }
  template <typename T>
  void Scalar(T value) {
    std::array<std::uint8_t, sizeof(T)> image{};
    PutLE<T>(image, 0, value);
    Bytes(image);
  }
  void Text(const std::string& utf8) {
    const std::string bytes = text::Utf8ToCp1251(utf8);
    Scalar<std::int32_t>(static_cast<std::int32_t>(bytes.size()));
    Bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  void Report(bool pump) {
    if (progress_) progress_(written_, pump);
  }

  void Settings(const ResultsSettingsBlock& s) {
    std::array<std::uint8_t, kSettingsBlockSize> block{};
    PutLE<double>(block, 0, s.MaxFeedAcceleration);
    PutLE<double>(block, 8, s.SpindelPower);
    PutLE<std::int32_t>(block, 16, s.SpindelEfficiency);
    PutLE<double>(block, 20, s.SafetyDistance);
    block[28] = s.IdentTool ? 1 : 0;
    Bytes(block);
  }

  void GeometrySeries(std::span<const chart::Segment3D> contour) {
    Scalar<std::int32_t>(static_cast<std::int32_t>(contour.size()));
    std::vector<std::uint8_t> image(contour.size() * kSegmentSize);
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const chart::Segment3D& g = contour[i];
      const std::size_t at = i * kSegmentSize;
      PutLE<double>(image, at, g.x0);
      PutLE<double>(image, at + 8, g.y0);
      PutLE<double>(image, at + 16, g.z0);
      PutLE<double>(image, at + 24, g.x1);
      PutLE<double>(image, at + 32, g.y1);
      PutLE<double>(image, at + 40, g.z1);
    }
    Bytes(image);
  }

  // The twelve streams of an operation. The compressed ones are unpacked on the workers
  // ahead of writing; all are done before the caller reports (and the window is pumped).
  void OperationStreams(const TOperationData& op) {
    std::array<std::optional<StreamSnapshot>, kOperationStreams.size()> plain;
    std::array<std::future<void>, kOperationStreams.size()> ready;
    for (std::size_t i = 0; i < kOperationStreams.size(); ++i) {
      const ResultStream* stream = (op.*kOperationStreams[i]).get();
      if (stream != nullptr && stream->Level() != ResultStream::kPlain &&
          stream->Size() <= kLargestUnpackedAhead) {
        ready[i] = pool_.Run([stream, &snapshot = plain[i]] { snapshot.emplace(*stream); });
      }
    }
    try {
      for (std::size_t i = 0; i < kOperationStreams.size(); ++i) {
        if (ready[i].valid()) ready[i].get();
        ResultStreamContent((op.*kOperationStreams[i]).get(), plain[i]);
        Report(false);
      }
    } catch (...) {
      // The workers still fill `plain`: it must outlive them.
      for (auto& r : ready) {
        if (r.valid()) r.wait();
      }
      throw;
    }
  }

  // The whole plain content from position 0; the stream's position is kept.
  void ResultStreamContent(ResultStream* stream, const std::optional<StreamSnapshot>& plain) {
    if (stream == nullptr) {
      Scalar<std::int32_t>(0);
      return;
    }
    if (stream->Size() > std::numeric_limits<std::int32_t>::max()) {
      throw ResultsFileFailure(ResultsFileCode::kOther, "a result stream exceeds 2 GB");
    }
    Scalar<std::int32_t>(static_cast<std::int32_t>(stream->Size()));
    if (plain) {
      Bytes(plain->Bytes());
      return;
    }
    if (stream->Level() == ResultStream::kPlain) {
      Bytes(StreamSnapshot(*stream).Bytes());
      return;
    }
    const std::int64_t saved = stream->Position();
    chunk_.resize(kStreamChunk);
    stream->Seek(0);
    while (const std::size_t n = stream->Read(chunk_)) Bytes(std::span(chunk_.data(), n));
    stream->Seek(saved);
  }

 private:
  // Larger streams are read piece by piece here rather than copied whole.
  static constexpr std::int64_t kLargestUnpackedAhead = 64 << 20;
  PlainOut& out_;
  const ContentProgress& progress_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> chunk_;
  WorkerPool pool_;
};

std::uint64_t TextSize(const std::string& utf8) { return 4 + text::Utf8ToCp1251(utf8).size(); }

// ---- Reading -----------------------------------------------------------------------------

// Packs the large streams of a load, on worker threads when there are some. A packed stream
// takes the place of the empty one in its operation on the reading thread once it is done,
// so the window, pumped between reads, never meets a stream that is being filled.
class StreamPacker {
 public:
  explicit StreamPacker(unsigned threads)
      : limit_(kPendingPerThread * std::max(threads, 1u)), pool_(threads > 1 ? threads : 0) {}
  ~StreamPacker() { Settle(); }

  // The bytes of the stream in `field`, which is reset for their size, stored at its level.
  void Pack(TOperationData& op, OperationStreamField field, std::vector<std::uint8_t> bytes) {
    const int level = (op.*field)->Level();
    auto& pending = pending_.emplace_back();
    pending.op = &op;
    pending.field = field;
    pending.size = bytes.size();
    pending.stream = NewResultStream();
    pendingBytes_ += bytes.size();
    ResultStream* stream = pending.stream.get();
    pending.done = pool_.Run([stream, level, bytes = std::move(bytes)]() mutable {
      stream->Adopt(std::move(bytes), ResultStream::kPlain);
      stream->SetLevel(level);
    });
    Place(false);
  }

  // Places the packed streams that are done, in order; waits while too many plain bytes wait
  // (so memory stays near what the packed streams need), or for all of them when `all`.
  void Place(bool all) {
    while (!pending_.empty()) {
      Pending& front = pending_.front();
      if (!all && pendingBytes_ <= limit_ &&
          front.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
      }
      pendingBytes_ -= front.size;
      Pending done = std::move(front);
      pending_.pop_front();
      done.done.get();  // passes on a failure of the packing
      (*done.op).*done.field = std::move(done.stream);
    }
  }

  // After a failure: what was packed is placed, nothing more is thrown.
  void Settle() noexcept {
    while (!pending_.empty()) {
      try {
        Place(true);
      } catch (...) {
      }
    }
  }

 private:
  static constexpr std::size_t kPendingPerThread = 8 << 20;
  struct Pending {
    TOperationData* op = nullptr;
    OperationStreamField field = nullptr;
    std::unique_ptr<ResultStream> stream;
    std::size_t size = 0;
    std::future<void> done;
  };
  std::deque<Pending> pending_;
  std::size_t pendingBytes_ = 0;
  std::size_t limit_;
  WorkerPool pool_;  // last: it goes first, so no task outlives its stream
};

class ContentReader {
 public:
  // `keepStreams` false walks over the streams' bytes without keeping them.
  ContentReader(PlainIn& in, ResultsContentSink& sink, StreamPacker& packer,
                bool keepStreams = true)
      : in_(in), sink_(sink), packer_(packer), keepStreams_(keepStreams) {}

  template <typename T>
  T Scalar() {
    std::array<std::uint8_t, sizeof(T)> image{};
    in_.ReadExact(image);
    return GetLE<T>(image, 0);
  }
  // A count or length that must be at least 0 and whose items must fit what remains.
  std::int32_t Count(std::uint64_t itemSize) {
    const auto n = Scalar<std::int32_t>();
    if (n < 0) ReadFailure("a negative length or count");
    if (static_cast<std::uint64_t>(n) > in_.Remaining() / itemSize) {
      ReadFailure("a length or count beyond the end of the file");
    }
    return n;
  }
  std::string Text() {
    const std::int32_t length = Count(1);
    if (static_cast<std::size_t>(length) > kMaxNodeTextBytes) FormatFailure("a node text too long");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    in_.ReadExact(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    return text::Cp1251ToUtf8(bytes);
  }
  void Report() {
    packer_.Place(false);
    sink_.Progress(in_.Position(), in_.PlainSize());
  }

  ResultsSettingsBlock Settings() {
    std::array<std::uint8_t, kSettingsBlockSize> block{};
    in_.ReadExact(block);
    ResultsSettingsBlock s;
    s.MaxFeedAcceleration = GetLE<double>(block, 0);
    s.SpindelPower = GetLE<double>(block, 8);
    s.SpindelEfficiency = GetLE<std::int32_t>(block, 16);
    s.SafetyDistance = GetLE<double>(block, 20);
    s.IdentTool = block[28] != 0;
    return s;
  }

  std::vector<chart::Segment3D> GeometrySeries() {
    const std::int32_t count = Count(kSegmentSize);
    std::vector<chart::Segment3D> contour(static_cast<std::size_t>(count));
    std::array<std::uint8_t, kSegmentSize> image{};
    for (chart::Segment3D& g : contour) {
      in_.ReadExact(image);
      g = {GetLE<double>(image, 0),  GetLE<double>(image, 8),  GetLE<double>(image, 16),
           GetLE<double>(image, 24), GetLE<double>(image, 32), GetLE<double>(image, 40)};
    }
    return contour;
  }

  // The stream's storage as ResetResultStream picks it for its size: a small one takes the
  // bytes as read, a large one is packed apart and put in place when done.
  void ResultStreamContent(TOperationData& op, OperationStreamField field) {
    ResultStream& stream = *(op.*field);
    const std::int32_t size = Count(1);
    if (!keepStreams_) {
      for (std::size_t left = static_cast<std::size_t>(size); left > 0;) {
        left -= in_.ReadSome(std::min(left, kStreamChunk)).size();
      }
      return;
    }
    // Filled piece by piece from what is ready: no zeroing of a buffer about to be overwritten.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    while (bytes.size() < static_cast<std::size_t>(size)) {
      const auto piece = in_.ReadSome(static_cast<std::size_t>(size) - bytes.size());
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    ResetResultStream(stream, size);
    if (stream.Level() == ResultStream::kPlain) {
      stream.Adopt(std::move(bytes), ResultStream::kPlain);
    } else {
      packer_.Pack(op, field, std::move(bytes));
    }
  }

  void Operation(TPocketData* pocket) {
    std::string text = Text();
    OperationImage image{};
    in_.ReadExact(image);
    auto record = std::make_unique<TOperationData>();
    DecodeOperation(image, *record);
    record->Pocket = pocket;
    for (OperationStreamField field : kOperationStreams) (*record).*field = NewResultStream();
    TOperationData* live = sink_.OperationNode(std::move(text), std::move(record));
    for (OperationStreamField field : kOperationStreams) {
      ResultStreamContent(*live, field);
      Report();
    }
    Report();
  }

  void Node() {
    std::string text = Text();
    std::uint8_t hasPocket = 0;
    in_.ReadExact(std::span(&hasPocket, 1));
    if (hasPocket == 0) {
      sink_.PartNode(std::move(text));
    } else {
      PocketImage image{};
      in_.ReadExact(image);
      auto pocket = std::make_unique<TPocketData>();
      DecodePocket(image, *pocket);
      pocket->FeatureTag = 0;
      auto contour = GeometrySeries();
      TPocketData* live = sink_.PocketNode(std::move(text), std::move(pocket), std::move(contour));
      Report();
      const std::int32_t operations = Count(kMinOperationEntry);
      for (std::int32_t i = 0; i < operations; ++i) Operation(live);
      sink_.OperationsDone();
      Report();
    }
    sink_.NodeDone();
    Report();
  }

  PlainIn& in_;
  ResultsContentSink& sink_;
  StreamPacker& packer_;
  bool keepStreams_;
};

// Takes what a scan reads and keeps only the record its next items point at; tells the
// reader's sink how far the scan has come.
class ScanSink final : public ResultsContentSink {
 public:
  explicit ScanSink(ResultsContentSink& reader) : reader_(reader) {}
  void Progress(std::uint64_t position, std::uint64_t plainSize) override {
    reader_.Scanned(position, plainSize);
  }
  void Settings(const ResultsSettingsBlock&) override {}
  void BeginNodes(std::int32_t) override {}
  void PartNode(std::string) override {}
  TPocketData* PocketNode(std::string, std::unique_ptr<TPocketData> pocket,
                          std::vector<chart::Segment3D>) override {
    pocket_ = std::move(pocket);
    return pocket_.get();
  }
  TOperationData* OperationNode(std::string, std::unique_ptr<TOperationData> operation) override {
    operation_ = std::move(operation);
    return operation_.get();
  }

 private:
  ResultsContentSink& reader_;
  std::unique_ptr<TPocketData> pocket_;
  std::unique_ptr<TOperationData> operation_;
};

double VersionNumber(std::string_view cp1251) {
  return text::StrToFloatLoose(text::Cp1251ToUtf8(cp1251));
}

// The content ends with its last node: more bytes are a layout this reader does not know.
// (A container that only announces more and then ends early is a read failure.)
void ExpectEnd(PlainIn& in) {
  if (in.Remaining() == 0) return;
  in.ReadSome(1);
  FormatFailure("content after the last node");
}

// Versions of the program's major number, from its own up, keep its layout; a later major
// number (or "1e9") is a layout this reader does not know.
bool ReadableVersion(double file, double program) { return file < std::floor(program) + 1; }

}  // namespace

void MemoryPlainIn::ReadExact(std::span<std::uint8_t> dst) {
  if (dst.empty()) return;  // an empty span may hold a null pointer, which memcpy must not get
  if (dst.size() > bytes_.size() - position_) ReadFailure("the content ends early");
  std::memcpy(dst.data(), bytes_.data() + position_, dst.size());
  position_ += dst.size();
}

std::span<const std::uint8_t> MemoryPlainIn::ReadSome(std::size_t max) {
  if (position_ == bytes_.size()) ReadFailure("the content ends early");
  const std::size_t n = std::min(max, bytes_.size() - position_);
  const auto view = bytes_.subspan(position_, n);
  position_ += n;
  return view;
}

std::uint64_t ResultsContentSize(std::span<const SavedNode> nodes) {
  std::uint64_t total = kContentPreambleSize;
  for (const SavedNode& node : nodes) {
    total += TextSize(node.Text) + 1;
    if (node.Pocket == nullptr) continue;
    total += kPocketImageSize + 4 + kSegmentSize * node.Contour.size() + 4;
    for (const SavedOperation& op : node.Operations) {
      total += TextSize(op.Text) + kOperationImageSize;
      for (OperationStreamField field : kOperationStreams) {
        const ResultStream* stream = ((*op.Operation).*field).get();
        total += 4 + (stream ? static_cast<std::uint64_t>(stream->Size()) : 0);
      }
    }
  }
  return total;
}

void WriteResultsContent(PlainOut& out, const ResultsSettingsBlock& settings,
                         std::span<const SavedNode> nodes, const ContentProgress& progress,
                         unsigned threads) {
  ContentWriter w(out, progress, threads);
  w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(results_texts::kHeader.data()),
                    results_texts::kHeader.size()));
  w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(results_texts::kVersion.data()),
                    results_texts::kVersion.size()));
  w.Settings(settings);
  w.Scalar<std::int32_t>(static_cast<std::int32_t>(nodes.size()));
  for (const SavedNode& node : nodes) {
    w.Text(node.Text);
    const std::uint8_t hasPocket = node.Pocket != nullptr ? 1 : 0;
    w.Bytes(std::span(&hasPocket, 1));
    if (node.Pocket != nullptr) {
      w.Bytes(EncodePocket(*node.Pocket));
      w.GeometrySeries(node.Contour);
      w.Report(false);
      w.Scalar<std::int32_t>(static_cast<std::int32_t>(node.Operations.size()));
      for (const SavedOperation& op : node.Operations) {
        w.Text(op.Text);
        w.Bytes(EncodeOperation(*op.Operation));
        w.OperationStreams(*op.Operation);
        w.Report(true);
      }
    }
    w.Report(true);
  }
}

namespace {

ResultsLoadOutcome ReadContent(PlainIn& in, ResultsContentSink& sink, unsigned packThreads,
                               bool keepStreams) {
  ResultsLoadOutcome outcome;
  StreamPacker packer(packThreads);
  outcome.Code = ResultsFileCode::kWrongFormat;
  outcome.ProgramVersion = VersionNumber(results_texts::kVersion);
  try {
    std::array<std::uint8_t, 8> header{};
    if (in.Remaining() < header.size()) return outcome;
    in.ReadExact(header);
    if (std::memcmp(header.data(), results_texts::kHeader.data(), header.size()) != 0) {
      return outcome;
    }
    std::array<char, 3> version{};
    in.ReadExact(std::span(reinterpret_cast<std::uint8_t*>(version.data()), version.size()));
    outcome.FileVersion = VersionNumber(std::string_view(version.data(), version.size()));
    if (std::isnan(outcome.FileVersion) || outcome.FileVersion < outcome.ProgramVersion) {
      outcome.Code = ResultsFileCode::kOldVersion;
      return outcome;
    }
    if (!ReadableVersion(outcome.FileVersion, outcome.ProgramVersion)) {
      return outcome;  // a layout this program does not know: not its format
    }
    ContentReader r(in, sink, packer, keepStreams);
    const ResultsSettingsBlock settings = r.Settings();
    // The count is checked before anything reaches the window, so a refused file changes
    // nothing.
    const auto count = r.Count(kMinNodeEntry);
    if (count == 0) ExpectEnd(in);
    sink.Settings(settings);
    sink.BeginNodes(count);
    for (std::int32_t i = 0; i < count; ++i) r.Node();
    ExpectEnd(in);
    packer.Place(true);
    outcome.Code = ResultsFileCode::kOk;
  } catch (const ResultsFileFailure& failure) {
    outcome.Code = failure.Code();
  } catch (const std::bad_alloc&) {
    outcome.Code = ResultsFileCode::kNoMemory;
  } catch (const std::exception&) {
    outcome.Code = ResultsFileCode::kOther;
  }
  return outcome;
}

}  // namespace

ResultsLoadOutcome ReadResultsContent(PlainIn& in, ResultsContentSink& sink, unsigned packThreads) {
  return ReadContent(in, sink, packThreads, true);
}

ResultsLoadOutcome ScanResultsContent(PlainIn& in, ResultsContentSink& reader) {
  ScanSink sink(reader);
  return ReadContent(in, sink, 1, false);
}

std::string LoadErrorDetail(const ResultsLoadOutcome& outcome) {
  return LoadErrorDetail(outcome.Code, outcome.FileVersion, outcome.ProgramVersion);
}

}  // namespace wb
