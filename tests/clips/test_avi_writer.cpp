/*
 * Tests for avi::AviWriter. A writer opens a path with a stream format, takes frames and is
 * finished by Close or by its destructor, and each test reads the result back with ParseAvi to
 * check sizes, counts, stream header, frames and index as a player sees them. Several tests first
 * open and close a probe writer with no frames to learn the header size, then derive exact byte
 * budgets from it. The target test writes in a child process under a file-size limit and checks
 * that only a clip closed whole replaces what was at the path.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "platform/avi/avi_writer.h"
#include "tests/clips/avi_probe.h"

namespace {

using clip_test::AviFile;
using clip_test::ParseAvi;

// Each test writes into its own scratch directory, and Path maps a bare name into it.
class AviWriterTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return scratch_.Path(name); }

  // A 4 × 2 24-bit stream: 40-byte header, 24-byte frames.
  static avi::AviStreamFormat Format() {
    // Header bytes: offset 0 holds the header size 40, 4 the width, 8 the height, 12 the planes,
    // 14 the bit count; ImageSize is 4 pixels × 3 bytes = 12 per row, already a multiple of 4,
    // times 2 rows = 24.
    avi::AviStreamFormat f;
    f.Width = 4;
    f.Height = 2;
    f.Header.assign(40, 0);
    f.Header[0] = 40;
    f.Header[4] = 4;
    f.Header[8] = 2;
    f.Header[12] = 1;
    f.Header[14] = 24;
    f.ImageSize = 24;
    return f;
  }
  static std::vector<std::uint8_t> Frame(std::uint8_t seed) {
    // iota fills seed, seed+1, … seed+23, so frames with different seeds differ in every byte and
    // a misplaced frame shows up.
    std::vector<std::uint8_t> frame(24);
    std::iota(frame.begin(), frame.end(), seed);
    return frame;
  }

  // The file's structure as a player reads it: sizes, counts and an index that finds every
  // frame's chunk.
  static void ExpectComplete(const AviFile& f, std::size_t frames) {
    ASSERT_TRUE(f.Ok);
    // The RIFF size field leaves out the 8 bytes of the RIFF id and the size itself.
    EXPECT_EQ(f.RiffSize + 8, f.Bytes.size());
    EXPECT_EQ(f.TotalFrames, frames);
    EXPECT_EQ(f.Length, frames);
    EXPECT_EQ(f.StreamType, "vids");
    // Rate 2500 over Scale 100 is 25 frames a second, which matches 40000 µs per frame.
    EXPECT_EQ(f.Scale, 100u);
    EXPECT_EQ(f.Rate, 2500u);
    EXPECT_EQ(f.MicroSecPerFrame, 40000u);
    EXPECT_EQ(f.Width, 4u);
    EXPECT_EQ(f.Height, 2u);
    EXPECT_EQ(f.SuggestedBuffer, 24u);
    EXPECT_EQ(f.Format, Format().Header);
    ASSERT_EQ(f.Frames.size(), frames);
    ASSERT_EQ(f.Index.size(), frames);
    EXPECT_EQ(f.AvihFlags & 0x10, 0x10u);  // has an index
    for (std::size_t i = 0; i < frames; ++i) {
      EXPECT_EQ(f.Index[i].Id, "00db");
      EXPECT_EQ(f.Index[i].Flags, 0x10u);  // key frame
      EXPECT_EQ(f.Index[i].Size, 24u);
      // Index offsets count from the position of the movi list type, so adding MoviType must land
      // on each frame chunk.
      EXPECT_EQ(f.MoviType + f.Index[i].Offset, f.FrameOffsets[i]);
    }
  }

  clip_test::ScratchDir scratch_;
};

TEST_F(AviWriterTest, WritesHeadersFramesAndIndex) {
  avi::AviWriter writer;
  ASSERT_EQ(writer.Open(Path("a.avi"), Format()), avi::AviOpen::Opened);
  for (std::uint8_t i = 0; i < 3; ++i)
    ASSERT_EQ(writer.WriteFrame(Frame(i)), avi::FrameWrite::Written);
  EXPECT_EQ(writer.Close(), avi::AviClose::Placed);
  // A second Close finds the file already finished and still answers Placed.
  EXPECT_EQ(writer.Close(), avi::AviClose::Placed);  // again: nothing to do

  const AviFile f = ParseAvi(Path("a.avi"));
  ExpectComplete(f, 3);
  EXPECT_EQ(f.Frames[2], Frame(2));
}

TEST_F(AviWriterTest, AClipWithoutFramesIsStillAValidFile) {
  {
    avi::AviWriter writer;
    ASSERT_EQ(writer.Open(Path("empty.avi"), Format()), avi::AviOpen::Opened);
  }  // closed by the destructor
  // Even with no frames the file carries headers with zero counts and an empty index, so
  // ExpectComplete holds for 0.
  ExpectComplete(ParseAvi(Path("empty.avi")), 0);
}

TEST_F(AviWriterTest, StopsBeforeTheSizeLimitAndKeepsAPlayableFile) {
  avi::AviWriter probe;
  ASSERT_EQ(probe.Open(Path("probe.avi"), Format()), avi::AviOpen::Opened);
  // With no frames written, the file size is the header size alone.
  const std::int64_t headers = probe.FileSize();
  probe.Close();
  // Room for exactly two frames with their index: each frame takes 8 + 24 bytes and 16 of
  // index, the index header 8.
  const std::int64_t limit = headers + 2 * (32 + 16) + 8;

  avi::AviWriter writer;
  // The limit counts the index written at close as well as the frame chunks, so two frames fit and
  // a third does not.
  ASSERT_EQ(writer.Open(Path("b.avi"), Format(), limit), avi::AviOpen::Opened);
  EXPECT_EQ(writer.WriteFrame(Frame(0)), avi::FrameWrite::Written);
  EXPECT_EQ(writer.WriteFrame(Frame(1)), avi::FrameWrite::Written);
  // A refused frame leaves the file closable and complete with the frames already written.
  EXPECT_EQ(writer.WriteFrame(Frame(2)), avi::FrameWrite::TooLarge);
  EXPECT_EQ(writer.Close(), avi::AviClose::Placed);
  const AviFile f = ParseAvi(Path("b.avi"));
  ExpectComplete(f, 2);
  // The finished file fills the budget to the byte, confirming the 8 + 24 + 16 per frame and 8 for
  // the index header.
  EXPECT_EQ(static_cast<std::int64_t>(f.Bytes.size()), limit);
}

TEST_F(AviWriterTest, ReportsAFileThatCannotBeCreated) {
  avi::AviWriter writer;
  // The missing folder makes creation fail: the writer stays closed, keeps an error text and fails
  // later frames.
  EXPECT_EQ(writer.Open(Path("no/such/dir/c.avi"), Format()), avi::AviOpen::NotCreated);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Error().empty());
  EXPECT_EQ(writer.WriteFrame(Frame(0)), avi::FrameWrite::Failed);
}

using clip_test::Target;

struct TargetCase {
  const char* name;
  Target target;
  avi::AviOpen open;    // what opening answers
  avi::AviClose close;  // after two frames (three for kFrameRefused)
  bool placed;          // the clip is where the name points, else the old content stays
};

// Every kind of target, each written in a child process (the user and the size limit stay
// there; a write that ends the program with SIGXFSZ fails the case): opening answers what
// the clip will say, and only a clip closed whole takes the place of what was there. No
// temporary file is left beside it.
TEST_F(AviWriterTest, EveryTargetKeepsWhatWasThereUnlessTheClipIsWhole) {
  avi::AviWriter probe;
  ASSERT_EQ(probe.Open(Path("probe.avi"), Format()), avi::AviOpen::Opened);
  const std::int64_t headers = probe.FileSize();
  probe.Close();

  using avi::AviClose;
  using avi::AviOpen;
  // Only targets where opening answers Opened and the clip closes Placed end with the clip at the
  // name; refused targets still close as Placed since there is nothing to finish.
  const TargetCase cases[] = {
      {"missing", Target::kMissing, AviOpen::Opened, AviClose::Placed, true},
      {"old file", Target::kOldFile, AviOpen::Opened, AviClose::Placed, true},
      {"read-only file", Target::kReadOnly, AviOpen::NotReplaced, AviClose::Placed, false},
      {"pipe", Target::kPipe, AviOpen::NotReplaced, AviClose::Placed, false},
      {"folder", Target::kFolder, AviOpen::NotReplaced, AviClose::Placed, false},
      {"link to a device", Target::kLinkToDevice, AviOpen::NotReplaced, AviClose::Placed, false},
      {"link to an old file", Target::kLinkToOldFile, AviOpen::Opened, AviClose::Placed, true},
      {"name too long", Target::kNameTooLong, AviOpen::NotCreated, AviClose::Placed, false},
      {"no folder", Target::kNoFolder, AviOpen::NotCreated, AviClose::Placed, false},
      {"frame refused", Target::kFrameRefused, AviOpen::Opened, AviClose::Dropped, false},
      {"end refused", Target::kEndRefused, AviOpen::Opened, AviClose::NotFinished, false},
  };
  const std::string old = "an old clip";
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per case keeps the Entries comparisons of one case free of another's
    // files.
    const clip_test::OpenScratchDir dir;
    const clip_test::PlacedTarget made = clip_test::PlaceTarget(c.target, dir, old);
    const std::string& path = made.path;
    const std::string& written = made.written;
    ASSERT_FALSE(path.empty());
    const auto before = clip_test::Entries(dir.Dir());
    // The limit is derived from the header size and the 32 bytes of one frame chunk, per target.
    const rlim_t limit = clip_test::SizeLimitFor(c.target, headers, 32);
    // The child's return code names the failing step: 10+ a wrong open answer, 20–22 the
    // not-opened path, 30+i a refused frame, 40 the third frame of kFrameRefused, 50+ a wrong
    // close answer.
    const int end = clip_test::InChild(c.target == Target::kReadOnly, limit, [&] {
      avi::AviWriter writer;
      const AviOpen opened = writer.Open(path, Format());
      if (opened != c.open) return 10 + static_cast<int>(opened);
      if (opened != AviOpen::Opened) {
        if (writer.Error().empty()) return 20;
        if (c.target == Target::kNameTooLong && writer.ErrorCode() != ENAMETOOLONG) return 21;
        // A writer that never opened has nothing to place, and Close still answers Placed.
        return writer.Close() == AviClose::Placed ? 0 : 22;
      }
      for (std::uint8_t i = 0; i < 2; ++i)
        if (writer.WriteFrame(Frame(i)) != avi::FrameWrite::Written) return 30 + i;
      // Under the size limit the third frame must fail, after which Close drops the clip.
      if (c.target == Target::kFrameRefused &&
          writer.WriteFrame(Frame(2)) != avi::FrameWrite::Failed)
        return 40;
      const AviClose closed = writer.Close();
      return closed == c.close ? 0 : 50 + static_cast<int>(closed);
    });
    EXPECT_EQ(end, 0);

    if (c.placed) {
      // made.written is the file read back as the placed clip.
      ExpectComplete(ParseAvi(written), 2);
      EXPECT_EQ(ParseAvi(written).Frames[1], Frame(1));
    }
    switch (c.target) {
      case Target::kMissing:
        // A target that did not exist leaves just the clip, with no temporary file beside it.
        EXPECT_EQ(clip_test::Entries(dir.Dir()), std::vector<std::string>{"clip.avi"});
        break;
      case Target::kOldFile:
      case Target::kNameTooLong:
      case Target::kNoFolder:
        EXPECT_EQ(clip_test::Entries(dir.Dir()), before);
        break;
      case Target::kReadOnly:
      case Target::kFrameRefused:
      case Target::kEndRefused:
        EXPECT_EQ(clip_test::Entries(dir.Dir()), before);
        // The old content must survive byte for byte when the clip was not placed.
        EXPECT_EQ(clip_test::ReadFile(path), std::vector<std::uint8_t>(old.begin(), old.end()));
        break;
      case Target::kPipe:
        EXPECT_EQ(clip_test::Entries(dir.Dir()), before);
        EXPECT_TRUE(std::filesystem::is_fifo(path));
        break;
      case Target::kFolder:
        EXPECT_EQ(clip_test::Entries(dir.Dir()), before);
        EXPECT_TRUE(std::filesystem::is_directory(path));
        break;
      case Target::kLinkToDevice:
      case Target::kLinkToOldFile:
        EXPECT_EQ(clip_test::Entries(dir.Dir()), before);
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        break;
    }
  }
}

}  // namespace
