#pragma once
// Named colours as the program writes them: 0x00BBGGRR, red in the low byte.

#include <cstdint>

namespace wb::bgr {
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kGreen = 0x008000;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kYellow = 0x00FFFF;
inline constexpr std::uint32_t kGray = 0x808080;
inline constexpr std::uint32_t kDarkGray = 0x404040;
inline constexpr std::uint32_t kSilver = 0xC0C0C0;
}  // namespace wb::bgr
