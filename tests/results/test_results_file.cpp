// The results file: byte layout of the content, the container around it, the error codes of
// damaged files, and save -> load -> save.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

#include "model/byte_io.h"
#include "model/results/results_file.h"
#include "model/results/syp_container.h"
#include "platform/text/ui_locale.h"
#include "tests/results/results_fixture.h"

namespace wb {
namespace {

using namespace wb::testing;

std::string AsText(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Checks the content layout by byte offset. An 11-byte version text is followed by the settings
// fields at 11, 19, 27, 31 and a flag byte at 39. The node count sits at 40 and the first node's
// text length at 44. That text runs from 48 for 23 bytes, so its marker byte is at 71 and the
// pocket record starts at 72.
TEST(ResultsContent, OnePocketTakes560BytesAndNineEmptyOperations2080) {
  const auto plain = PlainOf(OnePocket(0));
  ASSERT_EQ(plain.size(), 560u);
  EXPECT_EQ(AsText(std::span(plain).first(11)), "Synavor 1.2");
  EXPECT_EQ(GetLE<double>(plain, 11), 5000.0);
  EXPECT_EQ(GetLE<double>(plain, 19), 11.0);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 27), 80);
  EXPECT_EQ(GetLE<double>(plain, 31), 3.0);
  EXPECT_EQ(plain[39], 1);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 40), 1);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 44), 23);  // the text in CP1251 bytes
  EXPECT_EQ(plain[44 + 4 + 23], 1);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 72 + 288), 4);         // segments
  EXPECT_EQ(GetLE<double>(plain, 72 + 292 + 48 + 24), 40.0);  // second segment's EndX
  EXPECT_EQ(GetLE<std::int32_t>(plain, 556), 0);              // operations

  // Nine operations grow the same one-pocket content from 560 to 2080 bytes. ResultsContentSize
  // must predict that size from the saved nodes without writing anything.
  const ResultsDocument nine = OnePocket(9);
  const auto plain9 = PlainOf(nine);
  EXPECT_EQ(plain9.size(), 2080u);
  EXPECT_EQ(ResultsContentSize(nine.Saved()), 2080u);
}

TEST(ResultsContent, PartNodeIsStoredWithByteZeroAndComesBackWithoutData) {
  ResultsDocument doc = OnePocket(0);
  doc.Nodes.insert(doc.Nodes.begin(), DocumentNode{"Все карманы:", nullptr, {}, {}});
  const auto plain = PlainOf(doc);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 40), 2);
  EXPECT_EQ(GetLE<std::int32_t>(plain, 44), 12);
  EXPECT_EQ(plain[44 + 4 + 12], 0);

  // MemoryPlainIn serves the byte vector to the reader; back starts empty, so everything in it
  // comes from the content.
  MemoryPlainIn in(plain);
  ResultsDocument back;
  ASSERT_EQ(ReadResultsContent(in, back).Code, ResultsFileCode::kOk);
  ASSERT_EQ(back.Nodes.size(), 2u);
  EXPECT_EQ(back.Nodes[0].Text, "Все карманы:");
  EXPECT_EQ(back.Nodes[0].Pocket, nullptr);
  EXPECT_EQ(back.Nodes[1].Text, kPocketText);
}

TEST(ResultsFile, ContainerHeaderAndOneZlibStreamOfThePlainContent) {
  const auto dir = ScratchDir("container");
  const ResultsDocument doc = OnePocket(9, {0, 10, 300, 0, 0, 0, 0, 0, 5000});
  const auto saved = WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved());
  ASSERT_TRUE(saved.Created);
  ASSERT_EQ(saved.Code, ResultsFileCode::kOk);

  const auto file = ReadAll(dir / "a.syp");
  // PackedSize reported by the save must equal the file's real size on disk, header included.
  EXPECT_EQ(saved.PackedSize, file.size());
  ASSERT_GT(file.size(), kSypHeaderSize);
  EXPECT_EQ(AsText(std::span(file).first(4)), "SYPZ");
  EXPECT_EQ(file[4], 1);
  EXPECT_EQ(file[5], 1);
  const auto plain = PlainOf(doc);
  // The unsigned 64-bit field at offset 6 holds the length of the unpacked content, not of the
  // packed stream.
  EXPECT_EQ(GetLE<std::uint64_t>(file, 6), plain.size());

  // The buffer is exactly the declared size, so uncompress fails if the stream unpacks to more.
  // The length check then catches it unpacking to less.
  std::vector<std::uint8_t> unpacked(plain.size());
  uLongf length = unpacked.size();
  // The zlib stream is taken from the header end to the file end, so no trailing bytes may follow
  // it.
  ASSERT_EQ(uncompress(unpacked.data(), &length, file.data() + kSypHeaderSize,
                       file.size() - kSypHeaderSize),
            Z_OK);
  EXPECT_EQ(length, plain.size());
  EXPECT_EQ(unpacked, plain);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
}

