/*
 * Expands the printf-style fields of the planner's texts. FormatNeuralText walks the pattern once
 * and consumes the arguments in order. Each "%f" or "%.2f" value goes to FixedTwo, which prints
 * two decimals with the chosen separator.
 */
#include "neural/neural_texts.h"

#include <charconv>
#include <cmath>

namespace wb::neural_text {
namespace {

std::string FixedTwo(double value, char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  if (text == "-0.00") text = "0.00";
  if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = separator;
  return text;
}

}  // namespace

std::string FormatNeuralText(std::string_view pattern, std::initializer_list<TextArg> args,
                             char decimalSeparator) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' that ends the pattern is copied as it stands.
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    const std::string_view rest = pattern.substr(i + 1);
    if (rest.front() == '%') {
      out += '%';
      ++i;
      continue;
    }
    const bool fixed = rest.starts_with("f") || rest.starts_with(".2f");
    const bool integer = rest.starts_with("d");
    // An unknown field, or one past the last argument, keeps its '%', and the characters after it
    // are copied as text. Surplus arguments are ignored.
    if ((!fixed && !integer) || next == args.end()) {
      out += '%';
      continue;
    }
    const TextArg& arg = *next++;
    if (fixed) {
      // Either alternative fits either field: an integer is widened here for "%f".
      const double value =
          std::holds_alternative<double>(arg) ? std::get<double>(arg) : double(std::get<1>(arg));
      out += FixedTwo(value, decimalSeparator);
      i += rest.starts_with("f") ? 1 : 3;
    } else {
      // A double passed for "%d" is truncated toward zero, so 2.9 prints 2.
      const std::int64_t value = std::holds_alternative<std::int64_t>(arg)
                                     ? std::get<std::int64_t>(arg)
                                     : static_cast<std::int64_t>(std::get<double>(arg));
      out += std::to_string(value);
      i += 1;
    }
  }
  return out;
}

}  // namespace wb::neural_text
