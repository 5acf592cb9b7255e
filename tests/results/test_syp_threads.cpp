// The container written and read on several threads: one ordinary zlib stream whatever the
// number of threads and wherever the block boundaries fall, damage found in any block, and
// large results loaded with their streams packed apart.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "model/byte_io.h"
#include "model/results/results_file.h"
#include "model/results/syp_container.h"
#include "tests/results/results_fixture.h"

namespace wb {
namespace {

using namespace wb::testing;

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs of repeated bytes between stretches of noise: blocks that pack well and blocks that
// do not, and matches that reach back across block boundaries.
std::vector<std::uint8_t> Content(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = (i / 50000) % 3 == 0 ? static_cast<std::uint8_t>(x >> 24)
                                    : static_cast<std::uint8_t>("pocket path "[i % 12]);
  }
  return bytes;
}

// Writes `plain` in uneven pieces, so that writes straddle the block boundaries.
std::vector<std::uint8_t> SaveContainer(const std::filesystem::path& path,
                                        const std::vector<std::uint8_t>& plain, unsigned threads) {
  auto writer = SypWriter::Create(path, kSypSaveLevel, threads).writer;
  EXPECT_NE(writer, nullptr);
  std::span<const std::uint8_t> rest(plain);
  for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 7) {
    const std::size_t n = std::min(piece, rest.size());
    writer->Write(rest.first(n));
    rest = rest.subspan(n);
  }
  EXPECT_EQ(writer->PlainWritten(), plain.size());
  const std::uint64_t packed = writer->Commit();
  auto file = ReadAll(path);
  EXPECT_EQ(packed, file.size());
  return file;
}

// Reads the plain content back through the reader, in reads of mixed sizes.
std::vector<std::uint8_t> LoadContainer(const std::filesystem::path& path, unsigned threads,
                                        unsigned* threadsUsed = nullptr) {
  auto reader = SypReader::Open(path, threads);
  EXPECT_NE(reader, nullptr);
  reader->ReadHeader();
  if (threadsUsed) *threadsUsed = reader->Threads();
  std::vector<std::uint8_t> plain(reader->PlainSize());
  std::span<std::uint8_t> rest(plain);
  for (std::size_t piece = 5; !rest.empty(); piece = piece * 5 + 3) {
    const std::size_t n = std::min(piece, rest.size());
    reader->ReadExact(rest.first(n));
    rest = rest.subspan(n);
  }
  reader->Finish();
  return plain;
}

TEST(SypThreads, AnyZlibUnpacksTheFileWhereverTheBlocksEnd) {
  const auto dir = ScratchDir("blocks");
  const std::size_t b = kSypBlockSize;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, b - 1, b, b + 1, 3 * b + 17}) {
    SCOPED_TRACE(size);
    const auto plain = Content(size);
    const auto one = SaveContainer(dir / "one.syp", plain, 1);
    const auto four = SaveContainer(dir / "four.syp", plain, 4);
    EXPECT_EQ(one, four);  // the bytes do not depend on the threads

    ASSERT_GT(four.size(), kSypHeaderSize + 6);
    EXPECT_EQ(four[4], kSypContainerVersion);
    EXPECT_EQ(four[5], kSypSaveLevel);
    EXPECT_EQ(GetLE<std::uint64_t>(four, 6), size);
    std::vector<std::uint8_t> unpacked(size + 1);
    uLongf length = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &length, four.data() + kSypHeaderSize,
                         four.size() - kSypHeaderSize),
              Z_OK);
    unpacked.resize(length);
    EXPECT_EQ(unpacked, plain);
    // The stream ends with the Adler-32 of the whole content, most significant byte first.
    const uLong adler = adler32(adler32(0, nullptr, 0), plain.data(), static_cast<uInt>(size));
    const std::size_t end = four.size();
    EXPECT_EQ((uLong{four[end - 4]} << 24) | (uLong{four[end - 3]} << 16) |
                  (uLong{four[end - 2]} << 8) | uLong{four[end - 1]},
              adler);

    EXPECT_EQ(LoadContainer(dir / "four.syp", 1), plain);
    EXPECT_EQ(LoadContainer(dir / "four.syp", 4), plain);
  }
  // Nothing but the two files is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            2);
}

