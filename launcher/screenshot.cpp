#include "launcher/screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "api/workbench_api.h"
#include "launcher/launcher_window.h"
#include "platform/qtview/picture_file.h"

namespace launcher {

namespace {

// The workbench window: the shown top-level window named after the workbench's form.
QWidget* WorkbenchWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("Form1") && w->isVisible()) return w;
  }
  return nullptr;
}

bool Ready(LauncherWindow& launcher, QWidget* window) {
  return launcher.WorkbenchShown() && window != nullptr && window->windowHandle() != nullptr &&
         window->windowHandle()->isExposed();
}

}  // namespace

void TakeScreenshot(LauncherWindow& launcher, const std::string& fileName,
                    std::function<void()> failed) {
  // Nobody is there to answer a box (a results file that cannot be read, a settings file
  // that cannot be written at close): each one is reported and closed as the user closing
  // it would, for as long as the program runs. An error box is a failure the run reports.
  auto* boxes = new QTimer(QCoreApplication::instance());
  QObject::connect(boxes, &QTimer::timeout, [failed] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      const auto* box = qobject_cast<QMessageBox*>(modal);
      const bool error = box != nullptr && box->icon() == QMessageBox::Critical;
      std::fprintf(stderr, "SynavorStandalone: closed %s: %s\n", error ? "an error box" : "a box",
                   box != nullptr ? box->text().toUtf8().constData()
                                  : modal->windowTitle().toUtf8().constData());
      modal->close();
      if (error) failed();
    }
  });
  boxes->start(10);

  auto* poll = new QTimer(&launcher);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(poll, &QTimer::timeout, &launcher, [&launcher, fileName, failed, poll, clock] {
    if (QApplication::activeModalWidget() != nullptr) return;  // closed by the other timer
    QWidget* window = WorkbenchWindow();
    const bool timedOut = clock->elapsed() > 30000;
    if (!Ready(launcher, window) && !timedOut) return;
    poll->stop();
    poll->deleteLater();
    delete clock;
    int status = 1;
    if (window == nullptr || timedOut) {
      std::fprintf(stderr, "SynavorStandalone: the workbench window did not show\n");
    } else {
      // Layout requests and paints still queued are served first.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      const qtview::PictureSave saved = qtview::SavePicture(window->grab().toImage(), fileName);
      if (saved) {
        status = 0;
        // Which window was taken: its caption names the results file it shows.
        std::printf("SynavorStandalone: %s: «%s»\n", fileName.c_str(),
                    window->windowTitle().toUtf8().constData());
      } else if (saved.outcome == qtview::PictureSave::kNotEncoded) {
        std::fprintf(stderr, "SynavorStandalone: cannot encode the picture for %s\n",
                     fileName.c_str());
      } else {
        std::fprintf(stderr, "SynavorStandalone: cannot write %s: %s\n", fileName.c_str(),
                     std::strerror(saved.write.error));
      }
    }
    if (status != 0) failed();
    // A closed question about unsaved results keeps the window: the run ends all the same.
    if (!launcher.close() && launcher.isVisible() && UnloadWorkbench(0) == 1) {
      QCoreApplication::quit();
    }
  });
  poll->start(10);
}

}  // namespace launcher
