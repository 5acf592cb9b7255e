// FormatFloat and the general and fixed forms of a real number.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/float_digits.h"
#include "platform/text/format.h"
#include "platform/text/format_internal.h"

namespace text {
namespace {

// Beyond this many integer digits a pattern without exponent gives the general format.
constexpr int kMaxFixedIntegerDigits = 18;

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// The integer digits of a rounded number ("" below 1).
std::string IntegerDigits(const FloatDigits& number) {
  if (number.exponent <= 0) return {};
  std::string out = number.digits.substr(0, number.exponent);
  out.resize(number.exponent, '0');
  return out;
}

// The first `count` fraction digits of a rounded number.
std::string FractionDigits(const FloatDigits& number, int count) {
  std::string out;
  for (int j = 0; j < count; ++j) {
    const int index = number.exponent + j;
    out.push_back(
        index >= 0 && index < static_cast<int>(number.digits.size()) ? number.digits[index] : '0');
  }
  return out;
}

// One section of a pattern, scanned.
struct PatternSection {
  std::string_view text;
  int digitCount = 0;    // digit placeholders before any exponent
  int decimalIndex = 0;  // placeholders before the decimal point
  int firstZero = -1;    // placeholder index of the first "0"
  int lastZero = -1;     // placeholder index of the last "0"
  bool hasPoint = false;
  bool grouping = false;
  bool scientific = false;
};

bool IsExponentAt(std::string_view text, std::size_t i) {
  return (text[i] == 'E' || text[i] == 'e') && i + 1 < text.size() &&
         (text[i + 1] == '+' || text[i + 1] == '-');
}

// Skips a quoted literal starting at i; returns the index of the closing quote (or end).
std::size_t SkipQuoted(std::string_view text, std::size_t i) {
  const char quote = text[i];
  std::size_t j = i + 1;
  while (j < text.size() && text[j] != quote) ++j;
  return j;
}

std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '"' || pattern[i] == '\'') {
      i = SkipQuoted(pattern, i);
    } else if (pattern[i] == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
      if (sections.size() == 2) break;  // the third section runs to the end
    }
  }
  if (start <= pattern.size()) sections.push_back(pattern.substr(start));
  return sections;
}

PatternSection ScanSection(std::string_view text) {
  PatternSection s;
  s.text = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = SkipQuoted(text, i);
    } else if (c == '0' || c == '#') {
      if (c == '0') {
        if (s.firstZero < 0) s.firstZero = s.digitCount;
        s.lastZero = s.digitCount;
      }
      ++s.digitCount;
    } else if (c == '.') {
      if (!s.hasPoint) s.decimalIndex = s.digitCount;
      s.hasPoint = true;
    } else if (c == ',') {
      s.grouping = true;
    } else if (IsExponentAt(text, i)) {
      s.scientific = true;
      break;
    }
  }
  if (!s.hasPoint) s.decimalIndex = s.digitCount;
  return s;
}

void AppendGrouped(std::string& out, char digit, int position, bool grouping,
                   const std::string& separator) {
  out.push_back(digit);
  if (grouping && position > 1 && (position - 1) % 3 == 0) out += separator;
}

// Writes one section for a value already rounded as the section asks.
std::string ApplySection(const PatternSection& s, bool minus, const std::string& intDigits,
                         const std::string& fraction, int exponent10) {
  const std::string groupSeparator = s.grouping ? UiLocale::ThousandSeparator() : std::string();
  const bool grouping = s.grouping && !s.scientific;
  const int intLength = static_cast<int>(intDigits.size());
  std::string out;
  if (minus) out.push_back('-');
  int placeholder = 0;
  bool leadEmitted = false;
  bool pointSeen = false;
  // Integer digits with no placeholder of their own go before the first one.
  auto emitLead = [&] {
    if (leadEmitted) return;
    leadEmitted = true;
    for (int k = 0; k < intLength - s.decimalIndex; ++k) {
      AppendGrouped(out, intDigits[k], intLength - k, grouping, groupSeparator);
    }
  };
  const std::string_view text = s.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = SkipQuoted(text, i);
      out.append(text.substr(i + 1, end - i - 1));
      i = end;
    } else if ((c == '0' || c == '#') && placeholder < s.digitCount) {
      emitLead();
      if (placeholder < s.decimalIndex) {
        const int position = s.decimalIndex - placeholder;
        if (position <= intLength) {
          AppendGrouped(out, intDigits[intLength - position], position, grouping, groupSeparator);
        }
      } else {
        const int j = placeholder - s.decimalIndex;
        if (j < static_cast<int>(fraction.size())) out.push_back(fraction[j]);
      }
      ++placeholder;
    } else if (c == '.') {
      if (!pointSeen) {
        emitLead();
        if (!fraction.empty()) out.push_back(UiLocale::DecimalSeparator());
      }
      pointSeen = true;
    } else if (c == ',') {
      // grouping flag only
    } else if (IsExponentAt(text, i) && s.scientific) {
      emitLead();
      out.push_back(c);
      if (exponent10 < 0) {
        out.push_back('-');
      } else if (text[i + 1] == '+') {
        out.push_back('+');
      }
      i += 2;
      int minDigits = 0;
      while (i < text.size() && text[i] == '0') {
        ++minDigits;
        ++i;
      }
      --i;
      std::string digits = std::to_string(std::abs(exponent10));
      if (static_cast<int>(digits.size()) < std::min(minDigits, 4)) {
        digits.insert(0, std::min(minDigits, 4) - digits.size(), '0');
      }
      out += digits;
    } else {
      out.push_back(c);
    }
  }
  emitLead();
  return out;
}

