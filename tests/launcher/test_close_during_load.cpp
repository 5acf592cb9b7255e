// The launcher's window closed while the workbench reads a large results file: the close
// stops the load, waits for it to leave the stack, and then ends the program as usual.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <filesystem>

#include "launcher/launcher_window.h"
#include "model/results/results_file.h"
#include "tests/results/results_fixture.h"

namespace {

namespace fs = std::filesystem;

QWidget* WorkbenchWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("Form1") && w->isVisible()) return w;
  }
  return nullptr;
}

TEST(LauncherClose, CloseDuringALoadStopsItAndTheProgramEnds) {
  const fs::path dir = wb::testing::ScratchDir("close-during-load");
  const fs::path file = dir / "large.syp";
  {
    // Nine operations of twelve 256 KB streams: a hundred progress reports, each pumping.
    const wb::ResultsDocument doc =
        wb::testing::OnePocket(9, std::vector<std::int64_t>(12, 1 << 18));
    ASSERT_EQ(wb::WriteResultsFile(file, doc.SettingsBlock, doc.Saved()).Code,
              wb::ResultsFileCode::kOk);
  }
  const fs::path settings =
      QCoreApplication::applicationFilePath().toStdString() + ".ini";  // beside the program
  fs::remove(settings);

  launcher::LauncherWindow window(file.string());
  window.show();
  bool closedDuringLoad = false;
  bool closedAtOnce = true;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* form = WorkbenchWindow();
    auto* bar = form != nullptr ? form->findChild<QProgressBar*>("ProgressBar") : nullptr;
    if (!closedDuringLoad && bar != nullptr && bar->isEnabled() && bar->value() > 0 &&
        bar->value() < 100) {
      closedDuringLoad = true;
      closedAtOnce = window.close();
    }
  });
  watch.start(0);
  bool hung = false;
  QTimer::singleShot(300000, [&] {  // a guard against a hang, not a measure
    hung = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  watch.stop();

  ASSERT_FALSE(hung);
  EXPECT_TRUE(closedDuringLoad);
  EXPECT_FALSE(closedAtOnce);  // the load was on the stack: the window went once it left
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(WorkbenchWindow(), nullptr);
  EXPECT_TRUE(fs::exists(settings));  // the workbench went the usual way
  fs::remove(settings);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
