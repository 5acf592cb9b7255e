#pragma once
// The control kit's logical colours on Qt: system colours come from the application's
// palette under the Fusion style; plain colours hold red in their low byte.

#include <QColor>
#include <QPalette>

#include "platform/vcl/color.h"

class QApplication;
class QWidget;

namespace qtview {

// Fusion style and its standard palette, so that colours look the same everywhere.
void UseFusionStyle(QApplication& app);

QColor ToQColor(vcl::TColor color, const QPalette& palette);

// What a widget's colours mean: an edit-like widget paints its text area (Base, Text);
// any other its background (Window, WindowText and ButtonText).
enum class ColorRole { kTextArea, kBackground };

void ApplyColors(QWidget& widget, vcl::TColor color, vcl::TColor fontColor, ColorRole role);

}  // namespace qtview
