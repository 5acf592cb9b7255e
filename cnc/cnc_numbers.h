#pragma once
// Numbers of program and CLSF text: "." as the decimal point whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace wb::cnc {

// The whole text as a finite number (an optional "+" or "-", digits, one ".", an
// exponent); anything else, infinities and NaN included, is no number.
std::optional<double> ParseDataNumber(std::string_view text);

// "%.4f" with ".".
std::string FixedFour(double value);

}  // namespace wb::cnc
