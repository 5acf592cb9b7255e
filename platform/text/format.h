#pragma once
// Numbers as the user sees them: pattern formatting, printf-like formatting and the
// general 15-digit form, all with the UI decimal separator (UiLocale); and the strict
// parser of typed numbers. Data files never use these: they use std::to_chars/from_chars.
//
// Rounding, as the program's number texts have always had it: the value's exact decimal expansion
// to 18 significant digits, then halves away from zero at the last digit shown. So 0.125 shows as
// "0.13" with two decimals, while the double nearest 2.675 (2.67499999999999982...) shows as
// "2.67".

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/ui_locale.h"

namespace text {

// Pattern formatting. Up to three sections separated by ";": positive and zero values,
// negative values (written without a sign of their own), zero. An empty negative or zero
// section falls back to the first (negative values then get a "-"); an empty first section
// or pattern gives the general format. In a section: "0" a digit always shown, "#" a digit
// shown when significant, "." the decimal separator (shown only when digits follow), ","
// anywhere groups the integer digits by three, "E+" "E-" "e+" "e-" followed by "0"s the
// scientific form with that many exponent digits at least, "..." or '...' literal text,
// anything else is copied. Examples with separator ",": ("0.######", 0.1) "0,1";
// ("(0.## мм)", 12) "(12 мм)"; ("0.000e+00", 0.0032569556) "3,257e-03"; ("0.", 3183)
// "3183". NaN and infinities give "NAN", "INF", "-INF". A value that its section rounds to
// zero shows with the zero section when there is one, else with the first section and no
// minus sign; a section without digit placeholders (a text) rounds nothing, so
// ("0.######;Нет данных;", -1e-6) gives "Нет данных".
std::string FormatFloat(std::string_view pattern, double value);

// General format: the shortest text of the value at `precision` significant digits (15
// by default, 2 to 18); fixed notation unless the value needs more than `precision` integer
// digits or is below 0.0001, then "1E-5" or "1,5E20" style with at least
// `minExponentDigits` exponent digits.
std::string FloatToStrGeneral(double value, int precision = 15, int minExponentDigits = 0);

// The general 15-digit text of edits and settings values: FloatToStrGeneral(value).
std::string FloatToStr(double value);

// Fixed notation with `decimals` decimals, no digit grouping ("%.Nf").
std::string FloatToStrFixed(double value, int decimals);

// ---- Format ------------------------------------------------------------------------------

// A bad format or an argument of the wrong kind (a real number for "%d", too few
// arguments): a fault of the calling code.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FormatArg {
 public:
  enum class Kind { kInt, kUInt, kFloat, kString };

  template <std::signed_integral T>
  FormatArg(T v) : kind_(Kind::kInt), int_(v) {}  // NOLINT(google-explicit-constructor)
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::kUInt), uint_(v) {}  // NOLINT
  FormatArg(bool v) : kind_(Kind::kInt), int_(v ? 1 : 0) {}                          // NOLINT
  FormatArg(char v) : kind_(Kind::kString), char_(v), isChar_(true) {}               // NOLINT
  template <std::floating_point T>
  FormatArg(T v) : kind_(Kind::kFloat), float_(static_cast<double>(v)) {}  // NOLINT
  FormatArg(std::string_view v) : kind_(Kind::kString), string_(v) {}      // NOLINT
  FormatArg(const std::string& v) : kind_(Kind::kString), string_(v) {}    // NOLINT
  FormatArg(const char* v) : kind_(Kind::kString), string_(v ? v : "") {}  // NOLINT

  Kind kind() const { return kind_; }
  long long AsInt() const { return int_; }
  unsigned long long AsUInt() const { return uint_; }
  double AsFloat() const { return float_; }
  std::string_view AsString() const { return isChar_ ? std::string_view(&char_, 1) : string_; }

 private:
  Kind kind_;
  long long int_ = 0;
  unsigned long long uint_ = 0;
  double float_ = 0.0;
  std::string_view string_;
  char char_ = 0;
  bool isChar_ = false;
};

// Format with an argument list: "%[index:][-][width][.precision]type" with the types
// d (integer; precision = least digits), u, x (upper-case hex), f (fixed, 2 decimals by
// default or beyond 18), n (as f with digit grouping), e (scientific, "E+000"), g (general),
// e and g with 15 significant digits by default or beyond 18 and at least 2, s (text;
// precision = most characters); "%%" is "%".
// Integers are accepted for the real types; a real number for d, u or x is an error.
// Widths and precisions count characters (code points), not bytes.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(format, {});
  } else {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(format, list);
  }
}

// ---- Parsing -------------------------------------------------------------------------------

// Strict number parsing: optional blanks, an optional sign, digits with at most one
// `decimalSeparator` (at least one digit in all), an optional exponent ("e" or "E", an
// optional sign, digits), optional blanks. Anything else is not a number: "inf", "nan",
// hex, digit grouping, a second separator. A value too large for a double is not a number;
// one too small becomes zero.
std::optional<double> ParseFloat(std::string_view text, char decimalSeparator);

// ParseFloat with the UI decimal separator.
std::optional<double> StrToFloat(std::string_view text);

}  // namespace text
