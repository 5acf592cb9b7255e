/*
 * Computes where each picture goes in a clip frame, using plain rectangle arithmetic over
 * inclusive ClipRects. FrameSide rounds every frame side up to a multiple of 4, and Centred or
 * explicit offsets place each part, which copies a picture rectangle unscaled. The layout
 * functions take rectangles already in picture coordinates. The …Of variants first read those
 * rectangles from a chart's layout and axes, clamp computed sources into the chart rectangle, and
 * set the background to the chart's colour.
 */
#include "app/clips/clip_layout.h"

#include <algorithm>
#include <cmath>

#include "app/plots/chart_colors.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/layout.h"

namespace wb {
namespace {

// Builds one part from picture 0, centred in a frame rounded up from the source. For example, a
// source 10 wide gives FrameSide(9) = 12 and DestLeft (12 − 10)/2 = 1.
FrameLayout SingleCentred(const ClipRect& source) {
  FrameLayout f;
  f.Width = FrameSide(source.Right - source.Left);
  f.Height = FrameSide(source.Bottom - source.Top);
  f.Parts.push_back(
      {0, source, Centred(f.Width, source.Width()), Centred(f.Height, source.Height())});
  return f;
}

ClipRect ChartRect(const chart::ChartLayout& layout) { return ClipRectOf(layout.chart); }

// Non-finite axis results become pixel 0. Other values are rounded to the nearest integer and
// clamped to ±1e9, so the int32 cast cannot overflow.
std::int32_t Pixel(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

// Each bound moved into the chart, so the source stays at least one pixel of the picture.
ClipRect ClampInto(ClipRect r, const ClipRect& chart) {
  // For example, with a chart spanning 0..99 and r.Left 120, Left becomes 99 and Right is then
  // clamped to 99, which leaves a one-pixel width.
  r.Left = std::clamp(r.Left, chart.Left, chart.Right);
  r.Right = std::clamp(r.Right, r.Left, chart.Right);
  r.Top = std::clamp(r.Top, chart.Top, chart.Bottom);
  r.Bottom = std::clamp(r.Bottom, r.Top, chart.Bottom);
  return r;
}

}  // namespace

ClipRect ClipRectOf(const chart::Rect& rect) {
  // A zero width or height gives Right = Left − 1 or Bottom = Top − 1, which is an empty
  // rectangle.
  return {rect.x, rect.y, rect.x + rect.w - 1, rect.y + rect.h - 1};
}

ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
  // Bounds are not normalised. Rectangles that do not meet give Right < Left or Bottom < Top,
  // which Empty reports.
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

std::int32_t FrameSide(std::int64_t n) {
  // n is floored at −1, so the smallest result is 4: −1/4 truncates to 0, giving (0 + 1)·4. For
  // example, n = 8 gives 12 and n = 7 gives 8.
  return static_cast<std::int32_t>((std::max<std::int64_t>(n, -1) / 4 + 1) * 4);
}

std::int32_t Centred(std::int32_t frame, std::int32_t part) { return (frame - part) / 2; }

FrameLayout ToolPathFrameLayout(const ClipRect& chart, std::int32_t maxYPixel,
                                std::int32_t minYPixel) {
  ClipRect source = chart;
  // Rows run from one before maxYPixel to one after minYPixel. For example, 40 and 200 give rows
  // 39..201.
  source.Top = std::max(0, maxYPixel - 1);
  source.Bottom = std::max(source.Top, minYPixel + 1);
  return SingleCentred(source);
}

FrameLayout FrequencyFrameLayout(const ClipRect& chart, const ClipRect& title,
                                 const ClipRect& legend, std::int32_t legendMargin,
                                 FrameArea area) {
  ClipRect source = chart;
  // The right edge stops at legend.Left − legendMargin + 1. For example, a legend at 500 with
  // margin 10 gives 491, never left of the chart's Left.
  if (area != FrameArea::Full && !legend.Empty())
    source.Right = std::max(source.Left, legend.Left - legendMargin + 1);
  // The title's bottom counts as the first row below it.
  if (area == FrameArea::Small && !title.Empty())
    source.Top = std::min(source.Bottom, title.Bottom + 1 + 3);
  return SingleCentred(source);
}

FrameLayout NetworkFrameLayout(const ClipRect& chart, const ClipRect& cells, const ClipRect& title,
                               FrameArea area) {
  // Without a title, the cells are placed on the bottom rows of a frame at least as tall as they
  // are. With a title, the span widens to cover both, and the title band goes at row 0 while the
  // cells go at the bottom. The rounding's spare rows fall between them.
  if (area == FrameArea::Medium) {
    ClipRect plot = cells;
    FrameLayout f;
    if (title.Empty()) {
      f.Width = FrameSide(plot.Right - plot.Left);
      f.Height = FrameSide(plot.Height() - 1);
      f.Parts.push_back({0, plot, Centred(f.Width, plot.Width()), f.Height - plot.Height()});
      return f;
    }
    plot.Left = std::min(cells.Left, title.Left);
    plot.Right = std::max(cells.Right, title.Right);
    const ClipRect band{plot.Left, title.Top, plot.Right, title.Bottom};
    f.Width = FrameSide(plot.Right - plot.Left);
    f.Height = FrameSide(std::int64_t{plot.Height()} + band.Height() - 1);
    const std::int32_t left = Centred(f.Width, plot.Width());
    f.Parts.push_back({0, band, left, 0});
    f.Parts.push_back({0, plot, left, f.Height - plot.Height()});
    return f;
  }
  const ClipRect source = area == FrameArea::Full ? chart : cells;
  FrameLayout f;
  f.Width = FrameSide(source.Right - source.Left);
  f.Height = FrameSide(source.Bottom - source.Top);
  // Spare rows split with the odd one above. For example, frame height 12 and source height 9 give
  // bottom 10 and top 2, where Centred would give 1.
  const std::int32_t bottom = f.Height - 1 - (f.Height - source.Height()) / 2;
  f.Parts.push_back({0, source, Centred(f.Width, source.Width()), bottom - source.Height() + 1});
  return f;
}

FrameLayout EmulationFrameLayout(const ClipRect& pictureBox, const ClipRect& forceChart,
                                 const ClipRect& forceLegend, FrameArea area) {
  std::optional<ClipRect> chartPart;
  if (area == FrameArea::Full) chartPart = forceChart;
  if (area == FrameArea::Medium) {
    chartPart = forceChart;
    // For area 1, the chart part ends at the legend's top, but never above the chart's own top.
    if (!forceLegend.Empty()) chartPart->Bottom = std::max(forceChart.Top, forceLegend.Top);
  }
  const std::int32_t w1 = pictureBox.Width(), h1 = pictureBox.Height();
  const std::int32_t w2 = chartPart ? chartPart->Width() : 0;
  const std::int32_t h2 = chartPart ? chartPart->Height() : 0;

  FrameLayout f;
  f.Width = FrameSide(std::max(w1, w2));
  // FrameSide(n) exceeds n, so the picture (at row 0) and the chart (on the bottom rows) are at
  // least 5 rows apart. For example, heights 100 and 50 give 156 rows, with the chart starting at
  // row 106.
  f.Height = FrameSide(std::int64_t{h1} + h2 + 4);
  f.Background = bgr::kBlack;
  f.Parts.push_back({0, pictureBox, Centred(f.Width, w1), 0});
  if (chartPart) f.Parts.push_back({1, *chartPart, Centred(f.Width, w2), f.Height - h2});
  return f;
}

FrameLayout ToolPathFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                  double minY, double maxY) {
  const ClipRect whole = ChartRect(layout);
  const std::int32_t maxYPixel = Pixel(layout.ValueToPixel(chart.LeftAxis(), maxY));
  const std::int32_t minYPixel = Pixel(layout.ValueToPixel(chart.LeftAxis(), minY));
  // ToolPathFrameLayout is used only for its source. The layout is rebuilt from the clamped
  // source, so the frame size fits the chart.
  ClipRect source = ToolPathFrameLayout(whole, maxYPixel, minYPixel).Parts[0].Source;
  FrameLayout f = SingleCentred(ClampInto(source, whole));
  f.Background = BgrFromColor(chart.Background());
  return f;
}

FrameLayout FrequencyFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                   FrameArea area) {
  FrameLayout f = FrequencyFrameLayout(ChartRect(layout), ClipRectOf(layout.title),
                                       ClipRectOf(layout.legend), layout.legendHorizMargin, area);
  f.Background = BgrFromColor(chart.Background());
  return f;
}

