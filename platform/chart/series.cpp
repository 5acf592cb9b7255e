/*
 * Implements the base series' setters, each storing its value and calling Changed, which counts a
 * revision and tells the chart at once or at the end of the outermost update bracket. Every series
 * also gets a serial from a counter shared by the process.
 */
#include "platform/chart/series.h"

#include <atomic>
#include <utility>

#include "platform/chart/chart.h"

namespace chart {

namespace {
std::atomic<std::uint64_t> gSeriesMade{0};
}  // namespace

// Pre-incrementing an atomic counter gives serials from 1 that stay distinct across threads.
Series::Series(SeriesKind kind, Color color) : kind_(kind), color_(color), serial_(++gSeriesMade) {
  pen_.color = color;
}

Series::~Series() {
  // Leaves the showing chart's list so it keeps no pointer to a destroyed series.
  if (chart_) chart_->Detach(*this);
}

void Series::SetName(std::string name) {
  name_ = std::move(name);
  Changed();
}

void Series::SetTitle(std::string title) {
  title_ = std::move(title);
  Changed();
}

void Series::SetColor(Color color) {
  color_ = color;
  Changed();
}

void Series::SetLineWidth(int width) {
  pen_.width = width < 0 ? 0 : width;
  Changed();
}

void Series::SetLineStyle(PenStyle style) {
  pen_.style = style;
  Changed();
}

void Series::SetRoundLineEnds(bool round) {
  pen_.roundEnds = round;
  Changed();
}

// Unlike the other setters, an unchanged value leaves the revision alone.
void Series::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  Changed();
}

void Series::SetShowInLegend(bool show) {
  showInLegend_ = show;
  Changed();
}

void Series::SetHorizAxis(Axis* axis) {
  horizAxis_ = axis;
  Changed();
}

void Series::SetVertAxis(Axis* axis) {
  vertAxis_ = axis;
  Changed();
}

void Series::EndUpdate() {
  // An unmatched EndUpdate keeps the depth at zero.
  if (updateDepth_ > 0) --updateDepth_;
  if (updateDepth_ == 0 && pendingChange_) {
    pendingChange_ = false;
    if (chart_) chart_->Changed();
  }
}

// Has no null check; Changed calls it only once chart_ is set.
void Series::NotifyChart() { chart_->Changed(); }

}  // namespace chart
