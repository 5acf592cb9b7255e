/*
 * Keeps the window's event log. Each entry becomes one line in the log memo, prefixed by the local
 * date and time from the clock port. The clear key empties the memo only after a Yes answer. The
 * save key writes every memo line through a replacement file that replaces the old file only on
 * Commit, with an hourglass cursor while it writes. Every failure goes through ReportFileError,
 * which beeps unless sound is off and shows an error box naming the file.
 */
#include "app/services/event_log.h"

#include "platform/fs/file_texts.h"
#include "platform/fs/replacement_file.h"
#include "platform/text/cp1251.h"
#include "platform/text/date_time.h"

namespace wb {

EventLog::EventLog(vcl::Memo& logMemo, SharedServices& services, vcl::MessageBoxPort& boxes,
                   vcl::FileDialogPort& files, vcl::CursorPort& cursor, vcl::ClockPort& clock)
    : logMemo_(logMemo),
      services_(services),
      boxes_(boxes),
      files_(files),
      cursor_(cursor),
      clock_(clock) {}

void EventLog::AppendLogText(const char* text) {
  // A null pointer becomes an empty view, so the line still gets its date, time and separator.
  AppendLogLine(text != nullptr ? std::string_view(text) : std::string_view());
}

void EventLog::AppendLogLine(std::string_view text) {
  std::string line = text::DateTimeToStr(clock_.LocalNow());
  line += " - ";
  line += text;
  logMemo_.AddLine(line);
}

void EventLog::ClearLogMemoKeyClick(vcl::Component& /*sender*/) {
  const vcl::ModalResult answer =
      boxes_.ShowMessage({std::string(log_texts::kClearQuestion), std::string(),
                          vcl::MsgIcon::kConfirmation, vcl::MsgButtons::kYesNo});
  if (answer == vcl::ModalResult::kYes) logMemo_.Clear();
}

namespace {

// Every line of the log in code page 1251, ended by CR LF, written in blocks of some
// 64 KB so that a long log is not held twice.
files::SaveResult WriteLines(files::ReplacementFile& file, const vcl::Memo& memo) {
  // With kBlock at 65536, a block is written out and emptied as soon as a line takes it to 65536
  // bytes or more. The remainder goes out after the loop, even when it is empty.
  constexpr std::size_t kBlock = 1 << 16;
  std::string block;
  for (const std::string& line : memo.Lines()) {
    block += text::Utf8ToCp1251(line);
    block += "\r\n";
    if (block.size() >= kBlock) {
      // The first failed write is returned at once, and no further lines are converted.
      if (const files::SaveResult written = file.Write(block); !written) return written;
      block.clear();
    }
  }
  return file.Write(block);
}

}  // namespace

void EventLog::SaveLogKeyClick(vcl::Component& /*sender*/) {
  vcl::FileDialogRequest request;
  request.title = log_texts::kSaveTitle;
  request.filter = log_texts::kSaveFilter;
  request.defaultExt = log_texts::kSaveDefaultExt;
  request.overwritePrompt = true;
  request.hideReadOnly = true;
  request.enableSizing = true;
  const std::optional<vcl::FileDialogResult> chosen = files_.SaveFile(request);
  if (!chosen) return;
  const std::string& fileName = chosen->fileName;

  auto [file, created] = files::ReplacementFile::Create(fileName);
  if (!file) {
    ReportFileError(files::texts::kCannotCreate, fileName,
                    files::texts::CauseDetail(created.error));
    return;
  }
  cursor_.SetCursor(vcl::Cursor::kHourGlass);
  files::SaveResult written = WriteLines(*file, logMemo_);
  // Commit runs only after every block was written, so a failed write never replaces an existing
  // file.
  if (written) written = file->Commit();
  file.reset();  // a failed write's temporary file goes before the box
  cursor_.SetCursor(vcl::Cursor::kDefault);
  // A failure at the reserving step adds the room detail for its error; any other failure shows
  // the head and file name with no cause.
  if (written.step == files::SaveResult::kNotReserved) {
    ReportFileError(log_texts::kCannotWrite, fileName, files::texts::RoomDetail(written.error));
  } else if (!written) {
    ReportFileError(log_texts::kCannotWrite, fileName);
  }
}

void EventLog::ReportFileError(std::string_view head, const std::string& fileName,
                               std::string_view cause) {
  services_.BeepUnlessSilent();
  boxes_.ShowMessage(
      {std::string(head) + fileName + std::string(log_texts::kFileNameEnd) + std::string(cause),
       std::string(), vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

}  // namespace wb