// One row of cases.tsv: the damaged file's name, the numeric code expected, and the message text
// expected after the newline.
struct BadCase {
  std::string file;
  int code = 0;
  std::string message;
};

std::vector<BadCase> BadCases() {
  std::ifstream tsv(std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/cases.tsv");
  std::vector<BadCase> cases;
  std::string line;
  while (std::getline(tsv, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    BadCase c;
    std::string code;
    std::getline(fields, c.file, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, c.message);
    c.code = std::stoi(code);
    cases.push_back(c);
  }
  return cases;
}

TEST(ResultsFile, DamagedFilesGiveTheirCodeAndMessage) {
  const auto cases = BadCases();
  ASSERT_FALSE(cases.empty());
  // Each damaged file is loaded under both decimal separators, so codes and messages must not
  // depend on the locale's separator.
  for (char separator : {'.', ','}) {
    text::ScopedDecimalSeparator scoped(separator);
    for (const BadCase& c : cases) {
      SCOPED_TRACE(c.file + " with separator " + separator);
      // The document already holds a pocket, so a load that gives up partway still runs against
      // real prior content.
      ResultsDocument doc = OnePocket(1);  // what was there before the load
      const auto load =
          ReadResultsFile(std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/" + c.file, doc);
      ASSERT_TRUE(load.Opened);
      EXPECT_EQ(static_cast<int>(load.Outcome.Code), c.code);
      // LoadErrorDetail puts a newline before the message, so the table rows hold the message
      // alone.
      EXPECT_EQ(LoadErrorDetail(load.Outcome), "\n" + c.message);
    }
  }
}

// A node count that cannot be right, and content of the wrong format wherever it lies, are
// refused before the settings block or a node reaches the sink.
TEST(ResultsFile, RefusedFilesChangeNothing) {
  // Each file is wrong in count, version, trailing bytes or text length, and each must be refused
  // without touching the document.
  for (const char* file : {"node-count-negative.syp", "node-count-0-then-a-node.syp",
                           "version-9.9.syp", "bytes-after-last-node.syp", "node-text-1-mb.syp"}) {
    SCOPED_TRACE(file);
    ResultsDocument doc = OnePocket(1);
    // A marker the load would overwrite. If it is still 55 afterwards, the settings block never
    // reached the document.
    doc.SettingsBlock.SpindelEfficiency = 55;
    const auto load =
        ReadResultsFile(std::string(WB_TEST_DATA_DIR) + "/bad-inputs/results/" + file, doc);
    EXPECT_NE(load.Outcome.Code, ResultsFileCode::kOk);
    EXPECT_EQ(doc.SettingsBlock.SpindelEfficiency, 55);
    ASSERT_EQ(doc.Nodes.size(), 1u);
    EXPECT_EQ(doc.Nodes[0].Operations.size(), 1u);
  }
}

// A text of exactly kMaxNodeTextBytes loads and one byte more is refused as wrong format. The
// writer produces both, so only the reader enforces the bound.
TEST(ResultsContent, NodeTextsUpToTheBoundLoad) {
  for (const std::size_t length : {kMaxNodeTextBytes, kMaxNodeTextBytes + 1}) {
    SCOPED_TRACE(length);
    ResultsDocument doc = OnePocket(1);
    doc.Nodes[0].Text = std::string(length, 'a');
    const auto plain = PlainOf(doc);
    MemoryPlainIn in(plain);
    ResultsDocument back;
    EXPECT_EQ(ReadResultsContent(in, back).Code,
              length <= kMaxNodeTextBytes ? ResultsFileCode::kOk : ResultsFileCode::kWrongFormat);
  }
}

// The example is made by the real window with its default settings: nothing in it may
// poison the settings or the Parameters page of whoever opens it, and every strategy of every
// pocket is computed.
TEST(ResultsFile, ExampleHoldsValidValuesAndEveryStrategyComputed) {
  ResultsDocument doc;
  const auto load =
      ReadResultsFile(std::string(WB_TEST_DATA_DIR) + "/../../examples/three-pockets.syp", doc);
  ASSERT_EQ(load.Outcome.Code, ResultsFileCode::kOk);
  // Refuses zero, negatives, NaN and either infinity in one check.
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  const ResultsSettingsBlock& s = doc.SettingsBlock;
  EXPECT_TRUE(positive(s.MaxFeedAcceleration)) << s.MaxFeedAcceleration;
  EXPECT_TRUE(positive(s.SpindelPower)) << s.SpindelPower;
  EXPECT_TRUE(positive(s.SafetyDistance)) << s.SafetyDistance;
  EXPECT_TRUE(s.SpindelEfficiency >= 1 && s.SpindelEfficiency <= 100) << s.SpindelEfficiency;
  int pockets = 0;
  for (const DocumentNode& node : doc.Nodes) {
    if (!node.Pocket) continue;
    ++pockets;
    const TPocketData& p = *node.Pocket;
    SCOPED_TRACE(node.Text);
    for (double v : {p.Area, p.Depth, p.ToolD, p.ToolL, p.ToolFL, p.CutSpeed, p.ToothFeed,
                     p.TableFeed, p.SafetyDistance, p.FilletsRadius, p.Rapid, p.SpindelFreq,
                     p.SpindelFrict, p.BlankFreq, p.BlankFrict, p.ToolMaterialYoung}) {
      EXPECT_TRUE(positive(v)) << v;
    }
    EXPECT_LE(p.ToolFL, p.ToolL);
    EXPECT_TRUE(p.ToolR1 >= 0 && p.ToolR1 <= p.ToolD / 2) << p.ToolR1;
    // Each tuple is value, lowest allowed, highest allowed, both ends inclusive.
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> ranges[] = {
        {p.ToolZ, 1, 1024},      {p.CutDepth, 1, 99999},    {p.CutStep, 1, 100},
        {p.EngagesAngle, 0, 90}, {p.EngagesSpiral, 1, 100}, {p.EngagesType, 0, 2},
        {p.FilletsType, 0, 2},   {p.MaterialIndex, 0, 16}};
    for (const auto& [v, lo, hi] : ranges) EXPECT_TRUE(v >= lo && v <= hi) << v;
    // Every pocket node must carry all kOperationCount operations, not just some computed ones.
    ASSERT_EQ(node.Operations.size(), static_cast<std::size_t>(kOperationCount));
    for (const DocumentOperation& op : node.Operations) {
      EXPECT_EQ(op.Operation->Status & 0x3F, 3u) << op.Text;  // deflection reached, no failure
    }
  }
  // Nodes without a pocket are skipped above, so this counts pocket nodes only.
  EXPECT_EQ(pockets, 3);
}

// A file that cannot be opened reports Opened false rather than an outcome code.
TEST(ResultsFile, MissingFileIsNotOpened) {
  ResultsDocument doc;
  EXPECT_FALSE(ReadResultsFile(ScratchDir("missing") / "none.syp", doc).Opened);
}

TEST(ResultsFile, NewerVersionLoadsAndNoNodesKeepTheTree) {
  auto plain = PlainOf(OnePocket(2, {20, 0, 0, 0, 0, 0, 0, 0, 400}));
  // Byte 10 is the last character of the version text, turning the version into a newer minor one
  // that must still load.
  plain[10] = '3';  // "1.3"
  MemoryPlainIn in(plain);
  ResultsDocument back;
  EXPECT_EQ(ReadResultsContent(in, back).Code, ResultsFileCode::kOk);
  ASSERT_EQ(back.Nodes.size(), 1u);
  EXPECT_EQ(back.Nodes[0].Operations.size(), 2u);

  ResultsDocument none;
  none.SettingsBlock.SpindelEfficiency = 55;
  const auto empty = PlainOf(none);
  // With no nodes the content is nothing but the preamble.
  ASSERT_EQ(empty.size(), kContentPreambleSize);
  ResultsDocument kept = OnePocket(1);
  MemoryPlainIn in2(empty);
  // Zero nodes still apply the settings (55 comes through) but leave the existing tree alone.
  EXPECT_EQ(ReadResultsContent(in2, kept).Code, ResultsFileCode::kOk);
  EXPECT_EQ(kept.SettingsBlock.SpindelEfficiency, 55);
  EXPECT_EQ(kept.Nodes.size(), 1u);
}

TEST(ResultsFile, SaveLoadSaveGivesTheSameContent) {
  const auto dir = ScratchDir("roundtrip");
  ResultsDocument doc = OnePocket(9, {256, 257, 0, 1, 0, 0, 0, 0, 100000, 0, 70000, 3});
  // NaN and both infinities must survive the save and load unchanged, not be refused or zeroed.
  doc.SettingsBlock.MaxFeedAcceleration = std::numeric_limits<double>::quiet_NaN();
  doc.Nodes[0].Operations[4].Operation->Duration = std::numeric_limits<double>::infinity();
  doc.Nodes[0].Contour[1].y1 = -std::numeric_limits<double>::infinity();
  doc.Nodes.push_back(DocumentNode{"Все карманы:", nullptr, {}, {}});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);

  ResultsDocument back;
  const auto load = ReadResultsFile(dir / "a.syp", back);
  ASSERT_EQ(load.Outcome.Code, ResultsFileCode::kOk);
  // PlainRead counts the content bytes the load consumed, which must equal the whole unpacked
  // content.
  EXPECT_EQ(load.PlainRead, PlainOf(doc).size());
  ASSERT_EQ(back.Nodes.size(), 2u);
  const DocumentNode& node = back.Nodes[0];
  EXPECT_EQ(node.Pocket->FeatureTag, 0u);
  EXPECT_EQ(node.Pocket->ToolTag, 77u);
  for (const auto& op : node.Operations) {
    // Each loaded operation must point at the pocket of the node it was loaded under.
    EXPECT_EQ(op.Operation->Pocket, node.Pocket.get());
    // kOperationStreams holds member pointers to each operation's streams, dereferenced through
    // the operation.
    for (auto field : kOperationStreams) {
      const ResultStream& s = *((*op.Operation).*field);
      EXPECT_EQ(s.Level(), s.Size() > 256 ? ResultStream::kCompressed : ResultStream::kPlain);
    }
  }
  EXPECT_TRUE(std::isnan(back.SettingsBlock.MaxFeedAcceleration));
  EXPECT_TRUE(std::isinf(node.Operations[4].Operation->Duration));

  doc.Nodes[0].Pocket->FeatureTag = 0;
  EXPECT_EQ(PlainOf(back), PlainOf(doc));
}

// A load packs a large stream; changes, reads and storage switches then act as on any
// compressed stream.
TEST(ResultsFile, LoadedStreamsComeBackPacked) {
  const auto dir = ScratchDir("adopted");
  const ResultsDocument doc = OnePocket(1, {0, 0, 0, 0, 0, 0, 0, 0, 100000});
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  ResultsDocument back;
  ASSERT_EQ(ReadResultsFile(dir / "a.syp", back).Outcome.Code, ResultsFileCode::kOk);
  ResultStream& loaded = *back.Nodes[0].Operations[0].Operation->MotionStream;
  std::vector<std::uint8_t> expected =
      doc.Nodes[0].Operations[0].Operation->MotionStream->PlainCopy();
  ASSERT_EQ(loaded.Level(), ResultStream::kCompressed);
  // A quarter of the plain size is the bound that shows the load packed the stream instead of
  // storing it plain.
  EXPECT_LT(loaded.StoredBytes(), expected.size() / 4);  // packed by the load
  EXPECT_EQ(StreamSnapshot(loaded).Bytes().size(), expected.size());

  // A write across a block boundary, a grown end and a read from the start.
  const std::vector<std::uint8_t> patch(40, 0xA5);
  // Starts 20 bytes before a block boundary, so the 40-byte patch lands 20 bytes in each of two
  // blocks.
  loaded.Seek(ResultStream::kBlockSize - 20);
  loaded.Write(patch);
  std::copy(patch.begin(), patch.end(), expected.begin() + ResultStream::kBlockSize - 20);
  // Growing the stream pads with zero bytes, matched by the zero-filled resize of the expected
  // copy.
  loaded.SetSize(loaded.Size() + 5);
  expected.resize(expected.size() + 5, 0);
  std::vector<std::uint8_t> read(expected.size());
  loaded.Seek(0);
  EXPECT_EQ(loaded.Read(read), read.size());
  EXPECT_EQ(read, expected);
  EXPECT_EQ(loaded.Level(), ResultStream::kCompressed);
  EXPECT_EQ(loaded.PlainCopy(), expected);
  loaded.SetLevel(ResultStream::kPlain);
  EXPECT_EQ(loaded.PlainCopy(), expected);

  // Switched to plain storage before any change: the bytes stay as they were read.
  ResultStream& other = *back.Nodes[0].Operations[0].Operation->ForceSampleStream;
  // Content handed in as compressed, then switched to plain before any write, must read back byte
  // for byte.
  other.Adopt(std::vector<std::uint8_t>(300, 7), ResultStream::kCompressed);
  other.SetLevel(ResultStream::kPlain);
  EXPECT_EQ(other.PlainCopy(), std::vector<std::uint8_t>(300, 7));
  other.Clear();
  EXPECT_EQ(other.Size(), 0);
}

// A save that fails part way (the file-size limit stands in for a full disk) keeps the
// file it would have replaced.
TEST(ResultsFile, FailedSaveLeavesTheExistingFileAsItWas) {
  const auto dir = ScratchDir("failed");
  const auto target = dir / "a.syp";
  const ResultsDocument small = OnePocket(1);
  ASSERT_EQ(WriteResultsFile(target, small.SettingsBlock, small.Saved()).Code,
            ResultsFileCode::kOk);
  const auto before = ReadAll(target);

  ResultsDocument big = OnePocket(1);
  // Four MiB of pseudo-random bytes from a linear congruential generator barely compress, so the
  // packed file outgrows the 1 MiB limit set below.
  std::vector<std::uint8_t> noise(4 << 20);
  std::uint32_t x = 1;
  // Only the top byte of each generator state is kept.
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  big.Nodes[0].Operations[0].Operation->MotionStream->Write(noise);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
  // ending the process.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto result = WriteResultsFile(target, big.SettingsBlock, big.Saved());
  // Limit and handler are restored before any assertion, so a failure here cannot leak the limit
  // into later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  // Created is true because a file was begun; kReadWrite reports the failed write. The target
  // keeps its old bytes, and no partial file is left in the folder.
  EXPECT_TRUE(result.Created);
  EXPECT_EQ(result.Code, ResultsFileCode::kReadWrite);
  EXPECT_EQ(ReadAll(target), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ResultsFile, ReplacedFileKeepsItsPermissions) {
  const auto dir = ScratchDir("permissions");
  const ResultsDocument doc = OnePocket(0);
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  namespace fs = std::filesystem;
  fs::permissions(dir / "a.syp", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved()).Code,
            ResultsFileCode::kOk);
  EXPECT_EQ(fs::status(dir / "a.syp").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ResultsFile, FolderThatCannotTakeTheFileIsNotCreated) {
  const ResultsDocument doc = OnePocket(0);
  // The parent folder does not exist, so the save cannot create any file and Created is false.
  const auto result = WriteResultsFile(ScratchDir("nofolder") / "missing" / "a.syp",
                                       doc.SettingsBlock, doc.Saved());
  EXPECT_FALSE(result.Created);
}

}  // namespace
}  // namespace wb
