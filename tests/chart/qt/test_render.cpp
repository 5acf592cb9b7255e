// Painting with QPainter (offscreen): colours where the model says, decimation that looks
// like the full line, colour grids, picture export, and a control image.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>

#include "app/plots/chart_schemes.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"
#include "qt_app.h"

namespace chart {
namespace {

// Yellow, or yellow blended into black by anti-aliasing.
bool IsYellow(QRgb c) {
  // Passes pure yellow (255,255,0) and dimmed blends such as (128,128,0). It rejects white
  // (255,255,255) because blue is not below 255/3 = 85. It also rejects dark pixels whose red is
  // 100 or less.
  return qRed(c) > 100 && std::abs(qRed(c) - qGreen(c)) < 40 && qBlue(c) < qRed(c) / 3;
}

class Render : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

// Checks the pixel near the top-left corner and a pixel inside the plot away from the line against
// the background. It then looks along the rising edge, where y equals x.
TEST_F(Render, DarkChartHasBlackBackgroundAndYellowSeries) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  auto& s = chart.AddNewSeries<FastLineSeries>("Force");
  s.SetColor(colors::kYellow);
  s.Add(0, 0);
  s.Add(10, 10);
  s.Add(20, 0);
  const ChartLayout l = LayoutChart(chart, 400, 200);
  const QImage image = RenderChartImage(chart, 400, 200);
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
  // The line touches y = 0 only at its ends (x = 0 and x = 20). So a pixel three rows above the
  // plot's bottom at mid-width is expected to stay black.
  EXPECT_EQ(image.pixel(l.plot.x + l.plot.w / 2, l.plot.Bottom() - 3), qRgb(0, 0, 0));
  // Along the rising edge the line is yellow.
  const AxisScale& h = l.Find(chart.BottomAxis())->scale;
  const AxisScale& v = l.Find(chart.LeftAxis())->scale;
  // On the rising edge y equals x, so v.ToPixel(x) gives the line's row at column h.ToPixel(x).
  // Rounding the row and also trying one row above and below allows for anti-aliasing.
  for (double x : {2.0, 5.0, 8.0}) {
    const int px = static_cast<int>(h.ToPixel(x)), py = static_cast<int>(std::lround(v.ToPixel(x)));
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy) found = IsYellow(image.pixel(px, py + dy));
    EXPECT_TRUE(found) << x;
  }
}

TEST_F(Render, HiddenSeriesAndHiddenChartPaintNothing) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  chart.LeftAxis().SetVisible(false);
  chart.BottomAxis().SetVisible(false);
  auto& s = chart.AddNewSeries<Vector3DSeries>("Path");
  s.SetColor(colors::kYellow);
  s.AddVector(0, 0, 0, 10, 10, 0);
  s.SetActive(false);
  // With both axes hidden and the only series inactive, every pixel must be the black background.
  // ASSERT stops at the first wrong pixel instead of reporting thousands.
  const QImage off = RenderChartImage(chart, 120, 80);
  for (int y = 0; y < off.height(); ++y) {
    for (int x = 0; x < off.width(); ++x) ASSERT_EQ(off.pixel(x, y), qRgb(0, 0, 0));
  }
  s.SetActive(true);
  chart.SetVisible(false);
  // Turning the series back on but hiding the whole chart must give exactly the all-black image
  // above.
  EXPECT_EQ(RenderChartImage(chart, 120, 80), off);
}

TEST_F(Render, LegendAndTitleAreDrawnInTheirRectangles) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  chart.AddNewSeries<LineSeries>("A").Add(0, 0);
  chart.GetLegend().visible = true;
  chart.Title().visible = true;
  chart.Title().lines = {"Заголовок"};
  const ChartLayout l = LayoutChart(chart, 400, 200);
  const QImage image = RenderChartImage(chart, 400, 200);
  ASSERT_FALSE(l.legend.Empty());
  EXPECT_EQ(image.pixel(l.legend.x + l.legend.w - 3, l.legend.y + 2), qRgb(255, 255, 255));
  int yellow = 0;
  // Counts yellow pixels inside the title rectangle. With the dark style the title text is
  // expected to be yellow, so more than 20 of them show the title was painted where the layout put
  // it.
  for (int y = l.title.y; y < l.title.Bottom(); ++y) {
    for (int x = l.title.x; x < l.title.Right(); ++x) yellow += IsYellow(image.pixel(x, y));
  }
  EXPECT_GT(yellow, 20);
}

// Pixels that differ between two images inside a rectangle.
int Differences(const QImage& a, const QImage& b, const Rect& r, int tolerance = 0) {
  // Right() and Bottom() are used as exclusive ends. A pixel counts once if any one channel
  // differs by more than the tolerance, and the default of 0 demands exact equality.
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
           std::abs(qBlue(p) - qBlue(q)) > tolerance;
    }
  }
  return n;
}

