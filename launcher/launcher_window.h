#pragma once
// The launcher's own small window: when first shown it opens the workbench and registers the
// host's two callbacks; closing it ends the program, after the workbench window is gone and
// its settings written.

#include <QWidget>
#include <string>

class QPushButton;

namespace launcher {

class LauncherWindow : public QWidget {
 public:
  // resultsFile: the file the workbench loads (file-system bytes; empty for none).
  explicit LauncherWindow(std::string resultsFile);

  // The workbench window has been opened.
  bool WorkbenchShown() const { return workbenchShown_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();

  std::string resultsFile_;
  QPushButton* button1_;
  bool workbenchShown_ = false;
  bool showPending_ = false;
};

}  // namespace launcher
