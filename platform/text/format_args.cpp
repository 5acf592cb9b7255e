// Format: printf-like formatting with the UI decimal separator.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text/float_digits.h"
#include "platform/text/format.h"
#include "platform/text/format_internal.h"

namespace text {
namespace {

constexpr int kDefaultFloatDigits = 15;
constexpr int kDefaultDecimals = 2;

// Significant digits of "%e" and "%g": 15 when none or more than 18 are asked, at least 2.
int SignificantDigits(int precision) {
  // A precision of 1 gives 2, 20 gives 15, and none (-1) gives 15.
  if (precision < 0 || precision > kMaxFloatDigits) return kDefaultFloatDigits;
  return std::max(precision, 2);
}

// Decimals of "%f" and "%n": 2 when none or more than 18 are asked.
int Decimals(int precision) {
  // "%f" and "%.20f" both give 2 decimals; "%.0f" gives none.
  return precision < 0 || precision > kMaxFloatDigits ? kDefaultDecimals : precision;
}

[[noreturn]] void Fail(std::string_view format, std::string_view why) {
  // The whole format is quoted in the message so the failing call can be found.
  throw FormatError("Format \"" + std::string(format) + "\": " + std::string(why));
}

// Characters (UTF-8 code points) in a text.
std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) {
    // Counts every byte that is not a continuation byte (10xxxxxx): "мм" is 4 bytes and 2 code
    // points.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The first `count` code points of a text.
std::string_view FirstCodePoints(std::string_view s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts at the lead byte of the code point after the first `count`, so a multi-byte character
      // is never split; a count past the end returns the whole text.
      if (seen == count) return s.substr(0, i);
      ++seen;
    }
  }
  return s;
}

std::string ScientificText(double value, int precision) {
  // d.ddd...E+ddd with `precision` significant digits, in the classic %e form.
  if (!std::isfinite(value)) return FloatToStrGeneral(value);
  FloatDigits number = ToFloatDigits(value);
  RoundToPrecision(number, precision);
  std::string digits = number.digits;
  // ToFloatDigits drops trailing zeros, so the digits are padded back to `precision`: 1.5 at 4
  // digits gives "15", then "1500", then "1,500E+000" with a comma separator. Zero pads to "0000".
  digits.resize(precision, '0');
  std::string out;
  if (number.negative && !number.IsZero()) out.push_back('-');
  out.push_back(digits[0]);
  if (precision > 1) {
    out.push_back(UiLocale::DecimalSeparator());
    out.append(digits, 1);
  }
  // The digits stand for 0.digits × 10^exponent, so the d.ddd form needs one less: 1234 has
  // exponent 4 and is written E+003.
  const int exponent = number.IsZero() ? 0 : number.exponent - 1;
  out += exponent < 0 ? "E-" : "E+";
  std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
  // At least three exponent digits; E+308 keeps all of them.
  if (e.size() < 3) e.insert(0, 3 - e.size(), '0');
  return out + e;
}

std::string IntegerText(const FormatArg& arg, char type, int precision, std::string_view format) {
  std::string digits;
  bool negative = false;
  char buffer[32];
  const int base = type == 'x' ? 16 : 10;
  std::to_chars_result r{};
  if (arg.kind() == FormatArg::Kind::kInt) {
    const long long v = arg.AsInt();
    if (type == 'x') {
      // A negative value for 'x' is written as its unsigned 64-bit pattern: -1 gives
      // FFFFFFFFFFFFFFFF.
      r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned long long>(v), base);
    } else {
      negative = v < 0;
      // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
      const unsigned long long magnitude =
          negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    }
  } else if (arg.kind() == FormatArg::Kind::kUInt) {
    r = std::to_chars(buffer, buffer + sizeof buffer, arg.AsUInt(), base);
  } else {
    Fail(format, "integer expected");
  }
  digits.assign(buffer, r.ptr);
  if (type == 'x') {
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // The zeros go after the sign: Format("%.4d", -7) gives "-0007".
  if (precision >= 0 && static_cast<int>(digits.size()) < precision) {
    digits.insert(0, precision - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

double RealArg(const FormatArg& arg, std::string_view format) {
  switch (arg.kind()) {
    case FormatArg::Kind::kFloat:
      return arg.AsFloat();
    case FormatArg::Kind::kInt:
      return static_cast<double>(arg.AsInt());
    case FormatArg::Kind::kUInt:
      return static_cast<double>(arg.AsUInt());
    case FormatArg::Kind::kString:
      break;
  }
  Fail(format, "number expected");
}

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  // Reads a run of digits capped at 100000 so a long run cannot overflow int; with no digit at `i`
  // it returns false and leaves `value` unchanged.
  auto readNumber = [&](int& value) {
    if (i >= format.size() || format[i] < '0' || format[i] > '9') return false;
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      value = std::min(value * 10 + (format[i] - '0'), 100000);
      ++i;
    }
    return true;
  };
  while (i < format.size()) {
    const char c = format[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // %[index:][-][width][.precision]type
    const std::size_t specifierStart = i;
    int number = -1;
    // Digits count as an index only when a ':' follows; otherwise scanning restarts so they are
    // read as the width. The index moves `next`, so "%1:s %s" uses arguments 1 and 2.
    if (readNumber(number) && i < format.size() && format[i] == ':') {
      next = static_cast<std::size_t>(number);
      ++i;
    } else {
      i = specifierStart;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1;
    readNumber(width);
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A '.' with no digits after it means precision 0.
      if (!readNumber(precision)) precision = 0;
    }
    if (i >= format.size()) Fail(format, "unfinished specifier");
    // The type letter is case-insensitive: "%D" acts as "%d".
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i++])));
    // An explicit index is checked here too before the argument is read.
    if (next >= args.size()) Fail(format, "too few arguments");
    const FormatArg& arg = args[next++];
    std::string field;
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
        field = IntegerText(arg, type, precision, format);
        break;
      case 'f':
        field = FixedText(RealArg(arg, format), Decimals(precision), false);
        break;
      case 'n':
        field = FixedText(RealArg(arg, format), Decimals(precision), true);
        break;
      case 'g':
        field = FloatToStrGeneral(RealArg(arg, format), SignificantDigits(precision), 0);
        break;
      case 'e':
        field = ScientificText(RealArg(arg, format), SignificantDigits(precision));
        break;
      case 's':
        if (arg.kind() != FormatArg::Kind::kString) Fail(format, "text expected");
        field = precision >= 0 ? std::string(FirstCodePoints(arg.AsString(), precision))
                               : std::string(arg.AsString());
        break;
      default:
        Fail(format, "unknown type");
    }
    const std::size_t length = CodePoints(field);
    // The width pads with blanks on the left, or on the right after '-'; a longer field is never
    // cut.
    if (width > 0 && length < static_cast<std::size_t>(width)) {
      const std::string pad(static_cast<std::size_t>(width) - length, ' ');
      field = left ? field + pad : pad + field;
    }
    out += field;
  }
  return out;
}

}  // namespace text
