#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <numeric>

#include "platform/avi/avi_writer.h"
#include "tests/clips/avi_probe.h"

namespace {

using clip_test::AviFile;
using clip_test::ParseAvi;

class AviWriterTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return scratch_.Path(name); }

  // A 4 × 2 24-bit stream: 40-byte header, 24-byte frames.
  static avi::AviStreamFormat Format() {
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
    std::vector<std::uint8_t> frame(24);
    std::iota(frame.begin(), frame.end(), seed);
    return frame;
  }

  // The file's structure as a player reads it: sizes, counts and an index that finds every
  // frame's chunk.
  static void ExpectComplete(const AviFile& f, std::size_t frames) {
    ASSERT_TRUE(f.Ok);
    EXPECT_EQ(f.RiffSize + 8, f.Bytes.size());
    EXPECT_EQ(f.TotalFrames, frames);
    EXPECT_EQ(f.Length, frames);
    EXPECT_EQ(f.StreamType, "vids");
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
  EXPECT_TRUE(writer.Close());
  EXPECT_TRUE(writer.Close());  // again: nothing to do

  const AviFile f = ParseAvi(Path("a.avi"));
  ExpectComplete(f, 3);
  EXPECT_EQ(f.Frames[2], Frame(2));
}

TEST_F(AviWriterTest, AClipWithoutFramesIsStillAValidFile) {
  {
    avi::AviWriter writer;
    ASSERT_EQ(writer.Open(Path("empty.avi"), Format()), avi::AviOpen::Opened);
  }  // closed by the destructor
  ExpectComplete(ParseAvi(Path("empty.avi")), 0);
}

TEST_F(AviWriterTest, StopsBeforeTheSizeLimitAndKeepsAPlayableFile) {
  avi::AviWriter probe;
  ASSERT_EQ(probe.Open(Path("probe.avi"), Format()), avi::AviOpen::Opened);
  const std::int64_t headers = probe.FileSize();
  probe.Close();
  // Room for exactly two frames with their index: each frame takes 8 + 24 bytes and 16 of
  // index, the index header 8.
  const std::int64_t limit = headers + 2 * (32 + 16) + 8;

  avi::AviWriter writer;
  ASSERT_EQ(writer.Open(Path("b.avi"), Format(), limit), avi::AviOpen::Opened);
  EXPECT_EQ(writer.WriteFrame(Frame(0)), avi::FrameWrite::Written);
  EXPECT_EQ(writer.WriteFrame(Frame(1)), avi::FrameWrite::Written);
  EXPECT_EQ(writer.WriteFrame(Frame(2)), avi::FrameWrite::TooLarge);
  EXPECT_TRUE(writer.Close());
  const AviFile f = ParseAvi(Path("b.avi"));
  ExpectComplete(f, 2);
  EXPECT_EQ(static_cast<std::int64_t>(f.Bytes.size()), limit);
}

TEST_F(AviWriterTest, ReportsAFileThatCannotBeCreated) {
  avi::AviWriter writer;
  EXPECT_EQ(writer.Open(Path("no/such/dir/c.avi"), Format()), avi::AviOpen::NotCreated);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Error().empty());
  EXPECT_EQ(writer.WriteFrame(Frame(0)), avi::FrameWrite::Failed);
}

// The file system refuses the third frame (a file-size limit, in a child process so the
// limit stays there): the frame fails, and closing cuts its piece off and still finishes
// the file with the two frames before it.
TEST_F(AviWriterTest, AFrameTheFileSystemRefusesLeavesTheFramesBefore) {
  avi::AviWriter probe;
  ASSERT_EQ(probe.Open(Path("probe.avi"), Format()), avi::AviOpen::Opened);
  const std::int64_t headers = probe.FileSize();
  probe.Close();

  const std::string path = Path("d.avi");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(headers + 2 * 32 + 10),
                       static_cast<rlim_t>(headers + 2 * 32 + 10)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    avi::AviWriter writer;
    int code = writer.Open(path, Format()) == avi::AviOpen::Opened ? 0 : 10;
    for (std::uint8_t i = 0; i < 2 && code == 0; ++i)
      if (writer.WriteFrame(Frame(i)) != avi::FrameWrite::Written) code = 11;
    if (code == 0 && writer.WriteFrame(Frame(2)) != avi::FrameWrite::Failed) code = 12;
    writer.Close();  // the index does not fit either
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const AviFile f = ParseAvi(path);
  ASSERT_TRUE(f.Ok);
  EXPECT_EQ(f.RiffSize + 8, f.Bytes.size());
  EXPECT_EQ(f.TotalFrames, 2u);
  EXPECT_EQ(f.Length, 2u);
  ASSERT_EQ(f.Frames.size(), 2u);
  EXPECT_EQ(f.Frames[1], Frame(1));
  if (clip_test::HaveTool("ffprobe")) {
    EXPECT_EQ(clip_test::Probe(path)["nb_read_frames"], "2");
  }
}

}  // namespace
