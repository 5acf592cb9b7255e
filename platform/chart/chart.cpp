/*
 * A chart owns its six fixed axes and any custom axes, and shows a list of series that it may or
 * may not own. A series points back through chart_ (the chart that shows it) and owner_ (the chart
 * that owns it), and each attach or detach updates both sides and the series' custom-axis
 * pointers. Changed raises a revision on every change, but calls the listener only once per
 * SetChangeListener.
 */
#include "platform/chart/chart.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace chart {

Chart::Chart(std::string name)
    : name_(std::move(name)),
      left_(new Axis(this, AxisKind::Left, false)),
      right_(new Axis(this, AxisKind::Right, false)),
      top_(new Axis(this, AxisKind::Top, true)),
      bottom_(new Axis(this, AxisKind::Bottom, true)),
      depth_(new Axis(this, AxisKind::Depth, false)),
      depthTop_(new Axis(this, AxisKind::DepthTop, false)) {
  // Right, top and depth axes appear only when asked for.
  right_->visible_ = false;
  top_->visible_ = false;
  depth_->visible_ = false;
  depthTop_->visible_ = false;
}

Chart::~Chart() {
  listener_ = nullptr;
  for (Series* s : series_) {
    // Each shown series loses its custom-axis pointers and its chart before the custom axes are
    // destroyed along with the chart.
    ForgetCustomAxes(*s);
    s->chart_ = nullptr;
  }
  series_.clear();
  for (auto& s : owned_) s->owner_ = nullptr;
  owned_.clear();
}

void Chart::SetTag(std::int64_t tag) { tag_ = tag; }

void Chart::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Negative sizes clamp to 0, and an unchanged size raises no revision.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Changed();
}

void Chart::SetBackground(Color color) {
  background_ = color;
  Changed();
}

ChartTitle& Chart::Title() {
  Changed();
  return title_;
}

Legend& Chart::GetLegend() {
  Changed();
  return legend_;
}

View3D& Chart::View() {
  Changed();
  return view_;
}

Margins& Chart::GetMargins() {
  Changed();
  return margins_;
}

void Chart::SetFrameVisible(bool visible) {
  frameVisible_ = visible;
  Changed();
}

void Chart::SetWallsVisible(bool visible) {
  wallsVisible_ = visible;
  Changed();
}

void Chart::SetBevelWidth(int width) {
  bevelWidth_ = std::max(width, 0);
  Changed();
}

void Chart::SetGridOfEveryAxis(bool every) {
  gridOfEveryAxis_ = every;
  Changed();
}

void Chart::SetAllowZoom(bool allow) { allowZoom_ = allow; }

void Chart::SetAllowPanning(bool horizontal, bool vertical) {
  panHorizontal_ = horizontal;
  panVertical_ = vertical;
}

void Chart::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

Axis& Chart::AddCustomAxis(bool horizontal) {
  custom_.emplace_back(new Axis(this, AxisKind::Custom, horizontal));
  Changed();
  return *custom_.back();
}

Axis& Chart::AddCustomAxisCopy(const Axis& from) {
  Axis& axis = AddCustomAxis(from.Horizontal());
  axis.Assign(from);
  return axis;
}

void Chart::ForgetAxis(const Axis& axis) {
  auto forget = [&axis](Series& s) {
    // Owned series are cleared too, because Detach keeps an owned series' custom axes, so a
    // detached owned series may still point at one.
    if (s.horizAxis_ == &axis) s.horizAxis_ = nullptr;
    if (s.vertAxis_ == &axis) s.vertAxis_ = nullptr;
  };
  for (Series* s : series_) forget(*s);
  for (auto& s : owned_) forget(*s);
}

void Chart::RemoveCustomAxes() {
  for (auto& axis : custom_) ForgetAxis(*axis);
  custom_.clear();
  Changed();
}

std::vector<const Axis*> Chart::Axes() const {
  std::vector<const Axis*> axes{left_.get(),   right_.get(), top_.get(),
                                bottom_.get(), depth_.get(), depthTop_.get()};
  for (const auto& axis : custom_) axes.push_back(axis.get());
  return axes;
}

