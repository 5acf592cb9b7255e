/*
 * Press records the start of a drag: the mode fixed for it, the 3-D view and, for a right-button
 * pan, each plane axis's range. Move computes each new state from that start rather than from the
 * previous move, so only the total offset counts. Release runs a last Move and, for a left drag in
 * normal mode, zooms or undoes zooming. Ranges are saved once before the first zoom or pan;
 * UndoZoom restores and clears them.
 */
#include "platform/chart/interaction.h"

#include <algorithm>
#include <cmath>

#include "platform/text/format.h"

namespace chart {
namespace {

// Texts the toolbar label shows while the view changes.
constexpr std::string_view kRotationText = "Поворот: %d°, наклон: %d°";
constexpr std::string_view kOffsetText = "Смещение: %d, %d";
constexpr std::string_view kZoomText = "Масштаб: %d%%";
constexpr std::string_view kDepthText = "Глубина: %d%%";

// A 100-pixel drag to the right turns the view by 50°.
constexpr double kDegreesPerPixel = 0.5;
constexpr int kMinDrag = 3;

// fmod keeps the sign of its argument, so negatives are shifted up: -30 gives 330.
double Wrap360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  return d;
}

// Standard axes first, then custom ones; zoom, pan and undo work only on the axes listed here.
std::vector<Axis*> PlaneAxes(Chart& chart) {
  std::vector<Axis*> axes{&chart.LeftAxis(), &chart.RightAxis(), &chart.TopAxis(),
                          &chart.BottomAxis()};
  for (std::size_t i = 0; i < chart.CustomAxisCount(); ++i) axes.push_back(&chart.CustomAxis(i));
  return axes;
}

}  // namespace

ToolMode ChartInteraction::EffectiveMode() const {
  if (commander_ && commander_->Panel() == &chart_) return commander_->Mode();
  return ToolMode::Normal;
}

void ChartInteraction::Label(std::string text) {
  if (commander_ && commander_->Panel() == &chart_) commander_->SetLabelText(std::move(text));
}

void ChartInteraction::Press(const ChartLayout& layout, double x, double y, MouseButton button) {
  // Cleared first so that a check-box click leaves no drag running.
  dragging_ = false;
  if (layout.legendStyle == LegendStyle::Series && chart_.GetLegend().checkBoxes) {
    for (const LegendItem& item : layout.legendItems) {
      if (item.rect.Contains(x, y)) {
        // A legend index outside the series list swallows the click without starting a drag.
        if (item.index < 0 || static_cast<std::size_t>(item.index) >= chart_.SeriesCount()) return;
        Series& s = chart_.SeriesAt(static_cast<std::size_t>(item.index));
        s.SetActive(!s.Active());
        return;
      }
    }
  }
  dragging_ = true;
  // Fixed at press, so changing the toolbar mode mid-drag does not change what this drag does.
  dragMode_ = EffectiveMode();
  button_ = button;
  x0_ = x_ = x;
  y0_ = y_ = y;
  view0_ = chart_.View();
  pan0_.clear();
  if (dragMode_ == ToolMode::Normal && button == MouseButton::Right) {
    for (Axis* axis : PlaneAxes(chart_)) {
      pan0_.push_back({axis, axis->Automatic(), axis->Minimum(), axis->Maximum()});
    }
  }
}

