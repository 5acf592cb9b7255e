#pragma once
// Colours of the chart model: 8-bit red, green, blue and alpha. Alpha 0 is "no colour"
// (an empty fill); the model never blends, so every other alpha counts as opaque.

#include <cstdint>

namespace chart {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  // From 0xRRGGBB (the usual web order: red in the high byte).
  static constexpr Color Rgb(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
  }
  static constexpr Color None() { return {0, 0, 0, 0}; }

  constexpr std::uint32_t ToRgb() const {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
  }
  constexpr bool IsNone() const { return a == 0; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color kBlack = Color::Rgb(0x000000);
inline constexpr Color kWhite = Color::Rgb(0xFFFFFF);
inline constexpr Color kRed = Color::Rgb(0xFF0000);
inline constexpr Color kGreen = Color::Rgb(0x008000);
inline constexpr Color kLime = Color::Rgb(0x00FF00);
inline constexpr Color kBlue = Color::Rgb(0x0000FF);
inline constexpr Color kNavy = Color::Rgb(0x000080);
inline constexpr Color kYellow = Color::Rgb(0xFFFF00);
inline constexpr Color kAqua = Color::Rgb(0x00FFFF);
inline constexpr Color kFuchsia = Color::Rgb(0xFF00FF);
inline constexpr Color kGray = Color::Rgb(0x808080);
inline constexpr Color kDarkGray = Color::Rgb(0x404040);
inline constexpr Color kSilver = Color::Rgb(0xC0C0C0);
}  // namespace colors

}  // namespace chart
