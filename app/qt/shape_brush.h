/*
 * Turns a shape's fill into a QBrush, taking the colour through the palette. kClear, and any style
 * the switch does not name, give no brush.
 */
#pragma once
// The Qt brush of a shape's fill.

#include <QBrush>
#include <QPalette>

#include "app/controls/window_controls.h"
#include "platform/qtview/qt_palette.h"

namespace wb {

inline QBrush ToQBrush(const ShapeBrush& brush, const QPalette& palette) {
  const QColor color = qtview::ToQColor(brush.color, palette);
  switch (brush.style) {
    case BrushStyle::kSolid:
      return QBrush(color, Qt::SolidPattern);
    case BrushStyle::kDiagCross:
      return QBrush(color, Qt::DiagCrossPattern);
    case BrushStyle::kClear:
      break;
  }
  return QBrush(Qt::NoBrush);
}

}  // namespace wb
