#pragma once
// Colours of the controls: TColor values. Plain colours hold red in the low
// byte, green in the second and blue in the third (0x0000FF is red); logical system colours
// (window, button face, window text...) have the high byte 0xFF and the system colour index
// in the low byte, and take their real value from the view's palette.

#include <cstdint>

#include "platform/bgr_color.h"

namespace vcl {

using TColor = bgr::Color;

inline constexpr std::uint32_t kSystemColorFlag = 0xFF000000u;

inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clMaroon{0x000080};
inline constexpr TColor clGreen{0x008000};
inline constexpr TColor clOlive{0x008080};
inline constexpr TColor clNavy{0x800000};
inline constexpr TColor clPurple{0x800080};
inline constexpr TColor clTeal{0x808000};
inline constexpr TColor clGray{0x808080};
inline constexpr TColor clSilver{0xC0C0C0};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clLime{0x00FF00};
inline constexpr TColor clYellow{0x00FFFF};
inline constexpr TColor clBlue{0xFF0000};
inline constexpr TColor clFuchsia{0xFF00FF};
inline constexpr TColor clAqua{0xFFFF00};
inline constexpr TColor clWhite{0xFFFFFF};

inline constexpr TColor clWindow{kSystemColorFlag | 5};
inline constexpr TColor clWindowText{kSystemColorFlag | 8};
inline constexpr TColor clBtnFace{kSystemColorFlag | 15};
inline constexpr TColor clBtnText{kSystemColorFlag | 18};
inline constexpr TColor clHighlight{kSystemColorFlag | 13};
inline constexpr TColor clHighlightText{kSystemColorFlag | 14};
inline constexpr TColor clInfoBk{kSystemColorFlag | 24};
inline constexpr TColor clGrayText{kSystemColorFlag | 17};

constexpr bool IsSystemColor(TColor color) {
  return (color.Value() & kSystemColorFlag) == kSystemColorFlag;
}

// 0xRRGGBB of a colour; system colours take classic default values (headless use).
std::uint32_t ColorToRgb(TColor color);

}  // namespace vcl
