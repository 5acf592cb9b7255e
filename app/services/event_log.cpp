#include "app/services/event_log.h"

#include <cstdio>
#include <memory>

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

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Writes every line and closes the file; false when any byte did not make it.
bool WriteLines(FilePtr file, const vcl::Memo& memo) {
  bool ok = true;
  for (const std::string& line : memo.Lines()) {
    std::string bytes = text::Utf8ToCp1251(line);
    bytes += "\r\n";
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
      ok = false;
      break;
    }
  }
  // The last buffered bytes reach the disk only here: a full disk shows up now.
  if (std::fclose(file.release()) != 0) ok = false;
  return ok;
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

  FilePtr file(std::fopen(fileName.c_str(), "wb"));
  if (file == nullptr) {
    ReportFileError(log_texts::kCannotCreate, fileName);
    return;
  }
  cursor_.SetCursor(vcl::Cursor::kHourGlass);
  const bool written = WriteLines(std::move(file), logMemo_);
  cursor_.SetCursor(vcl::Cursor::kDefault);
  if (!written) ReportFileError(log_texts::kCannotWrite, fileName);
}

void EventLog::ReportFileError(std::string_view head, const std::string& fileName) {
  services_.BeepUnlessSilent();
  boxes_.ShowMessage({std::string(head) + fileName + std::string(log_texts::kFileNameEnd),
                      std::string(), vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

}  // namespace wb
