#pragma once
// Where the pictures of a clip go in its frames. A frame is W × H pixels (multiples of 4);
// each part copies a rectangle of one picture, unscaled, to a place in the frame. The
// layout is fixed when the clip opens and kept for every frame.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/avi/quick_pixels.h"
#include "platform/bgr_color.h"

namespace chart {
class Chart;
class ColorGridSeries;
struct ChartLayout;
struct Rect;
}  // namespace chart

namespace wb {

// A rectangle with all four bounds inclusive.
struct ClipRect {
  std::int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;

  std::int32_t Width() const { return Right - Left + 1; }
  std::int32_t Height() const { return Bottom - Top + 1; }
  bool Empty() const { return Right < Left || Bottom < Top; }
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// A chart rectangle (exclusive right and bottom) as a clip rectangle.
ClipRect ClipRectOf(const chart::Rect& rect);
// The common part of two rectangles (empty when they do not meet).
ClipRect Intersect(const ClipRect& a, const ClipRect& b);

struct FramePart {
  std::int32_t Picture = 0;  // which picture of the clip
  ClipRect Source;           // in the picture's coordinates
  std::int32_t DestLeft = 0, DestTop = 0;
  friend bool operator==(const FramePart&, const FramePart&) = default;
};

struct FrameLayout {
  std::int32_t Width = 0, Height = 0;
  std::vector<FramePart> Parts;
  bgr::Color Background;
};

// The smallest multiple of 4 greater than n (for n = r − l of a rectangle: the smallest
// multiple of 4 not less than its width).
std::int32_t FrameSide(std::int64_t n);
// (frame − part) div 2, rounded towards zero.
std::int32_t Centred(std::int32_t frame, std::int32_t part);

// The frame area of the Setup page: 0 whole chart, 1 plot and title, 2 plot only.
enum class FrameArea : std::int32_t { Full = 0, Medium = 1, Small = 2 };

// The tool path: the whole width of the chart, the rows from one above the pixel of the
// contour's largest Y (at least 0) to one below that of its smallest Y (at least the top),
// centred both ways. The frame area does not apply.
FrameLayout ToolPathFrameLayout(const ClipRect& chart, std::int32_t maxYPixel,
                                std::int32_t minYPixel);

// The spectrum chart: areas 1 and 2 cut the legend off at the right, area 2 also the title
// above; centred both ways. `legendMargin` is the legend's horizontal margin.
FrameLayout FrequencyFrameLayout(const ClipRect& chart, const ClipRect& title,
                                 const ClipRect& legend, std::int32_t legendMargin, FrameArea area);

// The network chart: area 0 the chart; areas 1 and 2 the cells of the grid, area 1 with the
// title band above them.
FrameLayout NetworkFrameLayout(const ClipRect& chart, const ClipRect& cells, const ClipRect& title,
                               FrameArea area);

// The emulation: the picture's box at the top, the force chart (area 0), or the force chart
// without its legend below the plot (area 1), at the bottom; area 2 has no chart part.
// Picture 0 is the emulation picture, picture 1 the force chart. Background black.
FrameLayout EmulationFrameLayout(const ClipRect& pictureBox, const ClipRect& forceChart,
                                 const ClipRect& forceLegend, FrameArea area);

// The same, read from a chart model and its layout (in the chart's own coordinates). The
// sources are cut to the chart's rectangle, so that a zoomed chart cannot ask for a frame
// larger than its picture. The background is the chart's colour.
FrameLayout ToolPathFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                  double minY, double maxY);
FrameLayout FrequencyFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                   FrameArea area);
FrameLayout NetworkFrameLayoutOf(const chart::Chart& chart, const chart::ChartLayout& layout,
                                 const chart::ColorGridSeries& grid, FrameArea area);
FrameLayout EmulationFrameLayoutOf(const ClipRect& pictureBox, const chart::Chart* forceChart,
                                   const chart::ChartLayout* forceLayout, FrameArea area);

}  // namespace wb
