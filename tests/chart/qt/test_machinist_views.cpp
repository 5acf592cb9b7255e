// Charts as a machinist sees them: a motion drawing in several 3-D views, a bar chart with
// a custom axis and a spectrum-like colour grid, painted and probed for pixels that leave
// the image, cover the plot or go missing. Each picture is also saved to
// chart_screenshots/ in the test's working folder for a look by eye.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/plots/chart_fit.h"
#include "app/plots/chart_schemes.h"
#include "app/plots/motion_drawing.h"
#include "model/motion_stream.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/vector_series.h"
#include "qt_app.h"

namespace chart {
namespace {

void SaveShot(const QImage& image, const std::string& name) {
  QDir dir(QDir::current().filePath("chart_screenshots"));
  dir.mkpath(".");
  image.save(dir.filePath(QString::fromStdString(name + ".png")));
}

// Pixels of the outermost ring of the image that are not the background: anything there
// has been cut by the image's edge.
int InkOnTheEdge(const QImage& image, QRgb background) {
  int n = 0;
  for (int x = 0; x < image.width(); ++x) {
    n += image.pixel(x, 0) != background;
    n += image.pixel(x, image.height() - 1) != background;
  }
  for (int y = 1; y + 1 < image.height(); ++y) {
    n += image.pixel(0, y) != background;
    n += image.pixel(image.width() - 1, y) != background;
  }
  return n;
}

// The smallest rectangle holding every pixel that is not the background.
QRect InkBounds(const QImage& image, QRgb background) {
  QRect r;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
    }
  }
  return r;
}

int CountIn(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += match(image.pixel(x, y));
  }
  return n;
}

bool Near(QRgb c, Color want, int tolerance = 40) {
  return std::abs(qRed(c) - want.r) <= tolerance && std::abs(qGreen(c) - want.g) <= tolerance &&
         std::abs(qBlue(c) - want.b) <= tolerance;
}

QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.w, r.h); }

// A pocket's tool path: at each of two levels a helix down from above, then a zig-zag of
// rows joined by half circles.
std::vector<std::uint8_t> ZigZagWithHelices() {
  std::vector<std::uint8_t> bytes;
  auto line = [&](float x, float y, float z) {
    const auto head = wb::EncodeMotionRecord({wb::kLineMotion, 10, x, y, z});
    bytes.insert(bytes.end(), head.begin(), head.end());
  };
  auto arc = [&](float x, float y, float z, wb::TCircleMotionData data) {
    const auto head = wb::EncodeMotionRecord({wb::kArcMotion, 10, x, y, z});
    const auto tail = wb::EncodeCircleMotionData(data);
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
  };
  line(0, 0, 5);
  for (const float z : {-5.0f, -15.0f}) {
    line(65, 30, z + 8);
    arc(65, 30, z, {50, 30, z, 0, 0, 1, 15, 3});
    line(0, 0, z);
    for (int row = 0; row < 3; ++row) {
      const float y = 20.0f * row;
      const bool east = row % 2 == 0;
      line(east ? 100 : 0, y, z);
      const float cx = east ? 100 : 0;
      arc(cx, y + 20, z, {cx, y + 10, z, 0, 0, east ? -1.0f : 1.0f, 10, 1});
    }
    line(100, 60, z);
  }
  return bytes;
}

