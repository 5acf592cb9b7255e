#pragma once
// Decimal digits of a double, rounded the way the formatting routines need: first to 15
// significant digits, then to a number of decimals or significant digits, every step
// with halves away from zero. Shared by FormatFloat, Format and the general format.

#include <string>

namespace text {

struct FloatDigits {
  bool negative = false;
  std::string digits;  // significant digits, no leading or trailing zeros; empty for zero
  int exponent = 0;    // value = 0.digits × 10^exponent

  bool IsZero() const { return digits.empty(); }
};

// The value (finite) as at most 15 significant digits.
FloatDigits ToFloatDigits(double value);

// Keeps the digits up to `decimals` places after the decimal point (may become zero).
void RoundToDecimals(FloatDigits& number, int decimals);

// Keeps at most `precision` significant digits (precision >= 1).
void RoundToPrecision(FloatDigits& number, int precision);

}  // namespace text
