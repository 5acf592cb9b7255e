/*
 * Puts the control kit's colours onto Qt palettes, and installs the Fusion style whose standard
 * palette gives the system colours their values. ToQColor turns a system colour into the colour of
 * a palette role and a plain colour into its red, green and blue. ApplyColors runs ToQColor on the
 * back and font colours and writes them into the roles that the widget's ColorRole names, once in
 * each of the three colour groups.
 */
#include "platform/qtview/qt_palette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace qtview {

void UseFusionStyle(QApplication& app) {
  // When Fusion cannot be created, the application keeps its style and palette as they were.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) {
    app.setStyle(fusion);
    app.setPalette(fusion->standardPalette());
  }
}

QColor ToQColor(vcl::TColor color, const QPalette& palette) {
  if (vcl::IsSystemColor(color)) {
    switch (color.Value()) {
      case vcl::clWindow.Value():
        return palette.color(QPalette::Active, QPalette::Base);
      case vcl::clWindowText.Value():
        return palette.color(QPalette::Active, QPalette::Text);
      case vcl::clBtnFace.Value():
        return palette.color(QPalette::Active, QPalette::Button);
      case vcl::clBtnText.Value():
        return palette.color(QPalette::Active, QPalette::ButtonText);
      case vcl::clHighlight.Value():
        return palette.color(QPalette::Active, QPalette::Highlight);
      case vcl::clHighlightText.Value():
        return palette.color(QPalette::Active, QPalette::HighlightedText);
      case vcl::clInfoBk.Value():
        return palette.color(QPalette::Active, QPalette::ToolTipBase);
      // The greyed text is taken from the Disabled group, where the style keeps it.
      case vcl::clGrayText.Value():
        return palette.color(QPalette::Disabled, QPalette::Text);
      // Any other system colour takes the window text colour of the Active group.
      default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
  }
  return QColor(color.Red(), color.Green(), color.Blue());
}

void ApplyColors(QWidget& widget, vcl::TColor color, vcl::TColor fontColor, ColorRole role,
                 const QPalette& base) {
  QPalette palette = widget.palette();
  const QColor back = ToQColor(color, base);
  const QColor front = ToQColor(fontColor, base);
  // Only a font colour other than clWindowText counts as the model's own, and only such a colour
  // stays in place when the control is disabled.
  const bool ownText = fontColor != vcl::clWindowText;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    auto text = [&](QPalette::ColorRole textRole) {
      palette.setColor(group, textRole,
                       disabled && !ownText ? base.color(QPalette::Disabled, textRole) : front);
    };
    if (role == ColorRole::kBackground) {
      palette.setColor(group, QPalette::Window, back);
      text(QPalette::WindowText);
      text(QPalette::ButtonText);
      // A background widget has no text area, so Base is left as it is.
      continue;
    }
    palette.setColor(group, QPalette::Base, back);
    text(QPalette::Text);
    if (role == ColorRole::kDropDown) text(QPalette::ButtonText);
  }
  widget.setPalette(palette);
  // A widget that does not auto-fill paints no Window colour of its own, so a control in clBtnFace
  // shows what its parent paints beneath it.
  if (role == ColorRole::kBackground) widget.setAutoFillBackground(color != vcl::clBtnFace);
}

}  // namespace qtview
