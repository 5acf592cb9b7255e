#include "platform/vcl/color.h"

namespace vcl {

std::uint32_t ColorToRgb(TColor color) {
  TColor plain = color;
  if (IsSystemColor(color)) {
    switch (color) {
      case clWindow:
        plain = clWhite;
        break;
      case clBtnFace:
        plain = clSilver;
        break;
      case clHighlight:
        plain = clNavy;
        break;
      case clHighlightText:
        plain = clWhite;
        break;
      case clInfoBk:
        plain = 0xE1FFFF;
        break;
      case clGrayText:
        plain = clGray;
        break;
      default:  // window text, button text and the rest
        plain = clBlack;
        break;
    }
  }
  const std::uint32_t r = plain & 0xFF;
  const std::uint32_t g = (plain >> 8) & 0xFF;
  const std::uint32_t b = (plain >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace vcl