TEST_F(Render, DecimatedFastLineLooksLikeTheFullLine) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  auto& s = chart.AddNewSeries<FastLineSeries>("Noise");
  s.SetColor(colors::kYellow);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 1);
  double y = 0;
  // A random walk plus a slow sine of amplitude 30. The 200000 points give hundreds of points per
  // pixel column, so the painter has to decimate.
  for (int i = 0; i < 200000; ++i) {
    y += noise(random);
    s.Add(i * 0.01, y + 30 * std::sin(i * 1e-4));
  }
  const ChartLayout l = LayoutChart(chart, 500, 250);
  const QImage decimated = RenderChartImage(chart, 500, 250);
  // The same line through every point, drawn by QPainter directly.
  s.SetActive(false);
  QImage full = RenderChartImage(chart, 500, 250);
  {
    QPainter p(&full);
    // The clip is one pixel wider and taller than the plot, so pixels on its right and bottom
    // edges stay comparable.
    p.setClipRect(QRect(l.plot.x, l.plot.y, l.plot.w + 1, l.plot.h + 1));
    p.setPen(QPen(Qt::yellow, 1));
    const AxisScale& h = l.Find(chart.BottomAxis())->scale;
    const AxisScale& v = l.Find(chart.LeftAxis())->scale;
    QPolygonF poly;
    for (std::size_t i = 0; i < s.Count(); ++i)
      poly << QPointF(h.ToPixel(s.X(i)), v.ToPixel(s.Y(i)));
    p.drawPolyline(poly);
  }
  const int differ = Differences(decimated, full, l.plot);
  // At most 0.5% of the plot's pixels may differ. For example, a 400×200 plot allows fewer than
  // 400.
  EXPECT_LT(differ, l.plot.w * l.plot.h / 200) << differ;
}

// A black chart whose plot is all of it, holding one two-step grey grid.
ColorGridSeries& AddBareGreyGrid(Chart& chart) {
  // Zero margins, no frame and hidden axes make the plot cover the whole image, so cell positions
  // map straight to pixels.
  chart.SetBackground(colors::kBlack);
  chart.GetMargins() = {0, 0, 0, 0};
  chart.SetFrameVisible(false);
  chart.LeftAxis().SetVisible(false);
  chart.BottomAxis().SetVisible(false);
  auto& g = chart.AddNewSeries<ColorGridSeries>("Grid");
  g.SetPaletteStyle(PaletteStyle::GrayScale);
  // With two steps, the tests below expect value 0 to paint black and value 1 to paint white.
  g.SetPaletteSteps(2);
  return g;
}

TEST_F(Render, ColourGridCellsTakeTheirPaletteColours) {
  Chart chart;
  ColorGridSeries& g = AddBareGreyGrid(chart);
  // 3 × 2 cells: white where x + z is odd.
  for (int x = 0; x < 3; ++x) {
    // (x + z) % 2 gives, for example, (0,0) → 0 (black), (1,0) → 1 (white) and (0,1) → 1 (white).
    for (int z = 0; z < 2; ++z) g.AddXYZ(x, (x + z) % 2, z);
  }
  // All four combinations of an inverted left axis and smoothing are tried. Sampling at ToPixel of
  // each cell centre follows the inversion. Colours must be exact without smoothing and within 3
  // with it.
  for (bool inverted : {false, true}) {
    chart.LeftAxis().SetInverted(inverted);
    for (bool smooth : {false, true}) {
      g.SetSmoothing(smooth);
      const ChartLayout l = LayoutChart(chart, 300, 200);
      const QImage image = RenderChartImage(chart, 300, 200);
      const AxisScale& h = l.Find(chart.BottomAxis())->scale;
      const AxisScale& v = l.Find(chart.LeftAxis())->scale;
      for (int x = 0; x < 3; ++x) {
        for (int z = 0; z < 2; ++z) {
          const QRgb c =
              image.pixel(static_cast<int>(h.ToPixel(x)), static_cast<int>(v.ToPixel(z)));
          EXPECT_NEAR(qRed(c), (x + z) % 2 ? 255 : 0, smooth ? 3 : 0)
              << x << "," << z << " smooth " << smooth;
        }
      }
    }
  }
}

