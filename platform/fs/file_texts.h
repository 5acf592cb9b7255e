#pragma once
// What the messages about a file that could not be written say, shared by every place that
// writes one: the head of the box when the file cannot be made, and the lines a message adds
// when the system names the cause.

#include <cerrno>
#include <string_view>

namespace files::texts {

inline constexpr std::string_view kCannotCreate = "Ошибка!\nНевозможно создать файл «";
inline constexpr std::string_view kNameTooLong = "\nСлишком длинное имя файла.";
inline constexpr std::string_view kNoRoom = "\nНедостаточно места на диске.";
inline constexpr std::string_view kSizeLimit = "\nПревышен допустимый размер файла.";

// The line a message about `error` ends with; empty when the message says enough.
inline std::string_view CauseDetail(int error) {
  return error == ENAMETOOLONG ? kNameTooLong : std::string_view();
}

// The line a message adds for a file written in place whose new length would not fit: no
// room on disk or past the file-size limit.
inline std::string_view RoomDetail(int error) { return error == EFBIG ? kSizeLimit : kNoRoom; }

}  // namespace files::texts
