#pragma once
// The chart model: background, title, legend, axes, 3-D view, series and events. No
// painting here: platform/chart/qt paints a chart, layout.h measures one.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/chart/axis.h"
#include "platform/chart/series.h"
#include "platform/chart/style.h"

namespace chart {

struct ChartTitle {
  std::vector<std::string> lines;
  Font font{"DejaVu Sans", 10, true, false, colors::kBlue};
  bool visible = true;
};

enum class LegendAlignment { Left, Right, Top, Bottom };

struct Legend {
  bool visible = true;
  LegendAlignment alignment = LegendAlignment::Right;
  bool checkBoxes = false;       // a check box per series; a click toggles the series
  bool colorSymbols = true;      // the colour symbol before each text
  bool fontSeriesColor = false;  // texts in their series' colours
  bool shadow = true;
  Font font;
  Brush background{colors::kWhite, false};
  Pen frame;
  std::vector<std::string> titleLines;  // shown above the items
  int horizMargin = 6;                  // pixels between the legend and the chart's edge
};

// The 3-D view. Angles in degrees; the default view looks at the front face of the box.
struct View3D {
  bool enabled = false;
  int depthPercent = 15;   // depth of the box, in percent of the plot width
  double elevation = 345;  // turn about the horizontal screen axis (360 = face on)
  double rotation = 345;   // turn about the vertical screen axis
  double tilt = 0;         // turn about the viewing axis
  int perspective = 15;    // percent; 0 = parallel projection
  int zoom = 100;          // percent
  int horizOffset = 0;     // pixels
  int vertOffset = 0;
  int orthoAngle = 45;  // kept for settings; the projection always uses the angles above

  friend bool operator==(const View3D&, const View3D&) = default;
};

// Margins around the plot, in percent of the chart's width (left, right) or height.
struct Margins {
  int left = 3, top = 4, right = 3, bottom = 4;
};

enum class LegendStyle { Series, Palette };

class Chart {
 public:
  explicit Chart(std::string name = {});
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  const std::string& Name() const { return name_; }
  std::int64_t Tag() const { return tag_; }
  void SetTag(std::int64_t tag);

  // Size in pixels of the control that shows the chart (set by the view; also the size
  // of copies and exports).
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);

