/*
 * Reads numbers from host texts without regard to the locale. Scan skips blanks and takes one
 * optional sign itself, then hands the digits to std::from_chars, which never looks at the locale.
 * The float and double ScanReal overloads share that template, and ExpressionValue picks the start
 * point in a parameter expression before scanning.
 */
#include "plugin/numbers.h"

#include <charconv>
#include <cmath>

namespace plugin {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename T>
bool Scan(std::string_view text, std::size_t& pos, T& value) {
  // Works on a copy, so pos moves only after a whole finite number has been read; any failure
  // leaves it where it was.
  std::size_t p = pos;
  while (p < text.size() && IsBlank(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  // from_chars reads no sign of its own: a second sign is no number.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) return false;
  T v = 0;
  const auto [end, ec] =
      std::from_chars(text.data() + p, text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  pos = static_cast<std::size_t>(end - text.data());
  return true;
}

}  // namespace

bool ScanReal(std::string_view text, std::size_t& pos, float& value) {
  return Scan(text, pos, value);
}

bool ScanReal(std::string_view text, std::size_t& pos, double& value) {
  return Scan(text, pos, value);
}

double ExpressionValue(std::string_view text) {
  const std::size_t eq = text.find('=');
  // For "p12=4.5" the scan starts after "=" and gives 4.5; a text with no "=" is scanned from its
  // first byte.
  std::size_t pos = eq == std::string_view::npos ? 0 : eq + 1;
  double value = 0;
  return ScanReal(text, pos, value) ? value : 0.0;
}

}  // namespace plugin
