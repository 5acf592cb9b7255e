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

// What a widget's colours mean: an edit-like widget paints its text area (Base, Text); a
// list that drops down the same, and the style writes its text as a key's (ButtonText);
// any other its background (Window, WindowText and ButtonText).
enum class ColorRole { kTextArea, kDropDown, kBackground };

// `base` gives the system colours; its text roles are the window's font colour. A disabled
// control keeps its colour, as the model sets it, and shows its text greyed unless the model
// gave the text a colour of its own (a text hidden in its background stays hidden).
void ApplyColors(QWidget& widget, vcl::TColor color, vcl::TColor fontColor, ColorRole role,
                 const QPalette& base);

}  // namespace qtview
