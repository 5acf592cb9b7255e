/*
 * Tests ResultStream, a seekable byte stream kept either plain or as fixed-size blocks, each
 * deflated on its own. The helpers build compressible run patterns, deflate one block alone at
 * zlib level 1, and read a stream back from the start in pieces. The tests require that every
 * route into compressed storage leaves blocks byte-identical to those one thread packs. That
 * covers switching level, packing in the background, and writing into a stream reset for a large
 * size, in whole blocks or small pieces. They also require that blocks kept through a plain spell
 * are repacked after any change, that a background pack ends at the stream's next use, and that
 * both storages behave like a vector.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>

#include "model/result_stream.h"
#include "tests/bad_inputs.h"

namespace wb {
namespace {

// The same size and seed always give the same bytes, so two streams or a stream and a model can be
// filled alike.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  // Runs of repeated bytes so that the data compresses, but not trivially.
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t value = static_cast<std::uint8_t>(random());
    // Each run is 1 to 16 bytes of one value.
    const std::size_t run = 1 + random() % 16;
    for (std::size_t k = 0; k < run && i < size; ++k) bytes[i++] = value;
  }
  return bytes;
}

constexpr std::size_t kBlock = ResultStream::kBlockSize;

// A block as one thread packs it: its plain bytes deflated alone at level 1.
std::vector<std::uint8_t> DeflatedAlone(std::span<const std::uint8_t> plain) {
  // compressBound is zlib's worst-case output size; compress2 lowers size to the bytes actually
  // written and the vector is cut to that.
  uLongf size = compressBound(plain.size());
  std::vector<std::uint8_t> packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, plain.data(), plain.size(), 1), Z_OK);
  packed.resize(size);
  return packed;
}

// Every block the stream holds packed (with `all`, every block) is its plain bytes deflated
// alone.
void ExpectBlocksPackedAlone(const ResultStream& stream, bool all) {
  const std::vector<std::uint8_t> plain = stream.PlainCopy();
  // The condition visits each block, the last one possibly partial: for 37 * kBlock + 123 bytes, i
  // runs 0 to 37 and block 37 holds 123 bytes.
  for (std::size_t i = 0; i * kBlock < plain.size(); ++i) {
    const std::span<const std::uint8_t> held = stream.PackedBlock(i);
    // An empty span means block i is not held packed; without `all` it is skipped, with `all` it
    // fails, since a zlib stream is never empty.
    if (held.empty() && !all) continue;
    const auto expected = DeflatedAlone(
        std::span(plain).subspan(i * kBlock, std::min(kBlock, plain.size() - i * kBlock)));
    ASSERT_TRUE(std::equal(held.begin(), held.end(), expected.begin(), expected.end()))
        << "block " << i << " of " << plain.size() << " bytes";
  }
}

// The content read from position 0 in pieces that straddle the blocks.
std::vector<std::uint8_t> ReadAll(ResultStream& stream) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> piece(10007);
  stream.Seek(0);
  // Read returns 0 at the end, which stops the loop; only the first n bytes of the last piece are
  // taken.
  while (const std::size_t n = stream.Read(piece))
    all.insert(all.end(), piece.begin(), piece.begin() + n);
  return all;
}

// An announced size of 256 keeps plain storage and 257 picks compressed; either way the reset
// empties the stream and rewinds it.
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
  // Level 1 is set twice in a row to show that setting the current level again changes nothing.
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
  // One MiB of zeros held in under 64 KiB shows the blocks are really packed, not kept plain.
  stream.Write(std::vector<std::uint8_t>(1 << 20, 0));
  EXPECT_EQ(stream.Size(), 1 << 20);
  EXPECT_LT(stream.StoredBytes(), 64u * 1024);
  stream.Seek(0);
  // The destination starts at 0xFF, so a read that leaves bytes untouched fails the check below.
  std::vector<std::uint8_t> back(1 << 20, 0xFF);
  EXPECT_EQ(stream.Read(back), back.size());
  EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](auto b) { return b == 0; }));
}

// However a stream gets packed (switched from plain, written whole or piece by piece into a
// compressed stream, on any number of threads), its blocks are those one thread packs.
TEST(ResultStream, PackedBlocksAreThoseOfOneThread) {
  enum Content { kRuns, kRandom, kConstant };
  struct Case {
    const char* name;
    std::size_t size;
    Content content;
  };
  // The cases cover no bytes, one partial block, an exact multiple, an odd tail, incompressible
  // and constant content.
  const Case cases[] = {
      {"empty", 0, kRuns},
      {"one partial block", 1000, kRuns},
      {"exactly eight blocks", 8 * kBlock, kRuns},
      {"many blocks and an odd tail", 37 * kBlock + 123, kRuns},
      {"random bytes", 20 * kBlock + 7, kRandom},
      {"constant bytes", 20 * kBlock, kConstant},
  };
  using Fill = std::function<void(ResultStream&, const std::vector<std::uint8_t>&)>;
  const std::pair<const char*, Fill> routes[] = {
      {"switched from plain",
       [](ResultStream& s, const auto& data) {
         s.Write(data);
         s.SetLevel(ResultStream::kCompressed);
       }},
      {"packed in the background",
       [](ResultStream& s, const auto& data) {
         s.Write(data);
         s.CompressInBackground();
       }},
      {"written whole",
       [](ResultStream& s, const auto& data) {
         // An announced size of 1 << 20 is above 256, so the reset picks compressed storage before
         // anything is written.
         ResetResultStream(s, 1 << 20);
         s.Write(data);
       }},
      {"written after a short head",
       [](ResultStream& s, const auto& data) {
         ResetResultStream(s, 1 << 20);
         // A 777-byte head leaves the first block partly filled before the large write; min keeps
         // the split inside shorter data.
         const std::size_t head = std::min<std::size_t>(777, data.size());
         s.Write(std::span(data).first(head));
         s.Write(std::span(data).subspan(head));
       }},
      {"written piece by piece",
       [](ResultStream& s, const auto& data) {
         ResetResultStream(s, 1 << 20);
         for (std::size_t at = 0; at < data.size(); at += 5000) {
           s.Write(std::span(data).subspan(at, std::min<std::size_t>(5000, data.size() - at)));
         }
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data = Pattern(c.size, 7);
    std::mt19937 random(11);
    if (c.content == kRandom) std::generate(data.begin(), data.end(), std::ref(random));
    if (c.content == kConstant) std::fill(data.begin(), data.end(), 0x5A);
    for (const auto& [route, fill] : routes) {
      SCOPED_TRACE(std::string(c.name) + ", " + route);
      ResultStream stream;
      fill(stream, data);
      ASSERT_EQ(stream.Level(), ResultStream::kCompressed);
      ASSERT_EQ(stream.Size(), static_cast<std::int64_t>(data.size()));
      // Only the first two routes pack every block; the writing routes may leave an open block
      // unpacked, so empty spans are skipped for them.
      ExpectBlocksPackedAlone(stream, route == routes[0].first || route == routes[1].first);
      EXPECT_EQ(ReadAll(stream), data);
      // Back and forth: the kept blocks and the packed ones must agree.
      stream.SetLevel(ResultStream::kPlain);
      stream.SetLevel(ResultStream::kCompressed);
      ExpectBlocksPackedAlone(stream, true);
      EXPECT_EQ(ReadAll(stream), data);
    }
  }
}

// Writes that cover whole blocks of a compressed stream pack them directly; the blocks held
// afterwards, the open one included, must be those that small writes through the open block
// leave.
TEST(ResultStream, WholeBlockWritesPackAsSmallWritesDo) {
  struct Step {
    std::int64_t at;  // seek here first; -1 reads a little where the stream stands instead
    std::size_t count;
  };
  constexpr std::int64_t kB = kBlock;
  // Each case is run on two streams, one written whole and one in 1000-byte writes; the blocks
  // both hold afterwards must match.
  const std::pair<const char*, std::vector<Step>> cases[] = {
      {"into an empty stream", {{0, 5 * kBlock + 100}}},
      {"past a changed short tail", {{0, 1000}, {kB, 3 * kBlock}}},
      {"over part of the content", {{0, 10 * kBlock}, {2 * kB + 5, 4 * kBlock}}},
      {"from a block boundary", {{0, 10 * kBlock}, {3 * kB, 2 * kBlock + 1}}},
      {"over a changed open block", {{0, 3 * kBlock + 10}, {0, 5 * kBlock}}},
      {"over a read open block", {{0, 6 * kBlock}, {-1, 0}, {kB, 3 * kBlock}}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    ResultStream whole;
    ResultStream small;
    ResetResultStream(whole, 1 << 20);
    ResetResultStream(small, 1 << 20);
    // The seed grows per step, so both streams get the same bytes for a step and different bytes
    // across steps.
    std::uint32_t seed = 20;
    for (const Step& step : steps) {
      std::vector<std::uint8_t> piece(100);
      // A read step moves both streams to 2 * kB + 1 and reads 100 bytes, opening block 2 without
      // changing it.
      if (step.at < 0) {
        whole.Seek(2 * kB + 1);
        small.Seek(2 * kB + 1);
        whole.Read(piece);
        small.Read(piece);
        continue;
      }
      const auto bytes = Pattern(step.count, ++seed);
      whole.Seek(step.at);
      whole.Write(bytes);
      small.Seek(step.at);
      for (std::size_t at = 0; at < bytes.size(); at += 1000) {
        small.Write(std::span(bytes).subspan(at, std::min<std::size_t>(1000, bytes.size() - at)));
      }
    }
    ASSERT_EQ(whole.Size(), small.Size());
    ASSERT_EQ(whole.Position(), small.Position());
    // Every block is compared, the open one included.
    for (std::size_t i = 0; i * kBlock < static_cast<std::size_t>(small.Size()); ++i) {
      const auto a = whole.PackedBlock(i);
      const auto b = small.PackedBlock(i);
      EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "block " << i;
    }
    EXPECT_EQ(whole.PlainCopy(), small.PlainCopy());
  }
}

// A stream switched to plain keeps its packed blocks for the switch back; whatever changes in
// between must be packed again, nothing else, and the content must be the changed one.
TEST(ResultStream, BlocksKeptWhilePlainFollowEveryChange) {
  using Edit = std::function<void(ResultStream&, std::vector<std::uint8_t>&)>;
  auto write = [](std::int64_t at, std::size_t count) -> Edit {
    // The model grows with zeros when a write ends past it, which is the gap the stream must fill.
    return [at, count](ResultStream& s, std::vector<std::uint8_t>& model) {
      const auto bytes = Pattern(count, 99);
      s.Seek(at);
      s.Write(bytes);
      const auto end = static_cast<std::size_t>(at) + count;
      if (end > model.size()) model.resize(end, 0);
      std::copy(bytes.begin(), bytes.end(), model.begin() + at);
    };
  };
  auto resize = [](std::vector<std::int64_t> sizes) -> Edit {
    return [sizes](ResultStream& s, std::vector<std::uint8_t>& model) {
      for (const std::int64_t size : sizes) {
        s.SetSize(size);
        model.resize(static_cast<std::size_t>(size), 0);
      }
    };
  };
  // Ten blocks plus 500 bytes, so the last block is partial.
  constexpr std::int64_t kSize = 10 * kBlock + 500;
  constexpr std::int64_t kB = kBlock;
  const std::pair<const char*, Edit> edits[] = {
      {"nothing", [](ResultStream&, std::vector<std::uint8_t>&) {}},
      {"a byte inside a block", write(3 * kB + 5, 1)},
      {"across a block boundary", write(5 * kB - 3, 10)},
      {"past the end, leaving a gap", write(kSize + kB + 10, 20)},
      {"cut inside a block and grown back", resize({4 * kB + 100, kSize})},
      {"cut at a block boundary", resize({6 * kB})},
      {"grown with zeros", resize({kSize + 3 * kB + 1})},
      {"cut to nothing and grown", resize({0, 2 * kB})},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> model = Pattern(kSize, 5);
    ResultStream stream;
    stream.Write(model);
    stream.SetLevel(ResultStream::kCompressed);
    // Switched to plain while a changed block is open.
    write(2 * kB + 7, 3)(stream, model);
    stream.SetLevel(ResultStream::kPlain);
    edit(stream, model);
    stream.SetLevel(ResultStream::kCompressed);
    ExpectBlocksPackedAlone(stream, true);
    EXPECT_EQ(stream.PlainCopy(), model);
  }
}

// A pack in the background ends at the stream's next use: a use that needs the content
// waits for it (or finishes it), a switch back to plain stops it. Either way the content is
// the stream's and the blocks packed later are those of one thread.
TEST(ResultStream, BackgroundPackEndsAtTheNextUse) {
  using Use = std::function<void(ResultStream&, std::vector<std::uint8_t>&)>;
  const std::pair<const char*, Use> uses[] = {
      {"read",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         std::vector<std::uint8_t> got(3 * kBlock);
         s.Seek(kBlock + 9);
         // Reading three blocks from inside block 1 needs the whole content, so the read must wait
         // for or finish the pack.
         ASSERT_EQ(s.Read(got), got.size());
         EXPECT_TRUE(std::equal(got.begin(), got.end(), model.begin() + kBlock + 9));
       }},
      {"snapshot",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         const StreamSnapshot snapshot(s);
         EXPECT_TRUE(std::equal(snapshot.Bytes().begin(), snapshot.Bytes().end(), model.begin(),
                                model.end()));
       }},
      {"back to plain",
       [](ResultStream& s, std::vector<std::uint8_t>&) { s.SetLevel(ResultStream::kPlain); }},
      {"written",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         const auto bytes = Pattern(2 * kBlock, 8);
         s.Seek(5 * kBlock - 1);
         s.Write(bytes);
         std::copy(bytes.begin(), bytes.end(), model.begin() + 5 * kBlock - 1);
       }},
      {"cut",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         s.SetSize(7 * kBlock + 3);
         model.resize(7 * kBlock + 3);
       }},
      {"cleared and refilled",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         s.Clear();
         model = Pattern(3 * kBlock + 1, 9);
         s.Write(model);
       }},
      {"given other bytes",
       [](ResultStream& s, std::vector<std::uint8_t>& model) {
         model = Pattern(2 * kBlock, 10);
         // Adopt replaces the content with the model's bytes at compressed level while the pack
         // runs.
         s.Adopt(model, ResultStream::kCompressed);
       }},
  };
  for (const auto& [name, use] : uses) {
    SCOPED_TRACE(name);
    // 24 blocks plus 77 bytes give the background pack enough work to still be running when the
    // use comes.
    std::vector<std::uint8_t> model = Pattern(24 * kBlock + 77, 6);
    ResultStream stream;
    stream.Write(model);
    stream.CompressInBackground();
    EXPECT_EQ(stream.Level(), ResultStream::kCompressed);
    use(stream, model);
    // Plain and back again shows that the blocks packed after the use are those of one thread.
    stream.SetLevel(ResultStream::kPlain);
    stream.SetLevel(ResultStream::kCompressed);
    ExpectBlocksPackedAlone(stream, true);
    EXPECT_EQ(ReadAll(stream), model);
  }
  // A stream that goes while its pack runs takes nothing with it.
  for (int i = 0; i < 20; ++i) {
    // Each stream is destroyed at the end of its iteration while its pack may still run; neither a
    // crash nor a hang may follow.
    auto stream = NewResultStream();
    stream->Write(Pattern(16 * kBlock, static_cast<std::uint32_t>(i)));
    stream->CompressInBackground();
  }
}

TEST(ResultStream, SnapshotAndCopyDoNotMoveThePosition) {
  // Both levels: taking a snapshot or a plain copy must leave the position at 777.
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
// including writes past the end (zero gap), cuts, growth after cuts, reads at the end;
// a switch to compressed storage packs every block as one thread alone would.
TEST(ResultStream, BehavesLikeAVectorUnderRandomOperations) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    ResultStream stream;
    std::vector<std::uint8_t> model;
    std::int64_t position = 0;
    auto size = [&] { return static_cast<std::int64_t>(model.size()); };
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(random() % 7);
      if (op == 0) {  // seek, sometimes past the end
        // The seek may land up to two blocks past the end; a later write there must fill the gap
        // with zeros, as the model's resize does.
        position = static_cast<std::int64_t>(random() % (model.size() + 2 * kBlock + 1));
        stream.Seek(position);
      } else if (op == 1 || op == 2) {  // write
        // Op 1 writes under 100 bytes, op 2 up to three blocks, so writes that cover whole blocks
        // happen too.
        const auto data = Pattern(random() % (op == 1 ? 100 : 3 * kBlock), random());
        stream.Write(data);
        // An empty write changes neither the model nor the position.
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
        // At or past the end a read returns 0; otherwise the smaller of the request and what is
        // left, e.g. 50 asked with 20 left gives 20.
        const std::size_t expected =
            position >= size() ? 0 : std::min<std::size_t>(got.size(), model.size() - position);
        ASSERT_EQ(n, expected);
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + position));
        position += static_cast<std::int64_t>(n);
      } else if (op == 4) {  // cut or grow
        const auto newSize = static_cast<std::int64_t>(random() % (model.size() + kBlock + 1));
        stream.SetSize(newSize);
        model.resize(static_cast<std::size_t>(newSize), 0);
        // A cut below the position must pull the stream's position back to the new size.
        position = std::min(position, newSize);
      } else if (op == 5) {
        const int before = stream.Level();
        stream.SetLevel(static_cast<int>(random() % 2));
        // Only a switch from plain to compressed is checked for packing.
        if (before == ResultStream::kPlain && stream.Level() == ResultStream::kCompressed) {
          ExpectBlocksPackedAlone(stream, true);
        }
      } else {
        // Truncate is only tried with the position inside the content, where the model cuts at the
        // position.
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
  // Each bad input is read at both levels in 12-byte samples; expected names the full samples and
  // the rest, e.g. 25 bytes give "2 samples, 1 bytes over".
  for (const wbtest::BadInput& input : wbtest::BadInputs("stream")) {
    for (const int level : {ResultStream::kPlain, ResultStream::kCompressed}) {
      SCOPED_TRACE(input.file + " at level " + std::to_string(level));
      ResultStream stream;
      stream.SetLevel(level);
      // A read with no destination and zero count returns 0, empty or not, and leaves the position
      // alone.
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
