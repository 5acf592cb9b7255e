#include "platform/text/ui_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace text {
namespace {

std::atomic<char> gDecimalSeparator{'.'};

// The group separator of a Russian system (a no-break space): a "," between groups would
// read as a decimal comma to a Russian user ("360,000" for 360 thousand).
constexpr const char* kRussianThousandSeparator = "\u00A0";

struct TextSettings {
  std::mutex mutex;
  std::string thousandSeparator = kRussianThousandSeparator;
  std::string shortDate = "%d.%m.%Y";
  std::string longTime = "%H:%M:%S";
};

TextSettings& Settings() {
  static TextSettings settings;
  return settings;
}

// The locale name the environment chooses for a category, as setlocale(cat, "") would.
std::string EnvironmentLocale(const char* categoryVariable) {
  for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The C locale with an encoding ("C.UTF-8") is no user's choice of date either: its
// month-first short date would stand in a Russian log.
bool IsPlainLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("POSIX.", 0) == 0;
}

}  // namespace

char UiLocale::DecimalSeparator() { return gDecimalSeparator.load(std::memory_order_relaxed); }

void UiLocale::SetDecimalSeparator(char separator) {
  gDecimalSeparator.store(separator, std::memory_order_relaxed);
}

std::string UiLocale::ThousandSeparator() {
  std::lock_guard lock(Settings().mutex);
  return Settings().thousandSeparator;
}

void UiLocale::SetThousandSeparator(std::string separator) {
  std::lock_guard lock(Settings().mutex);
  Settings().thousandSeparator = std::move(separator);
}

std::string UiLocale::ShortDateFormat() {
  std::lock_guard lock(Settings().mutex);
  return Settings().shortDate;
}

std::string UiLocale::LongTimeFormat() {
  std::lock_guard lock(Settings().mutex);
  return Settings().longTime;
}

void UiLocale::SetDateTimeFormats(std::string shortDate, std::string longTime) {
  std::lock_guard lock(Settings().mutex);
  Settings().shortDate = std::move(shortDate);
  Settings().longTime = std::move(longTime);
}

void UiLocale::InitFromSystem() {
  // A private locale object: the process's own C locale stays "C", so that no printf or
  // strtod anywhere starts writing commas into data files.
  if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    if (radix != nullptr && std::strlen(radix) == 1) SetDecimalSeparator(radix[0]);
    // A locale without one (the C locale) keeps the Russian one.
    const char* thousands = nl_langinfo_l(THOUSEP, numeric);
    SetThousandSeparator(thousands != nullptr && *thousands != '\0' ? thousands
                                                                    : kRussianThousandSeparator);
    freelocale(numeric);
  }
  if (locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
    if (!IsPlainLocale(EnvironmentLocale("LC_TIME"))) {
      const char* date = nl_langinfo_l(D_FMT, time);
      const char* clock = nl_langinfo_l(T_FMT, time);
      if (date != nullptr && *date != '\0' && clock != nullptr && *clock != '\0') {
        SetDateTimeFormats(date, clock);
      }
    }
    freelocale(time);
  }
}

ScopedDecimalSeparator::ScopedDecimalSeparator(char separator)
    : saved_(UiLocale::DecimalSeparator()) {
  UiLocale::SetDecimalSeparator(separator);
}

ScopedDecimalSeparator::~ScopedDecimalSeparator() { UiLocale::SetDecimalSeparator(saved_); }

}  // namespace text
