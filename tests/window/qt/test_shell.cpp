// The window as a host opens it through the library's Qt shell, offscreen: the window state
// from the settings file and from the host's ResizeForm, the state the user leaves written
// back; Qt's own dialogs in Russian with the boxes' Russian titles; and the CNC page's folder
// as the folder of a file dialog that names none. Screenshots of the file dialog and of a
// confirmation box go to window_shell/ beside the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "app/qt/qt_shell.h"
#include "app/workbench.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"

namespace {

namespace fs = std::filesystem;

Qt::WindowStates StateOf(const QWidget& w) {
  return w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

std::string Key(const fs::path& ini, const std::string& key) {
  std::ifstream in(ini);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "missing";
}

// Runs `act` on the first modal widget that opens (a box or a dialog) once it is shown.
void WhenModalOpens(std::function<void(QWidget&)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start(20);
}

bool HasCyrillic(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    out = fs::current_path() / "window_shell";
    fs::create_directories(out);
    start = fs::current_path();
  }
  void TearDown() override {
    bench.Unload(false);
    fs::current_path(start);
  }
  void Open(const std::string& settings) {
    ini = out / "shell_test.ini";
    std::ofstream(ini) << settings;
    bench.ShowForm(nullptr, (out / "shell_test").string(), "");
    QApplication::processEvents();
  }
  QWidget& Window() const { return *shell.Window(); }
  void Shoot(QWidget& w, const std::string& name) {
    const fs::path file = out / (name + ".png");
    EXPECT_TRUE(w.grab().save(QString::fromStdString(file.string()))) << file;
    std::cout << "Screenshot: " << file << "\n";
  }

  fs::path out, ini, start;
  wb::QtWindowShell shell;
  wb::PocketPort pockets;
  wb::Workbench bench{shell, pockets};
};

TEST_F(Shell, WindowStateFromTheSettingsAndTheHostReachesTheWindowAndGoesBack) {
  Open("[Main]\nMainWindowSize=2\n");
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(StateOf(Window()), Qt::WindowMaximized);

  bench.ResizeForm(1);
  QApplication::processEvents();
  // Minimised, and marked maximised for when it comes back.
  EXPECT_EQ(StateOf(Window()), Qt::WindowMinimized | Qt::WindowMaximized);
  // A later show brings the window back as it was before: maximised.
  bench.ShowForm(nullptr, "", "");
  EXPECT_EQ(StateOf(Window()), Qt::WindowMaximized);
  bench.ResizeForm(0);
  QApplication::processEvents();
  EXPECT_EQ(StateOf(Window()), Qt::WindowNoState);
  EXPECT_EQ(Window().size(), QSize(800, 576));
  bench.ResizeForm(3);  // no state: nothing changes
  EXPECT_EQ(StateOf(Window()), Qt::WindowNoState);

  // The user maximises the window; the unload writes what the user left.
  Window().showMaximized();
  QApplication::processEvents();
  bench.Unload(false);
  EXPECT_EQ(Key(ini, "MainWindowSize"), "2");
}

TEST_F(Shell, QtDialogsSpeakRussianAndBoxesHaveRussianTitles) {
  Open("");
  wb::TForm1& f = *bench.Form1();
  QString title;
  QStringList keys;
  WhenModalOpens([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) keys << b->text();
    Shoot(*box, "confirmation_box");
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == "Cancel") b->click();
    }
  });
  const vcl::ModalResult answer =
      f.Ports().boxes.ShowMessage({"Имеются несохраненные результаты расчета. Сохранить их?", "",
                                   vcl::MsgIcon::kConfirmation, vcl::MsgButtons::kYesNoCancel});
  EXPECT_EQ(answer, vcl::ModalResult::kCancel);
  EXPECT_EQ(title, QString::fromUtf8("Подтверждение"));
  keys.sort();
  // The window's questions name their keys in English («No», «Cancel»).
  EXPECT_EQ(keys, (QStringList{"Cancel", "No", "Yes"}));
}

// The folder list makes its folder the current one; a file dialog with no folder of its own
// opens there, and the program converted into it shows in the list.
TEST_F(Shell, ConvertedProgramIsSavedInTheListsFolderAndShowsInTheList) {
  const fs::path folder = out / "programs";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "a.drl", std::ios::binary) << "F12.5\r\nX0 Y0 Z0\r\nX10000\r\n";
  Open("");
  wb::TForm1& f = *bench.Form1();
  f.PageControl1.SetActivePage(&f.AnalysisPage);
  f.PageControl2.SetActivePage(&f.CNCPage);
  f.PageControl2Change(&f.PageControl2);
  f.CNCDirectoryList.SetDirectory(folder.string());
  const auto& items = f.CNCFileList.Items();
  const auto a = std::find(items.begin(), items.end(), "a.drl");
  ASSERT_NE(a, items.end());
  f.CNCFileList.UserSelect(static_cast<int>(a - items.begin()));

  QString dialogFolder;
  QStringList buttons;
  WhenModalOpens([&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    dialogFolder = dialog->directory().absolutePath();
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
    }
    Shoot(*dialog, "file_dialog");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("converted.stp");
    static_cast<QDialog*>(dialog)->accept();
  });
  f.CNCConvertKey.OnClick(f.CNCConvertKey);

  EXPECT_EQ(fs::path(dialogFolder.toStdString()), folder);
  EXPECT_TRUE(fs::exists(folder / "converted.stp"));
  const auto& after = f.CNCFileList.Items();
  EXPECT_NE(std::find(after.begin(), after.end(), "converted.stp"), after.end());
  ASSERT_FALSE(buttons.isEmpty());
  for (const QString& b : buttons) EXPECT_TRUE(HasCyrillic(b)) << b.toStdString();
}

}  // namespace
