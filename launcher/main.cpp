// SynavorStandalone [RESULTS_FILE]
// SynavorStandalone --screenshot FILE.png [RESULTS_FILE]
//   opens the window as usual, saves a PNG of the workbench window once it is shown and laid
//   out, closes the program as the user would (offscreen without a display) and exits 0, or
//   1 when the picture was not saved or an error box came up (each box is closed and its text
//   written to the error output).

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/launcher_window.h"
#include "launcher/screenshot.h"
#include "platform/qtview/has_display.h"
#include "platform/qtview/quiet_notes.h"

int main(int argc, char** argv) {
  std::string screenshot;
  bool wantsScreenshot = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "SynavorStandalone: --screenshot needs a file name\n");
        return 2;
      }
      wantsScreenshot = true;
      screenshot = argv[i + 1];
      break;
    }
  }
  const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
  if (!qtview::HasDisplay() && !platformChosen) {
    if (!wantsScreenshot) {
      std::fprintf(stderr,
                   "SynavorStandalone: no display; run it with --screenshot FILE.png to see "
                   "the window offscreen\n");
      return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  qtview::QuietenStartupNotes();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);

  // The first argument that is not ours names a results file (Qt has taken its own).
  std::string resultsFile;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      ++i;
      continue;
    }
    resultsFile = argv[i];
    break;
  }

  launcher::LauncherWindow window(resultsFile);
  window.show();
  bool failed = false;
  if (wantsScreenshot) {
    QTimer::singleShot(0, &window, [&] {
      launcher::TakeScreenshot(window, screenshot, [&failed] { failed = true; });
    });
  }
  const int loop = app.exec();
  if (failed) {
    std::fprintf(stderr, "SynavorStandalone: the run failed (see above)\n");
    return 1;
  }
  return loop;
}
