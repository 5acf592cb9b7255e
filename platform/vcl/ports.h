#pragma once
// What the window needs of the platform, as interfaces: message boxes, file dialogs, beep,
// cursor, message pump, clocks and memory figures. The real implementations live in
// platform/qtview (the UI ones) and system_ports.h (clock, memory); scripted ones for tests
// in scripted_ports.h. The UI decimal separator is text::UiLocale.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace vcl {

// ---- Message boxes ---------------------------------------------------------------------------

enum class MsgIcon { kNone, kError, kWarning, kInformation, kConfirmation };
enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class ModalResult { kNone, kOk, kCancel, kYes, kNo };

struct MessageBoxRequest {
  std::string text;   // "\n" breaks lines
  std::string title;  // empty: the application's title
  MsgIcon icon = MsgIcon::kNone;
  MsgButtons buttons = MsgButtons::kOk;
};

class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;
  // Shows a modal box and returns the button pressed (closing the box counts as Cancel, or
  // No when there is no Cancel, or OK for a one-button box).
  virtual ModalResult ShowMessage(const MessageBoxRequest& request) = 0;
};

// The result a box gives when it is closed without a button.
ModalResult CloseResult(MsgButtons buttons);

// ---- File dialogs ----------------------------------------------------------------------------

struct FileDialogRequest {
  std::string title;
  std::string filter;      // "Текстовые файлы|*.txt|Все файлы|*.*"
  int filterIndex = 1;     // 1-based, as in the filter
  std::string defaultExt;  // without the dot, appended when the name has none
  std::string initialDir;
  std::string fileName;
  bool overwritePrompt = false;  // save: ask before replacing an existing file
  bool fileMustExist = false;    // open
  bool hideReadOnly = false;
  bool enableSizing = true;
};

struct FileDialogResult {
  std::string fileName;  // file-system bytes
  int filterIndex = 1;
};

class FileDialogPort {
 public:
  virtual ~FileDialogPort() = default;
  // nullopt: cancelled.
  virtual std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) = 0;
};

// ---- Beep, cursor, pump ------------------------------------------------------------------------

class BeepPort {
 public:
  virtual ~BeepPort() = default;
  // The system's default message beep.
  virtual void Beep() = 0;
};

enum class Cursor { kDefault, kHourGlass };

// One value for the whole application, not a stack: hourglass, hourglass, default leaves
// the default cursor.
class CursorPort {
 public:
  virtual ~CursorPort() = default;
  virtual void SetCursor(Cursor cursor) = 0;
  virtual Cursor CurrentCursor() const = 0;
};

class PumpPort {
 public:
  virtual ~PumpPort() = default;
  // Serves the events that are waiting, once, and returns.
  virtual void ProcessEvents() = 0;
  // Sleeps until at least one event arrives, then serves the waiting events. The pause loop
  // uses it so that it does not spin.
  virtual void WaitForEvents() = 0;
  // Sleeps until an event arrives or `seconds` have passed, then serves the waiting events.
  // Loops paced by the clock use it so that they answer at once and do not spin meanwhile.
  virtual void WaitForEventsFor(double seconds) = 0;
};

// ---- Clock and memory --------------------------------------------------------------------------

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  // Seconds on a monotonic clock (only differences mean anything).
  virtual double MonotonicSeconds() = 0;
  // The local date and time now.
  virtual std::tm LocalNow() = 0;
};

struct MemoryStatus {
  std::uint64_t availablePhysical = 0;
  std::uint64_t availablePageFile = 0;
  std::uint64_t totalPhysical = 0;
  std::uint64_t totalPageFile = 0;
};

class MemoryPort {
 public:
  virtual ~MemoryPort() = default;
  // The system's memory; nullopt when it cannot be told.
  virtual std::optional<MemoryStatus> SystemMemory() = 0;
  // This process's resident and swapped-out memory in bytes; 0 when unknown.
  virtual std::uint64_t ProcessMemoryInUse() = 0;
};

// The ports a window works with, borrowed from whoever made them.
struct UiPorts {
  MessageBoxPort& boxes;
  FileDialogPort& files;
  BeepPort& beep;
  CursorPort& cursor;
  PumpPort& pump;
  ClockPort& clock;
  MemoryPort& memory;
};

}  // namespace vcl