void ChartInteraction::Move(const ChartLayout& layout, double x, double y) {
  if (!dragging_) return;
  x_ = x;
  y_ = y;
  const double dx = x - x0_, dy = y - y0_;
  switch (dragMode_) {
    case ToolMode::Normal: {
      if (button_ != MouseButton::Right) return;
      const bool panH = chart_.AllowPanHorizontal(), panV = chart_.AllowPanVertical();
      if (!panH && !panV) return;
      // The first pan move saves the ranges for UndoZoom unless an earlier zoom or pan already
      // did.
      SaveRangesOnce();
      for (const AxisState& st : pan0_) {
        const AxisLayout* al = layout.Find(*st.axis);
        if (!al || (st.axis->Horizontal() ? !panH : !panV)) continue;
        const double d = st.axis->Horizontal() ? dx : dy;
        // On a scale whose values grow with pixels, dragging right gives a negative delta, so both
        // ends drop and the data follows the mouse.
        const double delta = al->scale.ToValue(0) - al->scale.ToValue(d);
        st.axis->SetMinMax(st.min + delta, st.max + delta);
      }
      return;
    }
    case ToolMode::Rotate: {
      View3D& view = chart_.View();
      // Rotating switches the 3-D view on even if it was off.
      view.enabled = true;
      view.rotation = Wrap360(view0_.rotation + dx * kDegreesPerPixel);
      // Dragging down lowers elevation: dy 20 takes off 10°.
      view.elevation = Wrap360(view0_.elevation - dy * kDegreesPerPixel);
      Label(text::Format(kRotationText, static_cast<int>(std::nearbyint(view.rotation)),
                         static_cast<int>(std::nearbyint(view.elevation))));
      return;
    }
    case ToolMode::Move: {
      View3D& view = chart_.View();
      view.horizOffset = view0_.horizOffset + static_cast<int>(std::nearbyint(dx));
      view.vertOffset = view0_.vertOffset + static_cast<int>(std::nearbyint(dy));
      Label(text::Format(kOffsetText, view.horizOffset, view.vertOffset));
      return;
    }
    case ToolMode::Zoom: {
      View3D& view = chart_.View();
      // Dragging up raises zoom by one per pixel: from 100, 50 pixels up gives 150.
      view.zoom = std::clamp(view0_.zoom - static_cast<int>(std::nearbyint(dy)), 1, 1000);
      Label(text::Format(kZoomText, view.zoom));
      return;
    }
    case ToolMode::Depth: {
      View3D& view = chart_.View();
      view.depthPercent =
          std::clamp(view0_.depthPercent - static_cast<int>(std::nearbyint(dy)), 0, 1000);
      Label(text::Format(kDepthText, view.depthPercent));
      return;
    }
  }
}

void ChartInteraction::Release(const ChartLayout& layout, double x, double y) {
  if (!dragging_) return;
  // This final Move applies the release point, so pans and view changes end where the button goes
  // up.
  Move(layout, x, y);
  dragging_ = false;
  if (dragMode_ != ToolMode::Normal || button_ != MouseButton::Left || !chart_.AllowZoom()) {
    return;
  }
  const double dx = x - x0_, dy = y - y0_;
  // Under 3 pixels on both axes the release counts as a click.
  if (std::fabs(dx) < kMinDrag && std::fabs(dy) < kMinDrag) return;
  // Any leftward or upward part undoes zooming: dx 50, dy -10 undoes.
  if (dx < 0 || dy < 0) {
    UndoZoom();
    return;
  }
  // A right-down drag still needs 3 pixels each way, so dx 50, dy 2 does nothing.
  if (dx < kMinDrag || dy < kMinDrag || layout.projection.Enabled()) return;
  SaveRangesOnce();
  for (Axis* axis : PlaneAxes(chart_)) {
    const AxisLayout* al = layout.Find(*axis);
    if (!al || !al->drawn) continue;
    const double a = axis->Horizontal() ? x0_ : y0_;
    const double b = axis->Horizontal() ? x : y;
    // The rectangle's pressed and released edges become the axis ends; on an inverted or vertical
    // axis the lower value may come from the second edge.
    axis->SetMinMax(al->scale.ToValue(a), al->scale.ToValue(b));
  }
}

std::optional<Rect> ChartInteraction::ZoomRect() const {
  if (!dragging_ || dragMode_ != ToolMode::Normal || button_ != MouseButton::Left) {
    return std::nullopt;
  }
  const int l = static_cast<int>(std::min(x0_, x_)), t = static_cast<int>(std::min(y0_, y_));
  return Rect{l, t, static_cast<int>(std::fabs(x_ - x0_)), static_cast<int>(std::fabs(y_ - y0_))};
}

void ChartInteraction::SaveRangesOnce() {
  // Only the first zoom or pan saves, so UndoZoom returns to the ranges before all of them.
  if (!saved_.empty()) return;
  for (Axis* axis : PlaneAxes(chart_)) {
    saved_.push_back({axis, axis->Automatic(), axis->Minimum(), axis->Maximum()});
  }
}

void ChartInteraction::UndoZoom() {
  // Custom axes made since the ranges were saved are left as they are.
  const std::vector<Axis*> now = PlaneAxes(chart_);
  for (const AxisState& st : saved_) {
    // Saved pointers are only compared here, so axes no longer listed are skipped without being
    // touched.
    if (std::find(now.begin(), now.end(), st.axis) == now.end()) continue;
    // An axis that was automatic goes back to automatic, not to the min and max it then had.
    if (st.automatic) {
      st.axis->SetAutomatic(true);
    } else {
      st.axis->SetMinMax(st.min, st.max);
    }
  }
  // Cleared so the next zoom or pan saves afresh.
  saved_.clear();
}

}  // namespace chart
