#pragma once
// Date and time as the user's locale writes them (UiLocale's short date and long time).

#include <ctime>
#include <string>

namespace text {

// The short date, a blank and the long time: "13.12.2005 14:03:17" with a Russian locale.
std::string DateTimeToStr(const std::tm& local);

}  // namespace text