// The value's digits rounded as a section shows them.
FloatDigits RoundForSection(const PatternSection& s, double value) {
  FloatDigits number = ToFloatDigits(value);
  if (s.scientific) {
    RoundToPrecision(number, std::max(s.digitCount, 1));
  } else if (number.exponent <= kMaxFixedIntegerDigits) {
    RoundToDecimals(number, s.digitCount - s.decimalIndex);
  }
  return number;
}

std::string FormatSection(const PatternSection& s, double value, bool allowMinus) {
  const FloatDigits number = RoundForSection(s, value);
  const int minInt =
      (s.firstZero >= 0 && s.firstZero < s.decimalIndex) ? s.decimalIndex - s.firstZero : 0;
  const int minFrac = s.lastZero >= s.decimalIndex ? s.lastZero - s.decimalIndex + 1 : 0;
  const int maxFrac = s.digitCount - s.decimalIndex;

  std::string intDigits;
  std::string fraction;
  int exponent10 = 0;
  if (s.scientific) {
    // Every placeholder left of the point shows a digit, "0" once the digits run out.
    intDigits =
        number.digits.substr(0, std::min<std::size_t>(s.decimalIndex, number.digits.size()));
    intDigits.resize(s.decimalIndex, '0');
    if (!number.IsZero()) {
      exponent10 = number.exponent - s.decimalIndex;
      if (static_cast<int>(number.digits.size()) > s.decimalIndex) {
        fraction = number.digits.substr(s.decimalIndex);
      }
    }
    fraction.resize(std::max<std::size_t>(fraction.size(), minFrac), '0');
  } else {
    if (number.exponent > kMaxFixedIntegerDigits) return FloatToStrGeneral(value);
    intDigits = IntegerDigits(number);
    fraction = FractionDigits(number, maxFrac);
    while (static_cast<int>(fraction.size()) > minFrac && fraction.back() == '0') {
      fraction.pop_back();
    }
  }
  // Leading zeros the pattern asks for ("0" left of the point); none when the value has
  // integer digits of its own beyond them.
  if (static_cast<int>(intDigits.size()) < minInt) {
    intDigits.insert(0, minInt - intDigits.size(), '0');
  }
  const bool minus = allowMinus && number.negative && !number.IsZero();
  return ApplySection(s, minus, intDigits, fraction, exponent10);
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const std::vector<std::string_view> sections = SplitSections(pattern);
  const FloatDigits number = ToFloatDigits(value);
  const std::size_t wanted = number.IsZero() ? 2 : (number.negative ? 1 : 0);
  std::size_t chosen = 0;
  if (wanted < sections.size() && !sections[wanted].empty()) chosen = wanted;
  if (sections[chosen].empty()) return FloatToStrGeneral(value);
  const PatternSection section = ScanSection(sections[chosen]);
  // A value that its section rounds to zero shows as zero: the zero section when there is
  // one, else the first section without a sign. A section without digits (a text such as
  // "Нет данных") rounds nothing and keeps the value.
  if (chosen != 2 && section.digitCount > 0 && RoundForSection(section, value).IsZero()) {
    const bool zeroSection = sections.size() > 2 && !sections[2].empty();
    if (zeroSection || chosen != 0) {
      return FormatSection(ScanSection(sections[zeroSection ? 2 : 0]), 0.0, false);
    }
  }
  // A negative section writes its own sign; the first section used for a negative value
  // gets a minus.
  return FormatSection(section, value, chosen == 0);
}

std::string FloatToStrGeneral(double value, int precision, int minExponentDigits) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  precision = std::clamp(precision, 2, kMaxFloatDigits);
  FloatDigits number = ToFloatDigits(value);
  RoundToPrecision(number, precision);
  if (number.IsZero()) return "0";
  std::string out;
  if (number.negative) out.push_back('-');
  const char separator = UiLocale::DecimalSeparator();
  if (number.exponent > precision || number.exponent < -3) {
    out.push_back(number.digits[0]);
    if (number.digits.size() > 1) {
      out.push_back(separator);
      out.append(number.digits, 1);
    }
    out.push_back('E');
    const int exponent = number.exponent - 1;
    if (exponent < 0) out.push_back('-');
    std::string digits = std::to_string(std::abs(exponent));
    const int minDigits = std::clamp(minExponentDigits, 0, 4);
    if (static_cast<int>(digits.size()) < minDigits) {
      digits.insert(0, minDigits - digits.size(), '0');
    }
    return out + digits;
  }
  const std::string intDigits = IntegerDigits(number);
  out += intDigits.empty() ? "0" : intDigits;
  const int fractionCount = static_cast<int>(number.digits.size()) - number.exponent;
  if (fractionCount > 0) {
    out.push_back(separator);
    out += FractionDigits(number, fractionCount);
  }
  return out;
}

std::string FloatToStr(double value) { return FloatToStrGeneral(value); }

std::string FixedText(double value, int decimals, bool grouping) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  FloatDigits number = ToFloatDigits(value);
  if (number.exponent > kMaxFixedIntegerDigits) {
    return FloatToStrGeneral(value, kMaxFloatDigits);
  }
  decimals = std::clamp(decimals, 0, 18);
  RoundToDecimals(number, decimals);
  std::string out;
  if (number.negative && !number.IsZero()) out.push_back('-');
  const std::string intDigits = number.exponent > 0 ? IntegerDigits(number) : std::string(1, '0');
  const std::string separator = grouping ? UiLocale::ThousandSeparator() : std::string();
  const int length = static_cast<int>(intDigits.size());
  for (int k = 0; k < length; ++k)
    AppendGrouped(out, intDigits[k], length - k, grouping, separator);
  if (decimals > 0) {
    out.push_back(UiLocale::DecimalSeparator());
    out += FractionDigits(number, decimals);
  }
  return out;
}

std::string FloatToStrFixed(double value, int decimals) {
  return FixedText(value, decimals, false);
}

}  // namespace text
