#pragma once
// The base of every series. A series holds its own data; the chart it is shown in only
// lists it. Series made by a chart (Chart::AddNewSeries) are owned by that chart; others
// are owned by their maker and leave the chart's list when destroyed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/chart/style.h"

namespace chart {

class Axis;
class Chart;

enum class SeriesKind { Vector3D, Line, FastLine, Point, Arrow, Shape, Bar, ColorGrid };

// Smallest and largest value of some data; empty until a finite value is included.
struct Range {
  double min = 0, max = 0;
  bool valid = false;

  void Include(double v) {
    if (!(v - v == 0)) return;  // NaN or infinite
    if (!valid) {
      min = max = v;
      valid = true;
    } else if (v < min) {
      min = v;
    } else if (v > max) {
      max = v;
    }
  }
  void Include(const Range& r) {
    if (r.valid) {
      Include(r.min);
      Include(r.max);
    }
  }
};

// Extents of a series' data as drawn: on its horizontal axis, its vertical axis and the
// depth axis.
struct SeriesExtent {
  Range horizontal, vertical, depth;
};

class Series {
 public:
  virtual ~Series();
  Series(const Series&) = delete;
  Series& operator=(const Series&) = delete;

  SeriesKind Kind() const { return kind_; }

  // The component name; the legend shows the title, or the name when the title is empty.
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  const std::string& LegendText() const { return title_.empty() ? name_ : title_; }

  // The series' own colour: lines are drawn in it, fills are filled with it.
  Color SeriesColor() const { return color_; }
  void SetColor(Color color);
  // Whether the series paints areas (bars, points, shapes with a brush, grids); a series
  // without a fill is drawn by its outline only.
  virtual bool HasFill() const { return false; }
  // The colour of the outline: for a series without a fill that is the series colour.
  virtual Color OutlineColor() const { return color_; }
  virtual void SetOutlineColor(Color color) { SetColor(color); }

  // Width, style and ends of lines and outlines (the colour of lines is the series
  // colour, see OutlineColor).
  const Pen& LinePen() const { return pen_; }
  void SetLineWidth(int width);
  void SetLineStyle(PenStyle style);
  void SetRoundLineEnds(bool round);

  // Inactive series are not drawn (a legend with check boxes still lists them).
  bool Active() const { return active_; }
  void SetActive(bool active);
  bool ShowInLegend() const { return showInLegend_; }
  void SetShowInLegend(bool show);

  std::int64_t Tag() const { return tag_; }
  void SetTag(std::int64_t tag) { tag_ = tag; }

  // The chart that shows the series, if any.
  Chart* ParentChart() const { return chart_; }

  // Axes the series is drawn on; null means the chart's bottom (horizontal) and left
  // (vertical) axes.
  Axis* HorizAxis() const { return horizAxis_; }
  Axis* VertAxis() const { return vertAxis_; }
  void SetHorizAxis(Axis* axis);
  void SetVertAxis(Axis* axis);

  // A number of its own for every series made, and a count of its changes of data or
  // look: together they tell one state of one series from any other (drawings kept for
  // reuse are keyed by them).
  std::uint64_t Serial() const { return serial_; }
  std::uint64_t Revision() const { return revision_; }

  // Changes inside a bracket reach the chart once, at the outermost EndUpdate.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  virtual void Clear() = 0;
  virtual std::size_t Count() const = 0;
  virtual SeriesExtent Extent() const = 0;
  // Whether the series places its data along the depth axis (3-D data).
  virtual bool UsesDepth() const { return false; }

 protected:
  explicit Series(SeriesKind kind, Color color);
  // Data or look changed: asks the chart to repaint (once per update bracket).
  void Changed() {
    ++revision_;
    if (updateDepth_ > 0) {
      pendingChange_ = true;
    } else if (chart_) {
      NotifyChart();
    }
  }

 private:
  friend class Chart;
  void NotifyChart();

  SeriesKind kind_;
  std::string name_;
  std::string title_;
  Color color_;
  Pen pen_;
  bool active_ = true;
  bool showInLegend_ = true;
  std::int64_t tag_ = 0;
  Chart* chart_ = nullptr;  // shows the series
  Chart* owner_ = nullptr;  // owns it (may differ from chart_ only while not shown)
  Axis* horizAxis_ = nullptr;
  Axis* vertAxis_ = nullptr;
  int updateDepth_ = 0;
  bool pendingChange_ = false;
  std::uint64_t serial_;
  std::uint64_t revision_ = 0;
};

}  // namespace chart
