#pragma once
// The user's locale as the workbench shows numbers and dates: one process-wide service.
// Numbers in data files never go through it (they always use ".").

#include <string>

namespace text {

class UiLocale {
 public:
  // The decimal separator of numbers shown to and typed by the user. "." until set.
  static char DecimalSeparator();
  static void SetDecimalSeparator(char separator);

  // Inserted between groups of three digits by patterns that ask for it: the locale's, a
  // no-break space (as on a Russian system) where the locale has none.
  static std::string ThousandSeparator();
  static void SetThousandSeparator(std::string separator);

  // strftime patterns of the short date and the long time ("%d.%m.%Y", "%H:%M:%S").
  static std::string ShortDateFormat();
  static std::string LongTimeFormat();
  static void SetDateTimeFormats(std::string shortDate, std::string longTime);

  // Takes separators and date/time patterns from the user's environment (LC_NUMERIC,
  // LC_TIME) without touching the process's C locale. Keeps the defaults for "C"/"POSIX".
  static void InitFromSystem();
};

// Sets the decimal separator for a scope (tests) and restores the previous one.
class ScopedDecimalSeparator {
 public:
  explicit ScopedDecimalSeparator(char separator);
  ~ScopedDecimalSeparator();
  ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
  ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

 private:
  char saved_;
};

}  // namespace text
