#pragma once
// Decimal digits of a double as the program's number texts have always shown them: the exact
// value to 18 significant digits, then rounded to a number of decimals or significant
// digits with halves away from zero. Shared by FormatFloat, Format and the general format.

#include <string>

namespace text {

struct FloatDigits {
  bool negative = false;
  std::string digits;  // significant digits, no leading or trailing zeros; empty for zero
  int exponent = 0;    // value = 0.digits × 10^exponent

  bool IsZero() const { return digits.empty(); }
};

// Most significant digits the conversion keeps.
inline constexpr int kMaxFloatDigits = 18;

// The value (finite): its exact decimal expansion rounded to 18 significant digits (an
// exact tie goes to even, as the conversion's integer rounding does).
FloatDigits ToFloatDigits(double value);

// Keeps the digits up to `decimals` places after the decimal point (may become zero).
void RoundToDecimals(FloatDigits& number, int decimals);

// Keeps at most `precision` significant digits (precision >= 1).
void RoundToPrecision(FloatDigits& number, int precision);

}  // namespace text