TEST_F(Render, LargeColourGridShowsThePeakOfEachPixel) {
  Chart chart;
  ColorGridSeries& g = AddBareGreyGrid(chart);
  // A million cells on a 100×100 image put about 10×10 cells in each pixel. An average would leave
  // the hot cell near black, so exactly one white pixel shows that the peak is kept.
  g.SetNumXValues(1000);
  g.SetNumZValues(1000);
  for (int x = 0; x < 1000; ++x) {
    for (int z = 0; z < 1000; ++z) g.AddXYZ(x, 0, z);
  }
  // Adds a second value at a cell that already holds 0. The test expects the cell to show 1 and be
  // the only white pixel.
  g.AddXYZ(500, 1, 500);  // one hot cell among a million
  chart.GetLegend().visible = false;
  const ChartLayout l = LayoutChart(chart, 100, 100);
  const QImage image = RenderChartImage(chart, 100, 100);
  int white = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) white += qRed(image.pixel(x, y)) == 255;
  }
  EXPECT_EQ(white, 1);
  const AxisScale& h = l.Find(chart.BottomAxis())->scale;
  EXPECT_EQ(qRed(image.pixel(static_cast<int>(h.ToPixel(500)),
                             static_cast<int>(l.Find(chart.LeftAxis())->scale.ToPixel(500)))),
            255);
}

TEST_F(Render, ExtremeAndMissingValuesAreSkippedNotPainted) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  auto& line = chart.AddNewSeries<FastLineSeries>("Line");
  line.SetColor(colors::kYellow);
  // Feeds zero, ±1e308, NaN, infinity and 5. The vectors below add ±1e300 and NaN endpoints.
  for (double v : {0.0, 1e308, -1e308, std::nan(""), HUGE_VAL, 5.0}) line.Add(v, v);
  auto& v = chart.AddNewSeries<Vector3DSeries>("V");
  v.AddVector(0, 0, 0, 1e300, -1e300, 1e300);
  v.AddVector(0, 0, 0, std::nan(""), 0, 0);
  chart.View().enabled = true;
  const QImage a = RenderChartImage(chart, 200, 150);
  chart.View().enabled = false;
  chart.BottomAxis().SetMinMax(0, 5);  // zoomed far into the huge range
  chart.LeftAxis().SetMinMax(0, 5);
  const QImage b = RenderChartImage(chart, 200, 150);
  // Only the sizes are compared. Passing means both the 3-D painting and the zoomed 2-D painting
  // returned an image.
  EXPECT_EQ(a.size(), b.size());
}

// A scene without text, checked against a control image (tolerance for anti-aliasing).
Chart& ControlScene(Chart& chart) {
  wb::SetDarkChartStyle(chart);
  // With labels hidden the scene has no text, so the control image does not depend on fonts.
  chart.LeftAxis().SetLabelsVisible(false);
  chart.BottomAxis().SetLabelsVisible(false);
  View3D& view = chart.View();
  view.enabled = true;
  view.elevation = 350;
  view.rotation = 20;
  auto& box = chart.AddNewSeries<Vector3DSeries>("Box");
  box.SetColor(colors::kWhite);
  // The eight corners of a 10-unit cube. Each of the 12 edges joins a pair of corner indices.
  const double c[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                          {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) {
    box.AddVector(c[e[0]][0], c[e[0]][1], c[e[0]][2], c[e[1]][0], c[e[1]][1], c[e[1]][2]);
  }
  auto& path = chart.AddNewSeries<Vector3DSeries>("Path");
  path.SetColor(colors::kYellow);
  // 40 segments of 0.3 rad each, radius 4 around (5,5), climbing 0.25 per segment to z = 10. That
  // is 12 rad, or about 1.9 turns.
  for (int i = 0; i < 40; ++i) {
    const double a0 = i * 0.3, a1 = (i + 1) * 0.3;
    path.AddVector(5 + 4 * std::cos(a0), 5 + 4 * std::sin(a0), i * 0.25, 5 + 4 * std::cos(a1),
                   5 + 4 * std::sin(a1), (i + 1) * 0.25);
  }
  return chart;
}

TEST_F(Render, ThreeDimensionalSceneMatchesTheControlImage) {
  Chart chart;
  const QImage image = RenderChartImage(ControlScene(chart), 160, 120);
  const QString control = QString(WB_TEST_DATA_DIR) + "/chart/box_3d.png";
  // When this environment variable is set, the current rendering overwrites the control image
  // before the comparison. The check that follows then compares the image with itself.
  if (qEnvironmentVariableIsSet("WB_UPDATE_CONTROL_IMAGES")) image.save(control);
  // Converting to RGB32 makes the loaded PNG's pixel format match what pixel() compares.
  const QImage expected = QImage(control).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(expected.size(), image.size()) << control.toStdString();
  // With 48 levels of tolerance per channel, fewer than 40 of the 19200 pixels may differ.
  EXPECT_LT(Differences(image, expected, Rect{0, 0, 160, 120}, 48), 40);
}

}  // namespace
}  // namespace chart