void Chart::AxisShown(const Axis& axis) {
  // Showing the plain depth axis puts depth at the bottom. The top depth axis takes over only
  // while the plain one is hidden.
  if (&axis == depth_.get()) {
    depthOnTop_ = false;
  } else if (&axis == depthTop_.get() && !depth_->Visible()) {
    depthOnTop_ = true;
  }
}

// owner_ is set before AddSeries, so a later Detach leaves the custom-axis pointers of an owned
// series in place.
void Chart::Adopt(std::unique_ptr<Series> series) {
  Series& s = *series;
  owned_.push_back(std::move(series));
  s.owner_ = this;
  AddSeries(s);
}

void Chart::AddSeries(Series& series) {
  // A series already shown here is ignored. One shown by another chart leaves that chart first, so
  // a series is on at most one chart.
  if (series.chart_ == this) return;
  if (series.chart_) series.chart_->Detach(series);
  series.chart_ = this;
  series_.push_back(&series);
  Changed();
}

void Chart::Detach(Series& series) {
  auto it = std::find(series_.begin(), series_.end(), &series);
  if (it != series_.end()) series_.erase(it);
  series.chart_ = nullptr;
  // An owned series keeps its custom-axis pointers, which stay valid while this chart lives. A
  // series the chart does not own loses them.
  if (series.owner_ != this) ForgetCustomAxes(series);
  Changed();
}

void Chart::ForgetCustomAxes(Series& series) const {
  for (const auto& axis : custom_) {
    if (series.horizAxis_ == axis.get()) series.horizAxis_ = nullptr;
    if (series.vertAxis_ == axis.get()) series.vertAxis_ = nullptr;
  }
}

void Chart::RemoveSeries(Series& series) {
  if (series.chart_ == this) Detach(series);
}

void Chart::RemoveAllSeries() {
  for (Series* s : series_) {
    if (s->owner_ != this) ForgetCustomAxes(*s);
    s->chart_ = nullptr;
  }
  series_.clear();
  Changed();
}

void Chart::FreeSeries(std::span<Series* const> series) {
  std::unordered_set<const Series*> gone;
  for (Series* s : series) {
    // Custom axes are dropped only for shown series this chart does not own. Owned series are
    // destroyed by the owned_ erase below, whether shown or not.
    if (s->chart_ == this && s->owner_ != this) ForgetCustomAxes(*s);
    gone.insert(s);
  }
  std::erase_if(series_, [&gone](Series* s) {
    if (!gone.contains(s)) return false;
    s->chart_ = nullptr;
    return true;
  });
  std::erase_if(owned_, [&gone](const auto& p) { return gone.contains(p.get()); });
  Changed();
}

bool Chart::Owns(const Series& series) const { return series.owner_ == this; }

bool Chart::Shows(const Series& series) const { return series.chart_ == this; }

bool Chart::ListsInLegend(const Series& series) const {
  // With legend check boxes, inactive series are listed too. Without them, only active series are
  // listed.
  return Shows(series) && series.ShowInLegend() && (legend_.checkBoxes || series.Active());
}

std::string Chart::SeriesText(std::size_t index) const {
  const Series& s = *series_.at(index);
  std::string text = s.LegendText();
  if (OnGetLegendText) OnGetLegendText(LegendStyle::Series, static_cast<int>(index), text);
  // A series with no title whose text is still just its name gets an empty text, so the legend
  // does not show the bare name.
  if (s.Title().empty() && !s.Name().empty() && text == s.Name()) text.clear();
  return text;
}

void Chart::SetChangeListener(std::function<void()> listener) {
  listener_ = std::move(listener);
  // Setting a listener rearms it: Changed calls it on the next change and not again until
  // SetChangeListener is called once more.
  notified_ = false;
}

void Chart::Changed() {
  // The revision rises on every change, even after the listener has fired.
  ++revision_;
  if (!notified_ && listener_) {
    notified_ = true;
    listener_();
  }
}

}  // namespace chart
