#pragma once
// The event log: the window's running record of what happens (host messages, calculation
// stages, errors, results files), one dated line per entry in `LogMemo`, with the keys that
// empty it and save it as a CP1251 text file.

#include <string>
#include <string_view>

#include "app/services/shared_services.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/ports.h"

namespace wb {

// The log's texts, as the user sees them.
namespace log_texts {
inline constexpr std::string_view kClearQuestion =
    "Вы действительно хотите очистить журнал событий ?";
inline constexpr std::string_view kSaveTitle = "Сохранение результатов журнала";
inline constexpr std::string_view kSaveFilter = "Текстовые файлы|*.txt|Все файлы|*.*";
inline constexpr std::string_view kSaveDefaultExt = "txt";
inline constexpr std::string_view kCannotWrite = "Ошибка!\nНевозможно записать файл «";
inline constexpr std::string_view kFileNameEnd = "»";
}  // namespace log_texts

class EventLog {
 public:
  EventLog(vcl::Memo& logMemo, SharedServices& services, vcl::MessageBoxPort& boxes,
           vcl::FileDialogPort& files, vcl::CursorPort& cursor, vcl::ClockPort& clock);

  // Appends "date time - text" (a null text counts as empty). Line breaks in the text
  // continue it on further lines.
  void AppendLogText(const char* text);
  void AppendLogLine(std::string_view text);

  // Handler of `ClearLogMemoKey`: asks, and on Yes empties the log.
  void ClearLogMemoKeyClick(vcl::Component& sender);
  // Handler of `SaveLogKey`: asks for a file and writes every line in code page 1251, each
  // ended by CR LF, without byte-order mark. The file takes the place of the old one only
  // once all of it is written; failures are reported in an error box.
  void SaveLogKeyClick(vcl::Component& sender);

 private:
  void ReportFileError(std::string_view head, const std::string& fileName,
                       std::string_view cause = {});

  vcl::Memo& logMemo_;
  SharedServices& services_;
  vcl::MessageBoxPort& boxes_;
  vcl::FileDialogPort& files_;
  vcl::CursorPort& cursor_;
  vcl::ClockPort& clock_;
};

}  // namespace wb
