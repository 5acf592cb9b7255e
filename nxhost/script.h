#pragma once
// The script mode of the host program: one command a line, run in order once no calculation
// runs; boxes and dialogs that come up are answered and reported.
//
//   start                        run the plug-in (ufusr), then ask how it may be unloaded
//   select part                  the part node (all pockets)
//   select P [S]                 pocket P, or its strategy S (both from 1)
//   check NAME 0|1               a check box of the workbench window (ZigCheck, LoopCheck, ...)
//   combo NAME INDEX             an item of a combo box, chosen as the user would
//   click NAME                   a button of the workbench window
//   calculate                    the same as click StartCalcPocketKey
//   save FILE                    the results into FILE
//   screenshot FILE              a PNG of the workbench window
//   unload                       ask how the plug-in may be unloaded, then unload it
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
  // 0 when every command did what it was asked.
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
