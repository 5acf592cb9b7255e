#include "platform/text/float_digits.h"

#include <charconv>
#include <cmath>

namespace text {
namespace {

// Every double has an exact decimal expansion of at most 767 significant digits.
constexpr int kExactDigits = 767;

void TrimTrailingZeros(FloatDigits& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.exponent = 0;
}

// Keeps the first `keep` digits, rounding halves away from zero.
void KeepDigits(FloatDigits& number, int keep) {
  if (keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {
    number.digits.clear();
    number.exponent = 0;
    return;
  }
  const bool roundUp = number.digits[keep] >= '5';
  number.digits.resize(keep);
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0 && number.digits[i] == '9') number.digits[i--] = '0';
    if (i >= 0) {
      ++number.digits[i];
    } else {
      number.digits.insert(number.digits.begin(), '1');
      ++number.exponent;
    }
  }
  TrimTrailingZeros(number);
}

}  // namespace

FloatDigits ToFloatDigits(double value) {
  FloatDigits number;
  number.negative = std::signbit(value);
  if (value == 0.0 || !std::isfinite(value)) return number;
  // Every digit of the exact value first, so that the rounding to 18 digits sees the true
  // value: d.ddd...e±XX.
  char buffer[kExactDigits + 16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kExactDigits - 1);
  const char* end = result.ptr;
  const char* e = end;
  while (e > buffer && *(e - 1) != 'e') --e;
  std::string exact;
  for (const char* p = buffer; p < e - 1; ++p) {
    if (*p != '.') exact.push_back(*p);
  }
  const char* exponentStart = *e == '+' ? e + 1 : e;
  int exponent = 0;
  std::from_chars(exponentStart, end, exponent);
  number.exponent = exponent + 1;
  number.digits = exact.substr(0, kMaxFloatDigits);
  if (static_cast<int>(exact.size()) > kMaxFloatDigits) {
    // Nearest 18-digit value; an exact half goes to the even digit.
    const char next = exact[kMaxFloatDigits];
    const bool restNonZero = exact.find_first_not_of('0', kMaxFloatDigits + 1) != std::string::npos;
    const bool odd = (number.digits.back() - '0') % 2 != 0;
    if (next > '5' || (next == '5' && (restNonZero || odd))) {
      number.digits.push_back('9');  // forces the carry in KeepDigits
    }
    KeepDigits(number, kMaxFloatDigits);
  }
  TrimTrailingZeros(number);
  return number;
}

void RoundToDecimals(FloatDigits& number, int decimals) {
  if (number.IsZero()) return;
  KeepDigits(number, number.exponent + decimals);
}

void RoundToPrecision(FloatDigits& number, int precision) {
  if (number.IsZero()) return;
  KeepDigits(number, precision < 1 ? 1 : precision);
}

}  // namespace text
