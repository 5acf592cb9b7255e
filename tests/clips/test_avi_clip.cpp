/*
 * Clips are opened through a save dialog answered by the rig, written frame by frame and closed,
 * and the file is then read back with ParseAvi and, when installed, with ffprobe and ffmpeg. The
 * fixture paints a 301 × 101 picture that changes with the frame number, and Subject lays it out
 * alone on a green background, so frame size and pixel positions are known. A clip must go
 * OpenAviClip, then WriteClipFrame any number of times, then CloseAviClip; once a write fails the
 * clip is disabled, later writes return false, and closing twice does nothing more. Failures end
 * in a box, a beep or a log line, and the tests count each.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "app/clips/avi_clip.h"
#include "neural/neural_texts.h"
#include "platform/avi/quick_pixels.h"
#include "simulation/emulation.h"
#include "tests/clips/avi_probe.h"
#include "tests/services/log_rig.h"

namespace {

namespace fs = std::filesystem;
using avi::PixelFormat;
using clip_test::ParseAvi;
using wb::ClipRect;

constexpr bgr::Color kBackground{0x00C000};  // green

// A clip of one 301 × 101 picture: 304 × 104 frames with the picture at (1, 1).
class AviClipTest : public ::testing::Test {
 protected:
  // The picture is painted before any clip opens, since opening already composes the first frame.
  void SetUp() override { Paint(0); }
  std::string Path(const char* name) const { return scratch_.Path(name); }

  // Frame n of the picture: a dark gradient with a white column at x = n.
  static bgr::Color PictureColor(int x, int y, int n) {
    // The white column moves one pixel per frame, so every frame differs; n % 256 keeps the
    // frame's channel within a byte.
    if (x == n % 301) return bgr::kWhite;
    return bgr::Color::FromChannels(static_cast<std::uint8_t>(x % 200),
                                    static_cast<std::uint8_t>(y * 2),
                                    static_cast<std::uint8_t>(n % 256));
  }
  void Paint(int n) {
    avi::TQuickPixels px;
    px.Attach(picture_);
    for (int y = 0; y < picture_.Height(); ++y)
      for (int x = 0; x < picture_.Width(); ++x) px.SetPixel(x, y, PictureColor(x, y, n));
  }

  // The rectangle 0..300 × 0..100 is inclusive, matching the 301 × 101 picture; the background is
  // set after the layout is built.
  wb::ClipSubject Subject() {
    wb::ClipSubject subject;
    subject.Layout = wb::FrequencyFrameLayout({0, 0, 300, 100}, {}, {}, 0, wb::FrameArea::Full);
    subject.Layout.Background = kBackground;
    subject.Pictures = {&source_};
    return subject;
  }
  // The dialog answer is queued before opening because OpenAviClip asks for the file name first.
  wb::ClipState Open(const std::string& path, PixelFormat format = PixelFormat::Bits24,
                     std::int64_t sizeLimit = avi::AviWriter::kDefaultSizeLimit) {
    rig_.ui.ExpectSaveDialog(path);
    return wb::OpenAviClip(wb::ClipKind::Frequency, format, Subject(), host_, sizeLimit);
  }
  // Log lines are matched by their ending, so only the clip text must agree, not what comes before
  // it.
  int LogLinesEndingWith(std::string_view text) const {
    int n = 0;
    for (const std::string& line : rig_.memo.Lines())
      if (line.ends_with(text)) ++n;
    return n;
  }

  clip_test::ScratchDir scratch_;
  LogRig rig_;
  wb::ClipHost host_{rig_.ui, rig_.ui, rig_.ui, rig_.services, rig_.log};
  // picture_ is declared before source_, which is built from it.
  avi::Dib picture_{301, 101, PixelFormat::Bits24, avi::RowOrder::TopDown};
  wb::DibClipPicture source_{picture_};
};

// A null answer stands for a cancelled dialog: no clip, no box, no beep; the dialog request is
// still checked, and writing or closing twice afterwards stays quiet.
TEST_F(AviClipTest, ACancelledDialogMeansNoClipAndNoMessage) {
  rig_.ui.ExpectSaveDialog(std::nullopt);
  wb::ClipState clip = wb::OpenAviClip(wb::ClipKind::Spiral, PixelFormat::Bits24, Subject(), host_);
  EXPECT_FALSE(clip.Enabled);
  EXPECT_TRUE(rig_.ui.Boxes().empty());
  EXPECT_EQ(rig_.ui.BeepCount(), 0);
  ASSERT_EQ(rig_.ui.Dialogs().size(), 1u);
  const vcl::FileDialogRequest& request = rig_.ui.Dialogs()[0].request;
  EXPECT_EQ(request.title, "Сохранение анимационного клипа процедуры построения нейроспирали");
  EXPECT_EQ(request.filter, "Файлы анимации|*.avi|Все файлы|*.*");
  EXPECT_EQ(request.defaultExt, "avi");
  EXPECT_TRUE(request.overwritePrompt);

  EXPECT_FALSE(wb::WriteClipFrame(clip, host_));
  wb::CloseAviClip(clip);
  wb::CloseAviClip(clip);
  EXPECT_EQ(rig_.ui.BeepCount(), 0);
}

// The tool-path clip of a full turn: 181 frames at 25 per second play for 7.24 s.
TEST_F(AviClipTest, AFullTurnOf181FramesPlaysFor7Point24Seconds) {
  // Each frame is 304 × 104 × 3 = 94848 bytes; a row of 912 bytes is already a multiple of 4, so
  // no padding is added.
  const std::string path = Path("turn.avi");
  wb::ClipState clip = Open(path);
  ASSERT_TRUE(clip.Enabled);
  for (int n = 0; n < 181; ++n) {
    Paint(n);
    ASSERT_TRUE(wb::WriteClipFrame(clip, host_)) << n;
  }
  EXPECT_EQ(clip.FrameNumber, 181);
  wb::CloseAviClip(clip);
  wb::CloseAviClip(clip);  // closing again changes nothing
  EXPECT_EQ(rig_.ui.BeepCount(), 0);
  EXPECT_TRUE(rig_.memo.Lines().empty());

  const clip_test::AviFile f = ParseAvi(path);
  ASSERT_TRUE(f.Ok);
  EXPECT_EQ(f.TotalFrames, 181u);
  // A 40-byte format is a bitmap header with no palette, as 24-bit frames need.
  EXPECT_EQ(f.Format.size(), 40u);
  EXPECT_EQ(f.SuggestedBuffer, 94848u);
  ASSERT_EQ(f.Frames.size(), 181u);
  EXPECT_EQ(f.Frames[0].size(), 94848u);

  // The chunk checks above have already run when the player part is skipped.
  if (!clip_test::HaveTool("ffprobe"))
    GTEST_SKIP() << "ffprobe is not installed: player check skipped";
  auto probe = clip_test::Probe(path);
  EXPECT_EQ(probe["nb_read_frames"], "181") << probe["error"];
  EXPECT_EQ(probe["r_frame_rate"], "25/1");
  EXPECT_EQ(probe["duration"], "7.240000");
  EXPECT_EQ(probe["width"], "304");
  EXPECT_EQ(probe["height"], "104");

  // What the player shows of frame 10: the picture at (1, 1), upright, on the background.
  const std::vector<std::uint8_t> shown = clip_test::DecodeFrame(path, 10);
  ASSERT_EQ(shown.size(), 304u * 104u * 3u);
  // The decoded frame is row-major, 304 pixels of 3 bytes each, stored as B, G, R.
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * 304 + x) * 3];
    return bgr::Color::FromChannels(p[2], p[1], p[0]);
  };
  EXPECT_EQ(at(0, 0), kBackground);
  EXPECT_EQ(at(303, 103), kBackground);
  // Picture point (x, y) shows at (x + 1, y + 1), upright.
  for (const auto& [x, y] :
       std::initializer_list<std::pair<int, int>>{{0, 0}, {10, 0}, {300, 0}, {5, 100}, {150, 50}})
    EXPECT_EQ(at(x + 1, y + 1), PictureColor(x, y, 10)) << x << "," << y;
}

// Every pixel format plays: 1, 4 and 8 bits with their palettes, the others as 24 bits.
TEST_F(AviClipTest, EveryPixelFormatGivesAPlayableClip) {
  struct Case {
    PixelFormat format;
    std::size_t header;
    std::uint8_t bits;
  };
  // Palettes add 4 bytes per colour to the 40-byte header: 40 + 2 × 4 = 48, 40 + 16 × 4 = 104, 40
  // + 256 × 4 = 1064; 15, 16 and 32 bits are written as 24-bit with no palette.
  const Case cases[] = {{PixelFormat::Bits1, 48, 1},   {PixelFormat::Bits4, 104, 4},
                        {PixelFormat::Bits8, 1064, 8}, {PixelFormat::Bits15, 40, 24},
                        {PixelFormat::Bits16, 40, 24}, {PixelFormat::Bits32, 40, 24}};
  const bool player = clip_test::HaveTool("ffprobe");
  for (const Case& c : cases) {
    // The trace joins bits and header, e.g. 4 bits and 104 bytes give 504.
    SCOPED_TRACE(static_cast<int>(c.bits) * 100 + c.header);
    // Every case reuses one name, so each open replaces the previous clip.
    const std::string path = Path("format.avi");
    wb::ClipState clip = Open(path, c.format);
    ASSERT_TRUE(clip.Enabled);
    for (int n = 0; n < 3; ++n) {
      Paint(n);
      EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
    }
    wb::CloseAviClip(clip);
    const clip_test::AviFile f = ParseAvi(path);
    ASSERT_TRUE(f.Ok);
    ASSERT_EQ(f.Format.size(), c.header);
    // Byte 14 of a bitmap info header is the low byte of its bit count.
    EXPECT_EQ(f.Format[14], c.bits);
    EXPECT_EQ(f.Frames.size(), 3u);
    if (player) {
      auto probe = clip_test::Probe(path);
      EXPECT_EQ(probe["nb_read_frames"], "3") << probe["error"];
      EXPECT_EQ(probe["width"], "304");
    }
  }
  // The skip is reported only after all cases, so the file checks run without ffprobe.
  if (!player) GTEST_SKIP() << "ffprobe is not installed: player check skipped";
}

// The 32-bit canvas holds pure red then pure blue as B, G, R, 0; after conversion to 4- and 8-bit
// palettes both colours must come back exactly, the top byte masked off.
TEST_F(AviClipTest, PaletteFramesKeepThePureColors) {
  avi::Dib canvas(2, 1, PixelFormat::Bits32, avi::RowOrder::TopDown);
  const std::uint8_t red[4] = {0, 0, 255, 0}, blue[4] = {255, 0, 0, 0};
  std::memcpy(canvas.ScanLine(0), red, 4);
  std::memcpy(canvas.ScanLine(0) + 4, blue, 4);
  for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8}) {
    avi::Dib frame = wb::NewFrameBitmap(2, 1, format);
    wb::ConvertCanvas(canvas, frame);
    avi::TQuickPixels px;
    px.Attach(frame);
    EXPECT_EQ(px.GetPixel(0, 0).Value() & 0xFFFFFF, bgr::kRed.Value());
    EXPECT_EQ(px.GetPixel(1, 0).Value() & 0xFFFFFF, bgr::kBlue.Value());
  }
}

// A file that is not a clip is overwritten, and the result holds the one frame written.
TEST_F(AviClipTest, ReplacesAnExistingFile) {
  const std::string path = Path("old.avi");
  std::ofstream(path) << "not a clip";
  wb::ClipState clip = Open(path);
  ASSERT_TRUE(clip.Enabled);
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  wb::CloseAviClip(clip);
  EXPECT_EQ(ParseAvi(path).Frames.size(), 1u);
}

// The limit is 300 + 2 × (8 + 94848 + 16) + 8 = 190052: each frame needs its 8-byte chunk header,
// its data and a 16-byte index entry, so a third frame cannot fit.
TEST_F(AviClipTest, TheSizeLimitEndsTheClipCleanlyWithOneLogLine) {
  const std::string path = Path("big.avi");
  // Headers of a 24-bit stream (under 300 bytes) and room for two frames with the index.
  const std::int64_t limit = 300 + 2 * (8 + 94848 + 16) + 8;
  wb::ClipState clip = Open(path, PixelFormat::Bits24, limit);
  ASSERT_TRUE(clip.Enabled);
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  // The third write fails and disables the clip; the fourth is refused without a second log line.
  EXPECT_FALSE(wb::WriteClipFrame(clip, host_));
  EXPECT_FALSE(clip.Enabled);
  EXPECT_FALSE(wb::WriteClipFrame(clip, host_));
  wb::CloseAviClip(clip);

  EXPECT_EQ(rig_.memo.Lines().size(), 1u);
  EXPECT_EQ(LogLinesEndingWith(wb::clip_texts::kSizeLimit), 1);
  EXPECT_EQ(rig_.ui.BeepCount(), 0);
  // The clip closed after the refusal still parses, with a header and index for two frames, within
  // the limit.
  const clip_test::AviFile f = ParseAvi(path);
  ASSERT_TRUE(f.Ok);
  EXPECT_EQ(f.TotalFrames, 2u);
  EXPECT_EQ(f.Index.size(), 2u);
  EXPECT_LE(static_cast<std::int64_t>(f.Bytes.size()), limit);
}

using clip_test::Target;

// A clip recorded over every kind of target, each in a child process (as another user for
// the read-only file, with a file-size limit whose signal keeps its default action): what
// the user is told, in the clip writer's own words, and what is left. Only a clip closed
// whole takes the place of what was there; a link is followed and kept.
TEST_F(AviClipTest, EveryTargetIsToldInTheClipsWordsAndKeepsWhatWasThere) {
  // A clip closed with no frames gives the header size; the 8 bytes taken off are those of its
  // empty index.
  std::int64_t headers = 0;
  {
    wb::ClipState probe = Open(Path("probe.avi"));
    ASSERT_TRUE(probe.Enabled);
    wb::CloseAviClip(probe);
    headers = static_cast<std::int64_t>(fs::file_size(Path("probe.avi"))) - 8;  // no index
  }
  // A frame chunk is its 8-byte header plus 94848 bytes of data.
  constexpr std::int64_t kFrame = 8 + 94848;
  const std::string replace = "Ошибка!\nНе удалось перезаписать существующий файл анимации «";
  const std::string create = "Ошибка!\nНе удалось создать файл анимации «";
  const struct {
    const char* name;
    Target target;
    std::string box;  // before the file name; empty for none
    std::string cause;
    bool frameLine;  // the frame's beep and log line
    bool placed;     // a clip of two frames where the name points
  } cases[] = {
      {"old clip", Target::kOldFile, "", "", false, true},
      {"link to an old clip", Target::kLinkToOldFile, "", "", false, true},
      {"read-only file", Target::kReadOnly, replace, "", false, false},
      {"pipe", Target::kPipe, replace, "", false, false},
      {"folder", Target::kFolder, replace, "", false, false},
      {"link to a device", Target::kLinkToDevice, replace, "", false, false},
      {"name too long", Target::kNameTooLong, create, "\nСлишком длинное имя файла.", false, false},
      {"no folder", Target::kNoFolder, create, "", false, false},
      {"frame refused", Target::kFrameRefused, "", "", true, false},
      {"end refused", Target::kEndRefused, create, "", false, false},
  };
  const std::string old = "an old clip";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const clip_test::OpenScratchDir dir;
    const clip_test::PlacedTarget made = clip_test::PlaceTarget(c.target, dir, old);
    const std::string& path = made.path;
    const std::string& written = made.written;
    ASSERT_FALSE(path.empty());
    const auto before = clip_test::Entries(dir.Dir());
    const rlim_t limit = clip_test::SizeLimitFor(c.target, headers, kFrame);
    // The child reports each failed check as its own exit code, 10 or 20 to 25, since its rig
    // state is not seen by the parent; 0 means all held.
    const int end = clip_test::InChild(c.target == Target::kReadOnly, limit, [&] {
      const std::string box = c.box.empty() ? "" : c.box + path + "»." + c.cause;
      if (!box.empty()) rig_.ui.ExpectBox(box, vcl::ModalResult::kOk);
      wb::ClipState clip = Open(path);
      // The clip opens when no box is expected, and also when the end is refused, whose box comes
      // only at closing.
      const bool opens = c.box.empty() || c.target == Target::kEndRefused;
      if (clip.Enabled != opens) return 10;
      // The refused-frame target gets three writes, since its limit allows two frames and not the
      // third.
      const int frames = c.target == Target::kFrameRefused ? 3 : 2;
      for (int n = 0; n < frames; ++n) wb::WriteClipFrame(clip, host_);
      wb::CloseAviClip(clip);
      if (!rig_.ui.AllExpectationsUsed()) return 20;
      const int boxes = static_cast<int>(rig_.ui.Boxes().size());
      if (boxes != (box.empty() ? 0 : 1)) return 21;
      if (boxes == 1 && !rig_.ui.Boxes()[0].beepBefore) return 22;
      // One beep is expected for a box or for a refused frame's log line, none otherwise.
      if (rig_.ui.BeepCount() != (box.empty() && !c.frameLine ? 0 : 1)) return 23;
      const std::size_t lines = rig_.memo.Lines().size();
      if (lines != (c.frameLine ? 1u : 0u)) return 24;
      if (c.frameLine && LogLinesEndingWith(wb::clip_texts::kFrameFailed) != 1) return 25;
      return 0;
    });
    EXPECT_EQ(end, 0);

    // The folder lists the same names as before: no file made beside the target and none left
    // behind.
    EXPECT_EQ(clip_test::Entries(dir.Dir()), before) << "a file was made or one was left";
    if (c.placed) {
      EXPECT_EQ(clip_test::ExpectPlayableClip(written).Frames.size(), 2u);
      EXPECT_TRUE(c.target != Target::kLinkToOldFile || fs::is_symlink(path));
    } else if (c.target == Target::kReadOnly || c.target == Target::kFrameRefused ||
               c.target == Target::kEndRefused) {
      EXPECT_EQ(clip_test::ReadFile(path), std::vector<std::uint8_t>(old.begin(), old.end()));
    }
  }
}

// A picture that cannot be taken (no memory for it) loses the frame as a refused write does.
TEST_F(AviClipTest, APictureThatCannotBeTakenEndsTheClipLikeAFailedWrite) {
  // The third Take throws bad_alloc: opening takes once and the first write once, so the second
  // write is the one that fails.
  struct Failing : wb::ClipPicture {
    explicit Failing(const avi::Dib& dib) : dib(dib) {}
    const avi::Dib* Take() override {
      if (++takes > 2) throw std::bad_alloc();
      return &dib;
    }
    const avi::Dib& dib;
    int takes = 0;
  } failing(picture_);
  wb::ClipSubject subject = Subject();
  subject.Pictures = {&failing};
  const std::string path = Path("lost.avi");
  rig_.ui.ExpectSaveDialog(path);
  wb::ClipState clip =
      wb::OpenAviClip(wb::ClipKind::Extremum, PixelFormat::Bits24, std::move(subject), host_);
  ASSERT_TRUE(clip.Enabled);
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  EXPECT_FALSE(wb::WriteClipFrame(clip, host_));
  EXPECT_FALSE(clip.Enabled);
  EXPECT_EQ(rig_.ui.BeepCount(), 1);
  EXPECT_EQ(LogLinesEndingWith(wb::clip_texts::kFrameFailed), 1);
  // The file keeps the one frame written before the failure.
  EXPECT_EQ(ParseAvi(path).TotalFrames, 1u);
}

// Later frames copy the picture as it is now, cut to it: a picture that has shrunk leaves
// the rest of its place as the last frame showed it. Decorations come on every frame.
TEST_F(AviClipTest, FramesTakeThePictureAnewAndCutCopiesToIt) {
  wb::ClipSubject subject = Subject();
  int decorated = 0;
  // The decoration sets the blue byte of pixel (303, 103), at byte 4 × 303 of row 103 in the
  // 32-bit canvas.
  subject.Decorate = [&](avi::Dib& canvas) {
    ++decorated;
    canvas.ScanLine(103)[4 * 303] = 0x77;  // blue byte of the last pixel
  };
  rig_.ui.ExpectSaveDialog(Path("shrink.avi"));
  wb::ClipState clip =
      wb::OpenAviClip(wb::ClipKind::Frequency, PixelFormat::Bits32, std::move(subject), host_);
  ASSERT_TRUE(clip.Enabled);
  EXPECT_EQ(decorated, 1);  // the first frame is composed at opening
  const auto canvas = [&](int x, int y) {
    const std::uint8_t* p = clip.Canvas.ScanLine(y) + 4 * x;
    return bgr::Color::FromChannels(p[2], p[1], p[0]);
  };
  EXPECT_EQ(canvas(1, 1), PictureColor(0, 0, 0));
  EXPECT_EQ(canvas(0, 0), kBackground);

  Paint(7);
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  EXPECT_EQ(canvas(301, 101), PictureColor(300, 100, 7));

  // After the picture shrinks to 50 × 20, its new pixels show at (1, 1) to (50, 20), while (301,
  // 101) keeps frame 7's colour.
  picture_ = avi::Dib(50, 20, PixelFormat::Bits24, avi::RowOrder::TopDown);
  Paint(9);
  EXPECT_TRUE(wb::WriteClipFrame(clip, host_));
  EXPECT_EQ(canvas(1, 1), PictureColor(0, 0, 9));
  EXPECT_EQ(canvas(50, 20), PictureColor(49, 19, 9));
  EXPECT_EQ(canvas(301, 101), PictureColor(300, 100, 7));  // beyond the smaller picture
  EXPECT_EQ(canvas(0, 0), kBackground);
  // One decoration at opening and one for each of the two writes.
  EXPECT_EQ(decorated, 3);
  EXPECT_EQ(clip.Canvas.ScanLine(103)[4 * 303], 0x77);
  wb::CloseAviClip(clip);
}

// Each kind's title starts with the shared prefix and maps back to its kind; the prefix alone maps
// to no kind.
TEST(ClipKinds, EachTitleNamesItsClip) {
  for (wb::ClipKind kind :
       {wb::ClipKind::ToolPath, wb::ClipKind::Emulation, wb::ClipKind::Frequency,
        wb::ClipKind::NetworkRelax, wb::ClipKind::NetworkRefine, wb::ClipKind::Extremum,
        wb::ClipKind::Spiral}) {
    const std::string_view title = wb::ClipDialogTitle(kind);
    EXPECT_TRUE(title.starts_with("Сохранение анимационного клипа ")) << title;
    EXPECT_EQ(wb::ClipKindOfTitle(title), kind);
  }
  EXPECT_EQ(wb::ClipKindOfTitle("Сохранение"), std::nullopt);
}

// The engines pass their own titles; the window finds the clip by them.
TEST(ClipKinds, TheEnginesTitlesAreKnown) {
  EXPECT_EQ(wb::ClipKindOfTitle(wb::neural_text::kClipRelax), wb::ClipKind::NetworkRelax);
  EXPECT_EQ(wb::ClipKindOfTitle(wb::neural_text::kClipRefine), wb::ClipKind::NetworkRefine);
  EXPECT_EQ(wb::ClipKindOfTitle(wb::neural_text::kClipTrace), wb::ClipKind::Extremum);
  EXPECT_EQ(wb::ClipKindOfTitle(wb::emulation_text::kClipDialogTitle), wb::ClipKind::Emulation);
  EXPECT_EQ(wb::emulation_text::kClipFrameFailed, wb::clip_texts::kFrameFailed);
}

}  // namespace