FrameLayout NetworkFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                 const chart::ColorGridSeries& grid, FrameArea area) {
  const ClipRect whole = ChartRect(layout);
  const chart::Axis& horizontal = chart::HorizontalAxisOf(chart, grid);
  const chart::Axis& vertical = chart::VerticalAxisOf(chart, grid);
  // Bounds reach half a unit beyond the first and last index on each axis, with the vertical top
  // taken from the largest index. Each bound is kept at or past its opposite before the rectangle
  // is clamped into the chart.
  const double maxX = grid.NumXValues() - 1, maxZ = grid.NumZValues() - 1;
  ClipRect cells;
  cells.Left = std::max(0, Pixel(layout.ValueToPixel(horizontal, -0.5)));
  cells.Right = std::max(cells.Left, Pixel(layout.ValueToPixel(horizontal, maxX + 0.5)));
  cells.Top = std::max(0, Pixel(layout.ValueToPixel(vertical, maxZ + 0.5)));
  cells.Bottom = std::max(cells.Top, Pixel(layout.ValueToPixel(vertical, -0.5)));
  FrameLayout f =
      NetworkFrameLayout(whole, ClampInto(cells, whole), ClipRectOf(layout.title), area);
  f.Background = BgrFromColor(chart.Background());
  return f;
}

FrameLayout EmulationFrameLayoutOf(const ClipRect& pictureBox, const chart::Chart* forceChart,
                                   const chart::ChartLayout* forceLayout, FrameArea area) {
  // A missing force chart or layout always yields the picture-only layout of area 2.
  if (!forceChart || !forceLayout) area = FrameArea::Small;
  if (area == FrameArea::Small) return EmulationFrameLayout(pictureBox, {}, {}, area);
  return EmulationFrameLayout(pictureBox, ChartRect(*forceLayout), ClipRectOf(forceLayout->legend),
                              area);
}

}  // namespace wb
