/*
 * Setters store their value and then notify the listener; Toggle3D flips the bound chart's 3-D
 * view and does nothing while none is bound.
 */
#include "platform/chart/commander.h"

namespace chart {

void Commander::SetPanel(Chart* chart) {
  panel_ = chart;
  Notify();
}

void Commander::SetMode(ToolMode mode) {
  mode_ = mode;
  Notify();
}

void Commander::SetLabelText(std::string text) {
  label_ = std::move(text);
  Notify();
}

void Commander::Toggle3D() {
  if (!panel_) return;
  View3D& view = panel_->View();
  view.enabled = !view.enabled;
  Notify();
}

}  // namespace chart
