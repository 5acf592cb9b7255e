#pragma once
// Colours as the workbench writes them: 0xBBGGRR, red in the low byte (0x0000FF is red,
// 0xFF0000 blue). Series tags keep colours in this form.

#include <cstdint>

#include "core/model/bgr_colors.h"
#include "platform/chart/color.h"

namespace wb {

// The high byte is ignored.
constexpr chart::Color ColorFromBgr(std::uint32_t bgr) {
  return {static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
          static_cast<std::uint8_t>(bgr >> 16), 255};
}

constexpr std::uint32_t BgrFromColor(chart::Color c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}

}  // namespace wb