class MachinistViews : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(MachinistViews, MotionDrawingStaysInsideTheImageInEveryView) {
  struct Setting {
    const char* name;
    double elevation, rotation;
    int depth, zoom;
  };
  const Setting settings[] = {
      {"default", 345, 345, 15, 100},    {"steep_deep", 320, 325, 60, 100},
      {"face_on", 360, 0, 15, 100},      {"from_above", 300, 30, 100, 100},
      {"from_behind", 10, 200, 40, 100}, {"zoomed_out", 330, 40, 25, 60},
  };
  Chart chart;
  wb::SetDarkChartStyle(chart);
  chart.DepthAxis().SetVisible(true);
  auto& path = chart.AddNewSeries<Vector3DSeries>("PathSeries");
  path.SetColor(colors::kYellow);
  wb::DrawMotionRecords(ZigZagWithHelices(), &path, nullptr, 0.05, 0);
  path.SetActive(true);
  ASSERT_GT(path.Count(), 100u);
  const QRgb black = qRgb(0, 0, 0);
  for (const Setting& s : settings) {
    View3D& view = chart.View();
    view.enabled = true;
    view.elevation = s.elevation;
    view.rotation = s.rotation;
    view.depthPercent = s.depth;
    view.zoom = s.zoom;
    chart.SetSize(480, 300);
    wb::FitChartAxesEqualScale(chart, false);
    const QImage image = RenderChartImage(chart, 480, 300);
    SaveShot(image, std::string("motion_3d_") + s.name);
    EXPECT_EQ(InkOnTheEdge(image, black), 0) << s.name;
    if (s.zoom == 100) {
      // The fitted box uses the room: with its labels it spans most of the width or the
      // height.
      const ChartLayout l = LayoutChart(chart, 480, 300);
      QRectF box;
      for (double x : {double(l.plot.x), double(l.plot.Right())}) {
        for (double y : {double(l.plot.y), double(l.plot.Bottom())}) {
          for (double z : {0.0, double(l.depthPixels)}) {
            const PointF p = l.projection.Project(x, y, z);
            box |= QRectF(p.x, p.y, 0.01, 0.01);
          }
        }
      }
      const QRect ink = InkBounds(image, black).united(box.toRect());
      EXPECT_TRUE(ink.width() > 0.9 * 480 || ink.height() > 0.9 * 300)
          << s.name << " " << ink.width() << "×" << ink.height();
    }
    const int yellow = CountIn(image, image.rect(), [](QRgb c) {
      return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
    });
    EXPECT_GT(yellow, 500) << s.name;
  }
}

// Bars on the left axis with marks, a second series on a custom axis added at the right
// edge: the custom axis labels outside the plot, only the left axis draws grid lines, and
// the tallest bar keeps its mark.
TEST_F(MachinistViews, BarChartWithACustomAxisKeepsMarksAndLabelsClear) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  chart.LeftAxis().GridPen().visible = true;
  auto& bars = chart.AddNewSeries<BarSeries>("RatingSeries1");
  bars.SetColor(colors::kBlue);
  for (double v : {2.5, 7.25, 11.0, 4.0}) bars.Add(v);
  bars.Marks().background = {colors::kWhite, false};
  bars.Marks().arrowVisible = false;
  auto& other = chart.AddNewSeries<BarSeries>("RatingSeries2");
  other.SetColor(colors::kGreen);
  other.Marks().visible = false;
  for (double v : {0.5, 3.5, 2.0, 1.25}) other.Add(v);
  Axis& custom = chart.AddCustomAxisCopy(chart.LeftAxis());
  custom.SetPositionPercent(100);
  const Color aqua = colors::kAqua, red = colors::kRed;
  custom.LabelFont().color = aqua;
  custom.AxisPen().color = aqua;
  custom.Ticks().color = aqua;
  custom.Title().caption = "Точность";
  custom.Title().visible = true;
  custom.Title().font.color = aqua;
  custom.GridPen().visible = true;
  custom.GridPen().color = red;
  custom.GridPen().style = PenStyle::Solid;
  other.SetVertAxis(&custom);

  const ChartLayout l = LayoutChart(chart, 640, 400);
  const QImage image = RenderChartImage(chart, 640, 400);
  SaveShot(image, "bars_custom_axis");
  const QRect plot = ToQRect(l.plot);
  EXPECT_EQ(InkOnTheEdge(image, qRgb(0, 0, 0)), 0);
  // The custom axis' labels and title lie right of the plot, none over the bars.
  auto isAqua = [&](QRgb c) { return Near(c, aqua, 60) && qRed(c) < 100; };
  EXPECT_EQ(CountIn(image, plot.adjusted(1, 1, -2, -1), isAqua), 0);
  EXPECT_GT(CountIn(image, QRect(plot.right() + 3, 0, 640, 400), isAqua), 50);
  // Its grid does not interleave with the left axis' grid.
  EXPECT_EQ(CountIn(image, plot, [&](QRgb c) { return Near(c, red, 30); }), 0);
  // The mark of the tallest bar: white above it, inside the plot.
  const AxisScale& v = l.Find(chart.LeftAxis())->scale;
  const BarPlace tallest = PlaceBar(l, chart, bars, 2);
  const QRect above(static_cast<int>(tallest.left), plot.top(), static_cast<int>(tallest.width) + 1,
                    static_cast<int>(v.ToPixel(11.0)) - plot.top());
  EXPECT_GT(CountIn(image, above, [](QRgb c) { return c == qRgb(255, 255, 255); }), 20);
  // With a manual range that ends at the bar's top, the mark is drawn inside the plot.
  chart.LeftAxis().SetMinMax(0, 11);
  const ChartLayout manual = LayoutChart(chart, 640, 400);
  const QImage clipped = RenderChartImage(chart, 640, 400);
  const BarPlace top = PlaceBar(manual, chart, bars, 2);
  const QRect bar(static_cast<int>(top.left), manual.plot.y, static_cast<int>(top.width) + 1,
                  manual.plot.h / 3);
  EXPECT_GT(CountIn(clipped, bar, [](QRgb c) { return c == qRgb(255, 255, 255); }), 20);
}

