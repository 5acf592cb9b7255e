#pragma once
// Where everything of a chart goes at a given size: plot, title and legend rectangles,
// the value-to-pixel scale of every axis (hidden ones too), axis labels and the 3-D
// projection. Computing a layout paints nothing; it stores the ranges of automatic axes
// in them (Axis::Minimum/Maximum) and runs the label and legend-text events.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chart/chart.h"

namespace chart {

class BarSeries;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  int Left() const { return x; }
  int Top() const { return y; }
  int Right() const { return x + w; }   // exclusive
  int Bottom() const { return y + h; }  // exclusive
  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(double px, double py) const {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct PointF {
  double x = 0, y = 0;
};

// Text sizes in pixels. The Qt renderer measures with its fonts; layouts made without a
// display use the estimate.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual int TextWidth(const Font& font, std::string_view text) const = 0;
  virtual int LineHeight(const Font& font) const = 0;
};

class EstimatingTextMeasurer : public TextMeasurer {
 public:
  int TextWidth(const Font& font, std::string_view text) const override;
  int LineHeight(const Font& font) const override;
};

// Pixel size of a font of the model (points at 96 dots per inch).
int FontPixelSize(const Font& font);

// Value to pixel along one axis: min maps to StartPixel, max to EndPixel (their order
// already accounts for an inverted axis). Depth axes count pixels into the box.
struct AxisScale {
  double min = 0, max = 1;
  double startPixel = 0, endPixel = 1;

  double ToPixel(double value) const {
    if (max == min) return (startPixel + endPixel) / 2;
    return startPixel + (value - min) * (endPixel - startPixel) / (max - min);
  }
  double ToValue(double pixel) const {
    if (endPixel == startPixel) return min;
    return min + (pixel - startPixel) * (max - min) / (endPixel - startPixel);
  }
};

struct AxisLabel {
  double value = 0;
  double pixel = 0;  // along the axis
  std::string text;
  int row = 0;  // the line of a horizontal axis' labels it stands on, counted outward
};

// The side of the plot an axis' labels and title face. A custom axis at the plot's edge
// (position 0 or 100 %) belongs to that edge and takes room outside the plot there; one
// inside the plot labels like the left or the bottom axis.
enum class AxisSide { Left, Right, Top, Bottom };
AxisSide SideOf(const Axis& axis);
bool AtPlotEdge(const Axis& axis);

struct AxisLayout {
  const Axis* axis = nullptr;
  AxisScale scale;
  // Where the axis line lies across it: the x of a vertical axis, the y of a horizontal
  // one (2-D and the front face in 3-D).
  double position = 0;
  AxisSide side = AxisSide::Bottom;
  bool drawn = false;      // visible and has a place in this view (depth axes: 3-D only)
  bool drawsGrid = false;  // drawn with a visible grid pen, and the grid's owner
  std::vector<AxisLabel> labels;
  int labelRows = 1;    // lines of a horizontal axis' labels (more when one line is crowded)
  int labelExtent = 0;  // pixels the labels take across the axis

  // Pixels from the axis line to its labels, and to its title.
  int LabelGap() const;
  int TitleGap() const { return LabelGap() + labelExtent + 2; }
};

// A point of the 3-D box: plot pixels across, depth pixels into the box.
struct BoxPoint {
  double x = 0, y = 0, z = 0;
};

struct LegendItem {
  int index = -1;  // series index in the chart, or palette entry
  std::string text;
  Color symbolColor;
  Color textColor;
  bool lineSymbol = false;  // a short line rather than a box
  bool checked = true;
  Rect rect;      // the whole item: a click here toggles the series
  Rect checkBox;  // empty without check boxes
  Rect symbol;    // empty without colour symbols
};

// The 3-D view: turns box coordinates (plot pixels and depth pixels) into screen pixels,
// turning the box about its centre. The view's zoom is not applied here: the layout sizes
// the box so that the whole box shows at 100 % and scales it by the zoom.
class Projection {
 public:
  Projection() = default;
  Projection(const Rect& plot, int depthPixels, const View3D& view);
  bool Enabled() const { return enabled_; }
  PointF Project(double sx, double sy, double sz) const;

 private:
  bool enabled_ = false;
  double cx_ = 0, cy_ = 0, cz_ = 0;
  double m_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double focal_ = 0;
  double front_ = 0;  // depth of the front face, relative to the centre
  double offX_ = 0, offY_ = 0;
};

struct ChartLayout {
  Rect chart;
  Rect plot;
  Rect title;  // empty when the title is hidden or has no text
  // The title's lines as shown: a line wider than the chart is broken between words.
  std::vector<std::string> titleLines;
  Rect legend;  // empty when the legend is hidden or has no items
  int legendHorizMargin = 0;
  LegendStyle legendStyle = LegendStyle::Series;
  std::vector<LegendItem> legendItems;
  std::vector<AxisLayout> axes;  // in Chart::Axes() order
  int depthPixels = 0;           // depth of the 3-D box
  Projection projection;

  const AxisLayout* Find(const Axis& axis) const;
  // The box point of a pixel along a drawn axis: on the front face, or along the box's
  // right edge for the depth axes.
  BoxPoint AlongAxis(const AxisLayout& axis, double pixel) const;
  // Pixel of a value along an axis (x for horizontal axes, y for vertical ones).
  double ValueToPixel(const Axis& axis, double value) const;
  // Screen point of (x, y, z) drawn on the given horizontal, vertical and depth axes.
  PointF Map(const AxisScale& h, const AxisScale& v, const AxisScale& d, double x, double y,
             double z) const {
    return projection.Project(h.ToPixel(x), v.ToPixel(y), d.ToPixel(z));
  }
};

// Where a label of a laid-out axis is drawn on the screen: the box of its text.
struct AxisLabelBox {
  double x = 0, y = 0, w = 0, h = 0;
};
std::vector<AxisLabelBox> AxisLabelBoxes(const ChartLayout& layout, const AxisLayout& axis,
                                         const TextMeasurer& measurer);

// The measurer layouts use when none is given: the estimate until a renderer installs its
// own (the Qt renderer does when a chart view is made), so that code without a display
// lays out charts as they are painted.
const TextMeasurer& DefaultTextMeasurer();
void SetDefaultTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

// Lays out the chart at its own size (Chart::Width/Height) or at the size given.
ChartLayout ComputeLayout(const Chart& chart);
ChartLayout ComputeLayout(const Chart& chart, const TextMeasurer& measurer);
ChartLayout ComputeLayout(const Chart& chart, int width, int height, const TextMeasurer& measurer);

// Where bar i of a series stands across its horizontal axis, in pixels. The slot of a bar
// (the pixels between X = i and X = i + 1) is shared by the chart's active bar series that
// stand side by side; the bar takes its width percent of its share, moved by its offset
// percent of its own width.
struct BarPlace {
  double left = 0;
  double width = 0;
};
BarPlace PlaceBar(const ChartLayout& layout, const Chart& chart, const BarSeries& series,
                  std::size_t i);

// The axes a series is drawn on.
const Axis& HorizontalAxisOf(const Chart& chart, const Series& series);
const Axis& VerticalAxisOf(const Chart& chart, const Series& series);

}  // namespace chart
