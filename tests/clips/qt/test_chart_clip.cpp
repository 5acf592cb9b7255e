// Chart pictures in clip frames: the chart drawn as on screen, cut to the frame area.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/qt/chart_clip_picture.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/xy_series.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/clips/avi_probe.h"
#include "tests/services/log_rig.h"

namespace {

// The canvas is read as 4 bytes per pixel in B, G, R order, so it must be a 32-bit canvas; the
// result is an opaque qRgb.
QRgb CanvasPixel(const avi::Dib& canvas, int x, int y) {
  const std::uint8_t* p = canvas.ScanLine(y) + 4 * x;
  return qRgb(p[2], p[1], p[0]);
}

class ChartClipTest : public ::testing::Test {
 protected:
  // The background is not white or black, so margin pixels can be told from the chart; the 50
  // points with value (i × 37) % 23 make a jagged line across the plot.
  void SetUp() override {
    TestApp();
    chart_.SetSize(321, 181);
    chart_.SetBackground(chart::Color::Rgb(0xF0E0D0));
    chart_.Title().lines = {"Спектр"};
    auto& line = chart_.AddNewSeries<chart::LineSeries>("Сила");
    line.SetColor(chart::Color::Rgb(0xFF0000));
    for (int i = 0; i < 50; ++i) line.Add(i, (i * 37) % 23);
  }

  // Every pixel of the frame's part equals the chart drawn as on screen.
  void ExpectPartShowsTheChart(const wb::ClipState& clip) {
    // The source rectangle's bounds are inclusive; each source pixel is compared with the canvas
    // pixel shifted to DestLeft/DestTop, and the screen pixel gets full alpha because CanvasPixel
    // returns opaque colours.
    const QImage screen = chart::RenderChartImage(chart_);
    const wb::FramePart& part = clip.Subject.Layout.Parts.at(0);
    int differing = 0;
    for (int y = part.Source.Top; y <= part.Source.Bottom; ++y)
      for (int x = part.Source.Left; x <= part.Source.Right; ++x)
        differing +=
            CanvasPixel(clip.Canvas, x - part.Source.Left + part.DestLeft,
                        y - part.Source.Top + part.DestTop) != (screen.pixel(x, y) | 0xFF000000);
    EXPECT_EQ(differing, 0);
  }

  clip_test::ScratchDir scratch_;
  chart::Chart chart_;
  // Declared after scratch_, so the folder exists when the path is made.
  std::string path_ = scratch_.Path("chart.avi");
  LogRig rig_;
  // Declared after rig_, whose parts it is built from.
  wb::ClipHost host_{rig_.ui, rig_.ui, rig_.ui, rig_.services, rig_.log};
};

// For the full and the small area, the first frame is composed when the clip opens; after the
// title changes, a written frame must show the new chart, so each frame draws it anew.
TEST_F(ChartClipTest, FramesShowTheChartCutToTheArea) {
  for (wb::FrameArea area : {wb::FrameArea::Full, wb::FrameArea::Small}) {
    SCOPED_TRACE(static_cast<int>(area));
    wb::ChartClipPicture picture(chart_);
    wb::ClipSubject subject;
    subject.Layout = wb::FrequencyFrameLayoutOf(chart_, chart::LayoutChart(chart_), area);
    subject.Pictures = {&picture};
    rig_.ui.ExpectSaveDialog(path_);
    wb::ClipState clip =
        wb::OpenAviClip(wb::ClipKind::Frequency, avi::PixelFormat::Bits24, subject, host_);
    ASSERT_TRUE(clip.Enabled);
    ExpectPartShowsTheChart(clip);
    EXPECT_EQ(CanvasPixel(clip.Canvas, 0, 0),
              qRgb(0xF0, 0xE0, 0xD0));  // margin: the chart's colour

    chart_.Title().lines = {"Спектр, 2 с"};
    ASSERT_TRUE(wb::WriteClipFrame(clip, host_));
    ExpectPartShowsTheChart(clip);
    wb::CloseAviClip(clip);
  }
  // Area 2 leaves out the legend and the title.
  const chart::ChartLayout layout = chart::LayoutChart(chart_);
  const wb::FrameLayout small = wb::FrequencyFrameLayoutOf(chart_, layout, wb::FrameArea::Small);
  EXPECT_LT(small.Parts[0].Source.Right, layout.legend.x);
  EXPECT_GT(small.Parts[0].Source.Top, layout.title.y + layout.title.h);
}

// WrapClipCanvas gives an image drawing straight into the canvas's memory: fillRect(2, 1, 3, 2)
// covers x 2..4 and y 1..2, so (4, 2) is red and (5, 2) stays zero; a bottom-up canvas, the
// default row order, is refused.
TEST_F(ChartClipTest, DrawingOverACanvasLandsInItsMemory) {
  avi::Dib canvas(8, 4, avi::PixelFormat::Bits32, avi::RowOrder::TopDown);
  QImage image = wb::WrapClipCanvas(canvas);
  QPainter(&image).fillRect(2, 1, 3, 2, QColor(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 2, 1), qRgb(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 4, 2), qRgb(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 5, 2), qRgb(0, 0, 0));

  avi::Dib bottomUp(8, 4, avi::PixelFormat::Bits32);
  EXPECT_THROW(wb::WrapClipCanvas(bottomUp), std::invalid_argument);
}

}  // namespace
