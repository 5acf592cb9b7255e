#pragma once
// Colours as the workbench writes them: 0xBBGGRR, red in the low byte (0x0000FF is red,
// 0xFF0000 blue). Series tags keep colours in this form.

#include <cstdint>

#include "platform/chart/color.h"

namespace wb {

namespace bgr {
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kGreen = 0x008000;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kYellow = 0x00FFFF;
inline constexpr std::uint32_t kGray = 0x808080;
inline constexpr std::uint32_t kDarkGray = 0x404040;
inline constexpr std::uint32_t kSilver = 0xC0C0C0;
}  // namespace bgr

// The high byte is ignored.
constexpr chart::Color ColorFromBgr(std::uint32_t bgr) {
  return {static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
          static_cast<std::uint8_t>(bgr >> 16), 255};
}

constexpr std::uint32_t BgrFromColor(chart::Color c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}

}  // namespace wb
