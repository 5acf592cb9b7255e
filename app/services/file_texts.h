#pragma once
// What the messages about a file add when the system names the cause.

#include <cerrno>
#include <string_view>

namespace wb::file_texts {

inline constexpr std::string_view kNameTooLong = "\nСлишком длинное имя файла.";

// The line a message about `error` ends with; empty when the message says enough.
inline std::string_view CauseDetail(int error) {
  return error == ENAMETOOLONG ? kNameTooLong : std::string_view();
}

}  // namespace wb::file_texts
