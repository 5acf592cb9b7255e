/*
 * Resolves a TColor to 0xRRGGBB by first mapping system colours to fixed plain colours, then
 * moving red from the low byte to the high one.
 */
#include "platform/vcl/color.h"

namespace vcl {

std::uint32_t ColorToRgb(TColor color) {
  TColor plain = color;
  if (IsSystemColor(color)) {
    switch (color.Value()) {
      case clWindow.Value():
        plain = clWhite;
        break;
      case clBtnFace.Value():
        plain = clSilver;
        break;
      case clHighlight.Value():
        plain = clNavy;
        break;
      case clHighlightText.Value():
        plain = clWhite;
        break;
      case clInfoBk.Value():
        // Stored red-low, so this comes out as 0xFFFFE1.
        plain = TColor{0xE1FFFF};
        break;
      case clGrayText.Value():
        plain = clGray;
        break;
      default:  // window text, button text and the rest
        plain = clBlack;
        break;
    }
  }
  // clRed, stored as 0x0000FF, comes out as 0xFF0000.
  return std::uint32_t{plain.Red()} << 16 | std::uint32_t{plain.Green()} << 8 | plain.Blue();
}

}  // namespace vcl
