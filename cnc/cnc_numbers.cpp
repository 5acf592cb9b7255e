/*
 * Converts between doubles and the number text of data files independent of the locale: parsing
 * accepts one whole token of digits, signs, a point and an exponent, and formatting writes a fixed
 * four decimals.
 */
#include "cnc/cnc_numbers.h"

#include <array>
#include <charconv>
#include <cmath>

namespace wb::cnc {

std::optional<double> ParseDataNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A single leading "+" is dropped; a second sign right after it, as in "+-1", is refused.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars would take "inf" and "nan"; data files hold digits only.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FixedFour(double value) {
  // 512 bytes hold any finite double in fixed notation with four decimals.
  std::array<char, 512> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 4);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace wb::cnc
