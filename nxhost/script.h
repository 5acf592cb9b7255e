#pragma once
// The script mode of the host program: one command a line, run in order once no calculation
// runs; boxes and dialogs that come up are answered and reported. The first command that
// fails ends the script: its line is named and the host exits with kScriptFailed.
//
// clang-format off
//   start               run the plug-in (ufusr), then ask how it may be unloaded
//   select part         the part node (all pockets)
//   select P [S]        pocket P, or its strategy S (both from 1)
//   page NAME           the tab of a page clicked (SetupPage, AnalysisPage, CNCPage...)
//   check NAME 0|1      a check box of the workbench window (ZigCheck, LoopCheck, ...); fails
//                       when the box does not take the state (on a page not shown)
//   combo NAME INDEX    an item of a combo box, chosen as the user would; fails when the box
//                       is disabled, not shown or keeps another item
//   click NAME          a button, radio or check box of the workbench window; fails when it is
//                       disabled or not shown, or does not end as the click leaves it (a radio
//                       checked, a check box or toggle key turned over)
//   calculate           the same as click StartCalcPocketKey
//   save FILE           the results through the save dialog, which adds ".syp" to a name
//                       without a suffix; fails unless the workbench reports them saved to the
//                       file the dialog gave it, which is named. FILE must be UTF-8 text: the
//                       dialog holds no other name unchanged
//   screenshot FILE     a PNG of the workbench window, under FILE's very bytes
//   unload              ask how the plug-in may be unloaded, then unload it; fails when it
//                       stays loaded (unsaved results whose save was cancelled)
// clang-format on
//
// Any command during which, or after which before the next, the workbench showed an error
// box or the host a box of its own fails as well: a failed run is not saved as a good one.
// Blank lines and lines beginning with "#" are skipped, and so is a UTF-8 byte-order mark
// at the start. Lines end with LF or CR LF; a lone CR or a NUL byte is refused, as are unknown
// commands and wrong arguments, before any command runs. A script that holds no command does
// nothing. Whatever the plug-in still holds at the end is given up and it is unloaded.

#include <QObject>
#include <cstddef>
#include <string>
#include <vector>

#include "nxhost/host_session.h"
#include "nxhost/workbench_driver.h"

class QTimer;

namespace nxhost {

// The host's exit status when the script failed: it could not be read, a line of it is wrong
// or a command failed.
constexpr int kScriptFailed = 1;
// A script is a few hundred lines; anything far larger is not one and is refused unread.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

struct Command {
  int line = 0;
  std::vector<std::string> words;
};

// The commands of a script text; on error `error` names the line.
std::vector<Command> ParseScript(const std::string& text, std::string& error);

// The text of a script file: only a regular file of at most kMaxScriptBytes. Empty on
// success, else what is wrong with the file.
std::string ReadScriptFile(const std::string& path, std::string& text);

class ScriptRunner : public QObject {
 public:
  ScriptRunner(HostSession& session, std::vector<Command> commands);
  // Runs the commands from the event loop and quits it at the end.
  void Begin();
  // 0 when every command did what it was asked, kScriptFailed once one failed (the rest
  // were not run).
  int Status() const { return status_; }
  // After the last command: the plug-in goes, its unsaved results given up.
  void UnloadAtEnd();

 private:
  void Tick();
  void AnswerWaiting();
  // The host's boxes shown since the last look: reported, and counted against the command.
  void TakeHostBoxes();
  std::string Execute(const Command& command);
  void Report(const std::string& text);
  // Ends the script at `command`, which failed.
  void Fail(const Command& command, const std::string& error);

  HostSession& session_;
  std::vector<Command> commands_;
  WorkbenchDriver driver_;
  QTimer* timer_ = nullptr;
  std::size_t next_ = 0;
  const Command* last_ = nullptr;  // the command that ran last
  // Error boxes shown since the last command began.
  std::vector<std::string> errorBoxes_;
  bool inCommand_ = false;
  bool finished_ = false;
  int status_ = 0;
};

}  // namespace nxhost
