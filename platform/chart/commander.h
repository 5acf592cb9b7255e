#pragma once
// The chart toolbar as a model: the chart it serves (at most one), the mouse mode its
// buttons select, its text label and tag. The Qt toolbar mirrors it; chart views read the
// mode when they serve the bound chart.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/chart/chart.h"

namespace chart {

enum class ToolMode { Normal, Rotate, Move, Zoom, Depth };

class Commander {
 public:
  Chart* Panel() const { return panel_; }
  // Binds the toolbar to a chart, or to none (null).
  void SetPanel(Chart* chart);

  ToolMode Mode() const { return mode_; }
  void SetMode(ToolMode mode);

  const std::string& LabelText() const { return label_; }
  void SetLabelText(std::string text);

  std::int64_t Tag() const { return tag_; }
  void SetTag(std::int64_t tag) { tag_ = tag; }

  // The 3-D button: switches the bound chart's 3-D view on or off.
  void Toggle3D();

  // Called after any change (for the toolbar's view).
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  void Notify() {
    if (listener_) listener_();
  }

  Chart* panel_ = nullptr;
  ToolMode mode_ = ToolMode::Normal;
  std::string label_;
  std::int64_t tag_ = 0;
  std::function<void()> listener_;
};

}  // namespace chart
