/*
 * Turns text typed by the user into a double by swapping the first foreign decimal mark for the UI
 * one and handing the result to the strict parser; a failed parse comes back as NaN.
 */
#include "platform/text/loose_number.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/text/format.h"

namespace text {

double StrToFloatLoose(std::string_view text) {
  const char separator = UiLocale::DecimalSeparator();
  std::string typed(text);
  // A UI separator other than "." or "," gets no swap; with ",", "1,234.5" becomes "1,234,5",
  // which fails.
  const char other = separator == '.' ? ',' : (separator == ',' ? '.' : '\0');
  if (other != '\0') {
    const std::size_t at = typed.find(other);
    if (at != std::string::npos) typed[at] = separator;
  }
  const std::optional<double> value = ParseFloat(typed, separator);
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

bool IsPositiveValue(double x) { return !std::isnan(x) && x > 0; }

bool IsNonNegativeValue(double x) { return !std::isnan(x) && x >= 0; }

}  // namespace text
