#pragma once
// What the mouse does to a chart: a click on a legend item with a check box toggles its
// series whatever the mode; otherwise a drag works as the toolbar's mode says (normal:
// left drag right-down zooms to the rectangle, left drag up-left undoes zooming, right
// drag pans; rotate, move, zoom and depth change the 3-D view). Pure model code: the view
// passes the layout it painted with.

#include <optional>
#include <vector>

#include "platform/chart/commander.h"
#include "platform/chart/layout.h"

namespace chart {

enum class MouseButton { Left, Right, Middle };

class ChartInteraction {
 public:
  explicit ChartInteraction(Chart& chart) : chart_(chart) {}

  // The toolbar whose mode applies while it is bound to this chart (or none).
  void SetCommander(Commander* commander) { commander_ = commander; }
  ToolMode EffectiveMode() const;

  void Press(const ChartLayout& layout, double x, double y, MouseButton button);
  void Move(const ChartLayout& layout, double x, double y);
  void Release(const ChartLayout& layout, double x, double y);

  // The zoom rectangle while one is dragged (to draw it).
  std::optional<Rect> ZoomRect() const;
  bool Dragging() const { return dragging_; }

  // Undoes zooming and panning: the axes get back the ranges they had before.
  void UndoZoom();

 private:
  struct AxisState {
    Axis* axis;
    bool automatic;
    double min, max;
  };
  void SaveRangesOnce();
  void Label(std::string text);

  Chart& chart_;
  Commander* commander_ = nullptr;
  bool dragging_ = false;
  ToolMode dragMode_ = ToolMode::Normal;
  MouseButton button_ = MouseButton::Left;
  double x0_ = 0, y0_ = 0, x_ = 0, y_ = 0;
  View3D view0_;
  std::vector<AxisState> pan0_;   // ranges when the pan started
  std::vector<AxisState> saved_;  // ranges before the first zoom or pan
};

}  // namespace chart
