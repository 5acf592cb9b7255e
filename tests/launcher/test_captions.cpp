// The launcher's window at its design size: its key's caption fits. Its title, drawn by the
// window manager in a face of its own, is longer than a 208-pixel window's title bar holds
// with the window's own face: the one known case, checked to stay the only one.

#include <gtest/gtest.h>

#include <QApplication>

#include "launcher/launcher_window.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/qt/caption_fit.h"

namespace {

TEST(LauncherCaptions, EveryTextFitsButTheTitle) {
  launcher::LauncherWindow window("");  // never shown: the workbench stays closed
  EXPECT_EQ(window.size(), QSize(200, 98));
  for (const captionfit::Cut& cut : captionfit::CutTexts(window)) ADD_FAILURE() << cut.Describe();
  // Known case: the title needs more than the window is wide.
  EXPECT_GT(window.fontMetrics().horizontalAdvance(window.windowTitle()), window.width());
}

}  // namespace
