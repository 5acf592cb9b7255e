/*
 * Writes a date and time by running the locale's short-date and long-time patterns through
 * strftime and joining them with a blank.
 */
#include "platform/text/date_time.h"

#include "platform/text/ui_locale.h"

namespace text {
namespace {

std::string Strftime(const std::string& pattern, const std::tm& local) {
  if (pattern.empty()) return {};
  char buffer[256];
  // strftime returns 0 when the text would not fit in 256 bytes, so that part comes out empty.
  const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &local);
  return std::string(buffer, n);
}

}  // namespace

std::string DateTimeToStr(const std::tm& local) {
  return Strftime(UiLocale::ShortDateFormat(), local) + " " +
         Strftime(UiLocale::LongTimeFormat(), local);
}

}  // namespace text
