#pragma once
// The script mode of the host program: one command a line, run in order once no calculation
// runs; boxes and dialogs that come up are answered and reported. The first command that
// fails ends the script: its line is named and the host exits with status 1.
//
//   start                        run the plug-in (ufusr), then ask how it may be unloaded
//   select part                  the part node (all pockets)
//   select P [S]                 pocket P, or its strategy S (both from 1)
//   page NAME                    the tab of a page clicked (SetupPage, AnalysisPage, CNCPage...)
//   check NAME 0|1               a check box of the workbench window (ZigCheck, LoopCheck, ...);
//                                fails when the box does not take the state (on a page not shown)
//   combo NAME INDEX             an item of a combo box, chosen as the user would; fails when
//                                the box is disabled, not shown or keeps another item
//   click NAME                   a button of the workbench window; fails when it is disabled or
//                                not shown
//   calculate                    the same as click StartCalcPocketKey
//   save FILE                    the results into FILE; fails unless the workbench reports them
//   saved screenshot FILE              a PNG of the workbench window unload ask how the plug-in may
//   be unloaded, then unload it
// Blank lines and lines beginning with "#" are skipped.

#include <QObject>
#include <string>
#include <vector>

#include "nxhost/host_session.h"
#include "nxhost/workbench_driver.h"

class QTimer;

namespace nxhost {

struct Command {
  int line = 0;
  std::vector<std::string> words;
};

// The commands of a script text; on error `error` names the line.
std::vector<Command> ParseScript(const std::string& text, std::string& error);

class ScriptRunner : public QObject {
 public:
  ScriptRunner(HostSession& session, std::vector<Command> commands);
  // Runs the commands from the event loop and quits it at the end.
  void Begin();
  // 0 when every command did what it was asked, 1 once one failed (the rest were not run).
  int Status() const { return status_; }
  // After the last command: the plug-in goes, its unsaved results given up.
  void UnloadAtEnd();

 private:
  void Tick();
  void AnswerWaiting();
  std::string Execute(const Command& command);
  void Report(const std::string& text);

  HostSession& session_;
  std::vector<Command> commands_;
  WorkbenchDriver driver_;
  QTimer* timer_ = nullptr;
  std::size_t next_ = 0;
  bool inCommand_ = false;
  bool finished_ = false;
  int status_ = 0;
};

}  // namespace nxhost