// A spectrum-like colour grid with its palette legend (32 entries) at a small and a large
// size: the legend stays inside the image, keeps its first and last entries and shows the
// lowest colour.
TEST_F(MachinistViews, ColourGridLegendFitsSmallAndLargeCharts) {
  Chart chart;
  wb::SetDarkChartStyle(chart);
  chart.GetLegend().visible = true;
  chart.GetLegend().titleLines = {"Прогиб", "инструмента,", "мм"};
  chart.Title().lines = {"Динамика изменения спектра силы резания и упругих деформаций"};
  chart.Title().visible = true;
  auto& grid = chart.AddNewSeries<ColorGridSeries>("FreqSeries");
  grid.SetPaletteStyle(PaletteStyle::Pale);
  grid.SetPaletteSteps(32);
  for (int x = 0; x < 120; ++x) {
    for (int z = 0; z < 60; ++z) {
      grid.AddXYZ(x, 0.0137 * (1 + std::sin(x * 0.11) * std::cos(z * 0.17)) * (z + 3) / 20, z);
    }
  }
  for (const auto& [w, h] : {std::pair{480, 300}, std::pair{1200, 700}}) {
    const ChartLayout l = LayoutChart(chart, w, h);
    const QImage image = RenderChartImage(chart, w, h);
    SaveShot(image, "colour_grid_" + std::to_string(w) + "x" + std::to_string(h));
    EXPECT_EQ(InkOnTheEdge(image, qRgb(0, 0, 0)), 0) << w;
    ASSERT_GE(l.legendItems.size(), 2u);
    EXPECT_LE(l.legend.Bottom(), h) << w;
    EXPECT_EQ(l.legendItems.front().index, 31);
    EXPECT_EQ(l.legendItems.back().index, 0);
    const Palette palette = grid.MakePalette();
    const LegendItem& lowest = l.legendItems.back();
    ASSERT_FALSE(lowest.symbol.Empty());
    const QRect symbol = ToQRect(lowest.symbol).adjusted(2, 2, -2, -2);
    EXPECT_GT(CountIn(image, symbol, [&](QRgb c) { return Near(c, palette.colors[0], 2); }), 10);
    if (w == 1200) {
      EXPECT_EQ(l.legendItems.size(), 32u);
    }
  }
}

}  // namespace
}  // namespace chart
