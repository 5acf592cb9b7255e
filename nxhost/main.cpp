// nxhost PART_FILE [--plugin LIBRARY] [--script FILE | --screenshot FILE.png]
//
// Plays the CAM system for the plug-in: loads the part file into the stand-in host API, loads
// the plug-in (libCavitor.so beside this program unless --plugin names another), starts it as
// the user would and serves the windows until the host window is closed, then unloads the
// plug-in cleanly. --script runs a script of commands (nxhost/script.h) and exits with 0 when
// every command succeeded, 1 when the script failed (it could not be read, a line is wrong or a
// command failed); --screenshot starts the plug-in, saves a PNG of the workbench window and
// unloads. Both run offscreen when there is no display. Wrong arguments, a part file or a
// plug-in that cannot be loaded exit with 2.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "nxhost/host_session.h"
#include "nxhost/host_window.h"
#include "nxhost/script.h"
#include "nxopen/standin.h"
#include "platform/qtview/has_display.h"
#include "platform/qtview/quiet_notes.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: nxhost PART_FILE [--plugin LIBRARY] [--script FILE | --screenshot "
               "FILE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string partFile, plugin, scriptFile, screenshot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--plugin" || a == "--script" || a == "--screenshot") && i + 1 < argc) {
      std::string& target = a == "--plugin" ? plugin : a == "--script" ? scriptFile : screenshot;
      target = argv[++i];
    } else if (!a.empty() && a[0] != '-' && partFile.empty()) {
      partFile = a;
    } else {
      return Usage();
    }
  }
  if (partFile.empty() || (!scriptFile.empty() && !screenshot.empty())) return Usage();

  const bool scripted = !scriptFile.empty() || !screenshot.empty();
  std::vector<nxhost::Command> commands;
  if (!scriptFile.empty()) {
    std::string scriptText;
    const std::string error = nxhost::ReadScriptFile(scriptFile, scriptText);
    if (!error.empty()) {
      std::fprintf(stderr, "nxhost: cannot read %s: %s\n", scriptFile.c_str(), error.c_str());
      return nxhost::kScriptFailed;
    }
    std::string lineError;
    commands = nxhost::ParseScript(scriptText, lineError);
    if (!lineError.empty()) {
      std::fprintf(stderr, "nxhost: %s: %s\n", scriptFile.c_str(), lineError.c_str());
      std::fprintf(stderr, "nxhost: the script stopped before its first command\n");
      return nxhost::kScriptFailed;
    }
  } else if (!screenshot.empty()) {
    // The name is data, whatever bytes it holds: never read as script text.
    commands = {{1, {"start"}}, {2, {"screenshot", screenshot}}, {3, {"unload"}}};
  }

  if (!qtview::HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    if (!scripted) {
      std::fprintf(stderr,
                   "nxhost: no display; run it with --screenshot FILE.png or --script FILE\n");
      return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  const std::string partError = nxopen::LoadPartFile(partFile);
  if (!partError.empty()) {
    std::fprintf(stderr, "nxhost: %s\n", partError.c_str());
    return 2;
  }

  // Qt reads options of its own from the command line (-plugin, -style...): it gets none.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  qtview::QuietenStartupNotes();
  QApplication app(qtArgc, qtArgv);
  app.setQuitOnLastWindowClosed(false);
  if (plugin.empty()) {
    plugin =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/libCavitor.so").toStdString();
  }
  // A script's runner outlives the session: whatever the plug-in asks as it goes is answered.
  std::unique_ptr<nxhost::ScriptRunner> runner;
  nxhost::HostSession session(plugin);
  const std::string loadError = session.Load();
  if (!loadError.empty()) {
    std::fprintf(stderr, "nxhost: %s\n", loadError.c_str());
    return 2;
  }

  int status = 0;
  if (scripted) {
    runner = std::make_unique<nxhost::ScriptRunner>(session, std::move(commands));
    runner->Begin();
    app.exec();
    runner->UnloadAtEnd();  // the workbench window goes while Qt still lives
    status = runner->Status();
  } else {
    nxhost::HostWindow window(session, QFile::decodeName(partFile.c_str()));
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.StartPlugin(); });
    app.exec();
    session.Unload();
  }
  return status;
}
