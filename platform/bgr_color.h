#pragma once
// The system's colour values: 0x00BBGGRR, red in the low byte (bgr::Color{0x0000FF} is red,
// bgr::Color{0xFF0000} blue). Charts keep their own RGB type (chart::Color); a value only
// becomes either by an explicit conversion, so one number cannot mean two colours. The high
// byte is free for flags where the holder defines them (the control kit's system colours, a
// palette entry's flags).

#include <cstdint>

namespace bgr {

class Color {
 public:
  constexpr Color() = default;
  constexpr explicit Color(std::uint32_t value) : value_(value) {}
  static constexpr Color FromChannels(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color(std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16);
  }

  constexpr std::uint32_t Value() const { return value_; }
  constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(value_); }
  constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(value_ >> 8); }
  constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(value_ >> 16); }
  constexpr std::uint8_t HighByte() const { return static_cast<std::uint8_t>(value_ >> 24); }

  friend constexpr bool operator==(Color, Color) = default;

 private:
  std::uint32_t value_ = 0;
};

inline constexpr Color kBlack{0x000000};
inline constexpr Color kWhite{0xFFFFFF};
inline constexpr Color kRed{0x0000FF};
inline constexpr Color kGreen{0x008000};
inline constexpr Color kBlue{0xFF0000};
inline constexpr Color kYellow{0x00FFFF};
inline constexpr Color kGray{0x808080};
inline constexpr Color kDarkGray{0x404040};
inline constexpr Color kSilver{0xC0C0C0};

}  // namespace bgr
