#pragma once
// How the tool marker shows the overload state, on the window's shape and in clip frames
// alike: above 1.3 times the limit a solid red disc, above the limit a red hatch, else a
// yellow outline.

#include "app/controls/window_controls.h"
#include "simulation/emulation.h"

namespace wb {

struct ToolMarkerLook {
  vcl::TColor Pen;
  ShapeBrush Brush;
};

inline ToolMarkerLook ToolMarkerLookOf(ToolMarkerState state) {
  switch (state) {
    case ToolMarkerState::SeverelyOverloaded:
      return {vcl::clRed, {BrushStyle::kSolid, vcl::clRed}};
    case ToolMarkerState::Overloaded:
      return {vcl::clRed, {BrushStyle::kDiagCross, vcl::clRed}};
    case ToolMarkerState::Clear:
      break;
  }
  return {vcl::clYellow, {BrushStyle::kClear, vcl::clYellow}};
}

}  // namespace wb