  // Look. Every non-const accessor counts as a change (the view repaints).
  Color Background() const { return background_; }
  void SetBackground(Color color);
  const ChartTitle& Title() const { return title_; }
  ChartTitle& Title();
  const Legend& GetLegend() const { return legend_; }
  Legend& GetLegend();
  const View3D& View() const { return view_; }
  View3D& View();
  const Margins& GetMargins() const { return margins_; }
  Margins& GetMargins();
  bool FrameVisible() const { return frameVisible_; }
  void SetFrameVisible(bool visible);
  bool WallsVisible() const { return wallsVisible_; }
  void SetWallsVisible(bool visible);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);
  bool AllowZoom() const { return allowZoom_; }
  void SetAllowZoom(bool allow);
  bool AllowPanHorizontal() const { return panHorizontal_; }
  bool AllowPanVertical() const { return panVertical_; }
  void SetAllowPanning(bool horizontal, bool vertical);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Axes.
  const Axis& LeftAxis() const { return *left_; }
  Axis& LeftAxis() { return *left_; }
  const Axis& RightAxis() const { return *right_; }
  Axis& RightAxis() { return *right_; }
  const Axis& TopAxis() const { return *top_; }
  Axis& TopAxis() { return *top_; }
  const Axis& BottomAxis() const { return *bottom_; }
  Axis& BottomAxis() { return *bottom_; }
  const Axis& DepthAxis() const { return *depth_; }
  Axis& DepthAxis() { return *depth_; }
  const Axis& DepthTopAxis() const { return *depthTop_; }
  Axis& DepthTopAxis() { return *depthTop_; }
  // A new custom axis (visible, automatic, at the plot's edge), or one with a copy of
  // another axis' settings.
  Axis& AddCustomAxis(bool horizontal);
  Axis& AddCustomAxisCopy(const Axis& from);
  // Removes every custom axis; series drawn on one go back to the default axes.
  void RemoveCustomAxes();
  std::size_t CustomAxisCount() const { return custom_.size(); }
  Axis& CustomAxis(std::size_t i) { return *custom_[i]; }
  const Axis& CustomAxis(std::size_t i) const { return *custom_[i]; }
  // Grid lines: by default only the first drawn axis of each direction that shows its grid
  // draws them (the left or bottom axis before custom ones), so that the grids of two
  // scales do not interleave; true lets every such axis draw its own.
  bool GridOfEveryAxis() const { return gridOfEveryAxis_; }
  void SetGridOfEveryAxis(bool every);
  // All axes: left, right, top, bottom, depth, depth-top, then the custom ones.
  std::vector<const Axis*> Axes() const;
  // The axis that maps depth values: the depth axis, or the depth-top axis from when it
  // is shown while the depth axis is hidden until the depth axis is shown again (hiding
  // both keeps the choice, so that hiding the axes never turns the picture round).
  const Axis& DepthMappingAxis() const { return depthOnTop_ ? *depthTop_ : *depth_; }

  // Series, in drawing and legend order.
  std::span<Series* const> SeriesList() const { return series_; }
  std::size_t SeriesCount() const { return series_.size(); }
  Series& SeriesAt(std::size_t i) const { return *series_[i]; }
  // A new series owned and shown by this chart.
  template <class T, class... Args>
  T& AddNewSeries(std::string name, Args&&... args) {
    auto series = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *series;
    ref.SetName(std::move(name));
    Adopt(std::move(series));
    return ref;
  }
  // Shows a series (one the chart owns and had removed, or one owned elsewhere). A
  // series shown by another chart moves here.
  void AddSeries(Series& series);
  // Stops showing a series; a series owned by the chart stays alive.
  void RemoveSeries(Series& series);
  void RemoveAllSeries();
  // Stops showing the series and destroys those the chart owns, all at once, in time linear
  // in the chart's series.
  void FreeSeries(std::span<Series* const> series);
  bool Owns(const Series& series) const;
  bool Shows(const Series& series) const;
  // Whether the legend lists the series (shown legend or not): series shown in the legend
  // that are active, or any such series when the legend has check boxes.
  bool ListsInLegend(const Series& series) const;
  // What the user reads for the series at `index` of SeriesList, in the legend, the data
  // export and the chart editor: its title, or what the legend-text event makes of its
  // component name. The component name itself is never shown: left as it came, it reads
  // as an empty text.
  std::string SeriesText(std::size_t index) const;

  // Events. The axis label event gets the text the chart formatted; for a point label
  // `series` and `valueIndex` name the point, for a value label they are null and -1.
  // The next-label event asks for the label after `labelValue`; it leaves `stop` true to
  // decline (the first call declining gives the automatic labels).
  std::function<void(const Axis& sender, const Series* series, int valueIndex, std::string& text)>
      OnGetAxisLabel;
  std::function<void(const Axis& sender, int labelIndex, double& labelValue, bool& stop)>
      OnGetNextAxisLabel;
  // Legend texts: for series items `index` is the series' index in SeriesList and `text`
  // arrives as the series' legend text; for palette items it is the palette entry.
  std::function<void(LegendStyle style, int index, std::string& text)> OnGetLegendText;

  // Change notification for views: called when the model changes (at most once until
  // TakeChanges). Revision counts every change.
  std::uint64_t Revision() const { return revision_; }
  void SetChangeListener(std::function<void()> listener);
  void TakeChanges() { notified_ = false; }
  void Changed();

 private:
  friend class Series;
  friend class Axis;
  void Adopt(std::unique_ptr<Series> series);
  void Detach(Series& series);  // from the shown list
  void ForgetAxis(const Axis& axis);
  void AxisShown(const Axis& axis);
  // A series this chart does not own may outlive the chart's custom axes: it forgets them
  // when it leaves the chart.
  void ForgetCustomAxes(Series& series) const;

  std::string name_;
  std::int64_t tag_ = 0;
  int width_ = 400, height_ = 250;
  Color background_ = colors::kWhite;
  ChartTitle title_;
  Legend legend_;
  View3D view_;
  Margins margins_;
  bool frameVisible_ = true;
  bool wallsVisible_ = true;
  int bevelWidth_ = 0;
  bool allowZoom_ = true;
  bool panHorizontal_ = true, panVertical_ = true;
  bool visible_ = true;

  std::unique_ptr<Axis> left_, right_, top_, bottom_, depth_, depthTop_;
  std::vector<std::unique_ptr<Axis>> custom_;
  bool depthOnTop_ = false;  // see DepthMappingAxis
  bool gridOfEveryAxis_ = false;

  std::vector<Series*> series_;                 // shown
  std::vector<std::unique_ptr<Series>> owned_;  // owned

  std::function<void()> listener_;
  std::uint64_t revision_ = 0;
  bool notified_ = false;
};

}  // namespace chart
