// Strict parsing of numbers typed by the user.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text/format.h"

namespace text {

std::optional<double> ParseFloat(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;

  // Rebuilt in the form from_chars reads: digits, ".", "e".
  std::string plain;
  plain.reserve(end - i + 1);
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain.push_back('-');
    ++i;
  }
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Past this the exponent stops counting: it still outweighs any number of digits a text
  // can hold, so the value is judged too large or too small as it truly is.
  constexpr long long kExponentCap = 100'000'000'000'000'000;
  long long digits = 0;
  long long leadingMagnitude = 0;  // decimal position of the first non-zero digit
  bool seenNonZero = false;
  bool afterPoint = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      ++digits;
      if (c != '0') seenNonZero = true;
      if (!afterPoint && seenNonZero) ++leadingMagnitude;
      if (afterPoint && !seenNonZero) --leadingMagnitude;
      plain.push_back(c);
    } else if (c == decimalSeparator && !afterPoint) {
      afterPoint = true;
      plain.push_back('.');
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      if (negativeExponent) plain.push_back('-');
      ++i;
    }
    long long exponentDigits = 0;
    for (; i < end && isDigit(text[i]); ++i, ++exponentDigits) {
      plain.push_back(text[i]);
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    }
    if (exponentDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != end) return std::nullopt;

  double value = 0.0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (result.ptr != plain.data() + plain.size()) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    if (!seenNonZero) return plain[0] == '-' ? -0.0 : 0.0;
    // Too large is not a number; too small is zero.
    if (leadingMagnitude + exponent > 0) return std::nullopt;
    return plain[0] == '-' ? -0.0 : 0.0;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<double> StrToFloat(std::string_view text) {
  return ParseFloat(text, UiLocale::DecimalSeparator());
}

}  // namespace text
