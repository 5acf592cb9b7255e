// The calculation run with the window's painter: clips of the path, the emulation and the
// spectrum that a player reads, and the emulation picture with its contour and warnings.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/qt/qt_pipeline_canvas.h"
#include "model/motion_stream.h"
#include "platform/avi/dib.h"
#include "platform/chart/qt/qt_support.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/clips/avi_probe.h"
#include "tests/pipeline/pipeline_rig.h"

namespace wb::testing {
namespace {

// The rig with the window's painter, charts of a window's size and only Zig checked.
struct PaintedRig : PipelineRig {
  PaintedRig() {
    pipeline.SetCanvas(MakeQtPipelineCanvas(chart::ToQFont(form.GeometryChart.Title().font)));
    form.GeometryChart.SetSize(480, 360);
    form.ForceChart.SetSize(480, 200);
    form.FreqChart.SetSize(480, 300);
    CheckStrategies(false, false);
    form.ZigCheck.SetChecked(true);
    pocket = AddPocket("Карман 1");
  }
  TOperationData& Zig() { return Op(pocket, 0); }
  avi::Dib Picture() { return avi::Dib::FromBmp(Zig().EmulationImageStream->PlainCopy()); }
  TPocketData* pocket = nullptr;
};

bgr::Color PixelAt(const avi::Dib& picture, int x, int y) {
  const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
  return bgr::Color::FromChannels(p[2], p[1], p[0]);
}

int CountColor(const avi::Dib& picture, bgr::Color color, int fromRow, int toRow) {
  int n = 0;
  for (int y = fromRow; y < toRow; ++y)
    for (int x = 0; x < picture.Width(); ++x) n += PixelAt(picture, x, y) == color;
  return n;
}

// A copy of the picture as PNG beside the test's temporary files, to look at.
void KeepAsPng(const avi::Dib& picture, const std::string& name) {
  const std::vector<std::uint8_t> bmp = picture.ToBmp();
  QImage image;
  ASSERT_TRUE(image.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
  // Kept for a look beside the test program, as the window's pictures are, not in TMPDIR.
  const std::string path = (std::filesystem::current_path() / name).string();
  image.save(QString::fromStdString(path));
  std::cout << "picture: " << path << "\n";
}

TEST(PipelineClips, AFullRunWithClipsWritesThreeClipsAPlayerReads) {
  clip_test::ScratchDir scratch;
  const std::string files[] = {scratch.Path("path.avi"), scratch.Path("emulation.avi"),
                               scratch.Path("spectrum.avi")};
  std::vector<std::uint8_t> plain[2];
  for (int clips = 0; clips < 2; ++clips) {
    PaintedRig rig;
    rig.Visualise(true);
    rig.form.AnimationCheck.SetChecked(clips == 1);
    if (clips == 1) {
      for (const std::string& f : files) rig.ui.ExpectSaveDialog(f);
    }
    rig.Start(rig.PocketNode(rig.pocket));
    ASSERT_EQ(rig.Zig().Status & 7, 3u);
    ASSERT_TRUE(rig.ui.AllExpectationsUsed());
    plain[clips] = rig.Zig().ForceSampleStream->PlainCopy();
    if (clips == 1) {
      const auto& dialogs = rig.ui.Dialogs();
      ASSERT_EQ(dialogs.size(), 3u);
      EXPECT_EQ(dialogs[0].request.title, "Сохранение анимационного клипа демонстрации траектории");
      EXPECT_EQ(dialogs[1].request.title,
                "Сохранение анимационного клипа эмуляции процесса резания");
      EXPECT_EQ(dialogs[2].request.title,
                "Сохранение анимационного клипа процесса частотного анализа");
    }
  }
  // Recording changes nothing the run computes.
  EXPECT_EQ(plain[0], plain[1]);

  std::vector<clip_test::AviFile> clips;
  for (const std::string& f : files) clips.push_back(clip_test::ExpectPlayableClip(f));
  EXPECT_EQ(clips[0].Frames.size(), 181u);  // every second degree of a turn
  // The emulation's frames hold the picture over the force chart; the last one is kept as
  // PNG to look at.
  const clip_test::AviFile& emulation = clips[1];
  EXPECT_GT(emulation.Height, 200u);
  if (clip_test::HaveTool("ffmpeg")) {
    const int w = static_cast<int>(emulation.Width), h = static_cast<int>(emulation.Height);
    std::vector<std::uint8_t> frame =
        clip_test::DecodeFrame(files[1], static_cast<int>(emulation.Frames.size()) - 1);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(w) * h * 3);
    const QImage image(frame.data(), w, h, w * 3, QImage::Format_BGR888);
    const std::string png =
        (std::filesystem::current_path() / "pipeline_emulation_clip_last.png").string();
    image.save(QString::fromStdString(png));
    std::cout << "frame: " << png << "\n";
  }
}

TEST(PipelineClips, ThePictureShowsTheContourAndTheWarnings) {
  struct Case {
    const char* name;
    double startZ;  // of the path's first move: above the pocket or inside the material
    bool insideWarning;
  };
  for (const Case& c : {Case{"clear", 15, false}, Case{"inside", 5, true}}) {
    SCOPED_TRACE(c.name);
    PaintedRig rig;
    rig.form.EmulationVisualizationCheck.SetChecked(true);
    rig.form.CalcDetailCombo.SetItemIndex(2);
    rig.pipeline.CalcPocketCallBack = [&c](TOperationData* op, int) {
      WriteLineMotion(*op, 0, 2, 20, c.startZ);
      WriteLineMotion(*op, 600, 2, 20, 5);
      WriteLineMotion(*op, 600, 30, 20, 5);
      WriteLineMotion(*op, 0, 30, 20, 15);
      return StageResult::Done;
    };
    rig.Start(rig.PocketNode(rig.pocket));
    EXPECT_EQ((rig.Zig().Status & 0x40) != 0, c.insideWarning);
    const avi::Dib picture = rig.Picture();
    ASSERT_GT(picture.Width(), 100);
    KeepAsPng(picture, std::string("pipeline_picture_") + c.name + ".png");
    // The contour in white: the square pocket's four sides, at least 150 pixels each.
    EXPECT_GT(CountColor(picture, bgr::kWhite, 0, picture.Height()), 4 * 150);
    // The band at the top: yellow under red text only with the warning.
    const int band = 30;
    EXPECT_EQ(CountColor(picture, bgr::kYellow, 0, band) > 0, c.insideWarning);
    EXPECT_EQ(CountColor(picture, bgr::kRed, 0, band) > 0, c.insideWarning);
  }
}

}  // namespace
}  // namespace wb::testing
