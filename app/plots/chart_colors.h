#pragma once
// Between the system's colour values (bgr::Color, red in the low byte) and the charts' RGB
// colours. Series tags keep a series' own colour as a system colour value.

#include <cstdint>

#include "platform/bgr_color.h"
#include "platform/chart/color.h"

namespace wb {

// The high byte is ignored.
constexpr chart::Color ColorFromBgr(bgr::Color c) { return {c.Red(), c.Green(), c.Blue(), 255}; }

constexpr bgr::Color BgrFromColor(chart::Color c) {
  return bgr::Color::FromChannels(c.r, c.g, c.b);
}

constexpr chart::Color ColorFromTag(std::int64_t tag) {
  return ColorFromBgr(bgr::Color(static_cast<std::uint32_t>(tag)));
}

constexpr std::int64_t TagFromColor(chart::Color c) { return BgrFromColor(c).Value(); }

}  // namespace wb
