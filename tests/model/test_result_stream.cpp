#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model/result_stream.h"
#include "tests/bad_inputs.h"

namespace wb {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  // Runs of repeated bytes so that the data compresses, but not trivially.
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t value = static_cast<std::uint8_t>(random());
    const std::size_t run = 1 + random() % 16;
    for (std::size_t k = 0; k < run && i < size; ++k) bytes[i++] = value;
  }
  return bytes;
}

TEST(ResultStream, ResetChoosesStorageByAnnouncedSize) {
  ResultStream stream;
  stream.Write(Pattern(1000, 1));
  ResetResultStream(stream, 256);
  EXPECT_EQ(stream.Level(), ResultStream::kPlain);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  stream.Write(Pattern(1000, 2));
  ResetResultStream(stream, 257);
  EXPECT_EQ(stream.Level(), ResultStream::kCompressed);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_TRUE(stream.PlainCopy().empty());
}

TEST(ResultStream, LevelSwitchesKeepContentAndPosition) {
  const auto data = Pattern(1 << 20, 3);
  ResultStream stream;
  stream.Write(data);
  stream.Seek(12345);
  for (int level : {1, 0, 1, 1, 0}) {
    stream.SetLevel(level);
    EXPECT_EQ(stream.Level(), level);
    EXPECT_EQ(stream.Position(), 12345);
    ASSERT_EQ(stream.PlainCopy(), data) << "after switching to " << level;
  }
}

TEST(ResultStream, CompressedStorageReallyHoldsFewerBytes) {
  ResultStream stream;
  ResetResultStream(stream, 1 << 20);
  stream.Write(std::vector<std::uint8_t>(1 << 20, 0));
  EXPECT_EQ(stream.Size(), 1 << 20);
  EXPECT_LT(stream.StoredBytes(), 64u * 1024);
  stream.Seek(0);
  std::vector<std::uint8_t> back(1 << 20, 0xFF);
  EXPECT_EQ(stream.Read(back), back.size());
  EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](auto b) { return b == 0; }));
}

TEST(ResultStream, SnapshotAndCopyDoNotMoveThePosition) {
  for (int level : {0, 1}) {
    ResultStream stream;
    stream.SetLevel(level);
    const auto data = Pattern(300000, 4);
    stream.Write(data);
    stream.Seek(777);
    const StreamSnapshot snapshot(stream);
    EXPECT_TRUE(
        std::equal(data.begin(), data.end(), snapshot.Bytes().begin(), snapshot.Bytes().end()));
    EXPECT_EQ(stream.Position(), 777);
    EXPECT_EQ(stream.PlainCopy(), data);
    EXPECT_EQ(stream.Position(), 777);
  }
}

// Random operations against a plain vector: both storages must behave like it,
// including writes past the end (zero gap), cuts, growth after cuts, reads at the end.
TEST(ResultStream, BehavesLikeAVectorUnderRandomOperations) {
  constexpr std::size_t kBlock = ResultStream::kBlockSize;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    ResultStream stream;
    std::vector<std::uint8_t> model;
    std::int64_t position = 0;
    auto size = [&] { return static_cast<std::int64_t>(model.size()); };
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(random() % 7);
      if (op == 0) {  // seek, sometimes past the end
        position = static_cast<std::int64_t>(random() % (model.size() + 2 * kBlock + 1));
        stream.Seek(position);
      } else if (op == 1 || op == 2) {  // write
        const auto data = Pattern(random() % (op == 1 ? 100 : 3 * kBlock), random());
        stream.Write(data);
        if (!data.empty()) {
          if (position + static_cast<std::int64_t>(data.size()) > size()) {
            model.resize(static_cast<std::size_t>(position) + data.size(), 0);
          }
          std::copy(data.begin(), data.end(), model.begin() + position);
          position += static_cast<std::int64_t>(data.size());
        }
      } else if (op == 3) {  // read
        std::vector<std::uint8_t> got(random() % (2 * kBlock));
        const std::size_t n = stream.Read(got);
        const std::size_t expected =
            position >= size() ? 0 : std::min<std::size_t>(got.size(), model.size() - position);
        ASSERT_EQ(n, expected);
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + position));
        position += static_cast<std::int64_t>(n);
      } else if (op == 4) {  // cut or grow
        const auto newSize = static_cast<std::int64_t>(random() % (model.size() + kBlock + 1));
        stream.SetSize(newSize);
        model.resize(static_cast<std::size_t>(newSize), 0);
        position = std::min(position, newSize);
      } else if (op == 5) {
        stream.SetLevel(static_cast<int>(random() % 2));
      } else {
        if (position <= size()) {
          stream.Truncate();
          model.resize(static_cast<std::size_t>(position));
        }
      }
      ASSERT_EQ(stream.Size(), size()) << "seed " << seed << " step " << step;
      ASSERT_EQ(stream.Position(), position) << "seed " << seed << " step " << step;
    }
    EXPECT_EQ(stream.PlainCopy(), model) << "seed " << seed;
  }
}

// Reads of nothing (a destination without an address) and short tails, at both storages.
TEST(ResultStream, EmptyReadsAndShortTailsFromBadInputs) {
  for (const wbtest::BadInput& input : wbtest::BadInputs("stream")) {
    for (const int level : {ResultStream::kPlain, ResultStream::kCompressed}) {
      SCOPED_TRACE(input.file + " at level " + std::to_string(level));
      ResultStream stream;
      stream.SetLevel(level);
      EXPECT_EQ(stream.Read(nullptr, 0), 0u);
      stream.Write(input.bytes);
      stream.Seek(0);
      EXPECT_EQ(stream.Read(nullptr, 0), 0u);
      EXPECT_EQ(stream.Position(), 0);
      int samples = 0;
      std::uint8_t sample[12];
      std::size_t got = 0;
      while ((got = stream.Read(sample, sizeof sample)) == sizeof sample) ++samples;
      EXPECT_EQ(std::to_string(samples) + " samples, " + std::to_string(got) + " bytes over",
                input.expected);
    }
  }
}

}  // namespace
}  // namespace wb