// Damage anywhere gives code 1, whether the file is inflated in the reading thread or ahead.
TEST(SypThreads, DamageInAnyBlockIsAReadFailure) {
  const auto dir = ScratchDir("damage");
  const auto plain = Content(6 * kSypBlockSize + 100);
  const auto good = SaveContainer(dir / "good.syp", plain, 4);
  unsigned used = 0;
  ASSERT_EQ(LoadContainer(dir / "good.syp", 4, &used), plain);
  EXPECT_EQ(used, 2u);  // inflated ahead on a thread of its own

  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  const std::vector<Damage> damages = {
      {"a byte of the fourth block", [](auto& f) { f[f.size() * 4 / 7] ^= 0x55; }},
      {"a byte of the last block", [](auto& f) { f[f.size() - 40] ^= 0x08; }},
      {"the checksum", [](auto& f) { f.back() ^= 1; }},
      {"cut in the middle", [](auto& f) { f.resize(f.size() / 2); }},
      {"the header claims less", [](auto& f) { PutLE<std::uint64_t>(f, 6, 5 * kSypBlockSize); }},
      {"the header claims more", [](auto& f) { PutLE<std::uint64_t>(f, 6, 7 * kSypBlockSize); }},
  };
  for (const Damage& d : damages) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(d.what) + ", threads " + std::to_string(threads));
      auto file = good;
      d.apply(file);
      WriteAll(dir / "bad.syp", file);
      try {
        LoadContainer(dir / "bad.syp", threads);
        ADD_FAILURE() << "the damage went unnoticed";
      } catch (const ResultsFileFailure& failure) {
        EXPECT_EQ(failure.Code(), ResultsFileCode::kReadWrite);
      }
    }
  }
}

// Large enough to be inflated ahead and packed on worker threads.
ResultsDocument LargeResults() {
  ResultsDocument doc = OnePocket(9, {0, 300, 0, 0, 0, 0, 0, 0, 900000, 50000, 1200000, 200});
  doc.Nodes[0].Pocket->FeatureTag = 0;  // as a load leaves it
  doc.Nodes.push_back(DocumentNode{"Все карманы:", nullptr, {}, {}});
  return doc;
}

TEST(SypThreads, LargeResultsLoadWithTheirStreamsPacked) {
  const auto dir = ScratchDir("large");
  const ResultsDocument doc = LargeResults();
  const auto plain = PlainOf(doc);
  const auto saved = WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved(), {}, 4);
  ASSERT_EQ(saved.Code, ResultsFileCode::kOk);
  EXPECT_EQ(saved.Threads, 4u);

  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ResultsDocument back;
    const auto load = ReadResultsFile(dir / "a.syp", back, threads);
    ASSERT_EQ(load.Outcome.Code, ResultsFileCode::kOk);
    EXPECT_EQ(load.Threads, threads);
    EXPECT_EQ(load.PlainRead, plain.size());
    ASSERT_EQ(back.Nodes.size(), 2u);
    for (const auto& op : back.Nodes[0].Operations) {
      for (auto field : kOperationStreams) {
        const ResultStream& s = *((*op.Operation).*field);
        const std::size_t size = static_cast<std::size_t>(s.Size());
        if (size > 256) {
          EXPECT_EQ(s.Level(), ResultStream::kCompressed);
          EXPECT_LT(s.StoredBytes(), size);  // held packed, not as read
        } else {
          EXPECT_EQ(s.Level(), ResultStream::kPlain);
        }
      }
    }
    EXPECT_EQ(PlainOf(back), plain);
  }
}

// A failed load keeps what it read before the file ends, every stream of it in place.
TEST(SypThreads, FailedLargeLoadKeepsTheStreamsReadBeforeTheDamage) {
  const auto dir = ScratchDir("largedamage");
  const ResultsDocument doc = LargeResults();
  ASSERT_EQ(WriteResultsFile(dir / "a.syp", doc.SettingsBlock, doc.Saved(), {}, 4).Code,
            ResultsFileCode::kOk);
  auto file = ReadAll(dir / "a.syp");
  file.resize(file.size() * 3 / 4);
  WriteAll(dir / "a.syp", file);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ResultsDocument back;
    const auto load = ReadResultsFile(dir / "a.syp", back, threads);
    EXPECT_EQ(load.Outcome.Code, ResultsFileCode::kReadWrite);
    ASSERT_EQ(back.Nodes.size(), 1u);
    const auto& ops = back.Nodes[0].Operations;
    ASSERT_GE(ops.size(), 2u);
    // Every operation before the last is whole.
    for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
      const TOperationData& op = *ops[i].Operation;
      EXPECT_EQ(op.MotionStream->Size(), 900000);
      EXPECT_EQ(op.MotionStream->PlainCopy(),
                doc.Nodes[0].Operations[i].Operation->MotionStream->PlainCopy());
      EXPECT_EQ(op.ForceSampleStream->Size(), 1200000);
    }
  }
}

}  // namespace
}  // namespace wb
