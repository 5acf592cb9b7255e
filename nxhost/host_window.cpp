/*
 * Shows the host's small window with the part's name, whether the plug-in is loaded, and buttons
 * that start and unload it through the shared HostSession. A 200 ms timer shows the message boxes
 * the session collected. Closing the window first unloads the plug-in, and the window refuses to
 * close when the plug-in stays loaded.
 */
#include "nxhost/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nxhost {

HostWindow::HostWindow(HostSession& session, const QString& partName)
    : session_(session),
      state_(new QLabel(this)),
      start_(new QPushButton(QStringLiteral("Запустить модуль"), this)),
      unload_(new QPushButton(QStringLiteral("Выгрузить модуль"), this)) {
  setObjectName("nxhost");
  setWindowTitle(QStringLiteral("САМ-система: ") + partName);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Деталь: ") + partName, this));
  layout->addWidget(state_);
  layout->addWidget(start_);
  layout->addWidget(unload_);
  connect(start_, &QPushButton::clicked, this, [this] { StartPlugin(); });
  connect(unload_, &QPushButton::clicked, this, [this] { UnloadPlugin(); });
  // Boxes also come from inside the workbench's own handlers (a reload, a tool path).
  auto* boxes = new QTimer(this);
  connect(boxes, &QTimer::timeout, this, [this] { ShowHostBoxes(); });
  boxes->start(200);
  UpdateState();
}

void HostWindow::StartPlugin() {
  if (!session_.Loaded()) {
    const std::string error = session_.Load();
    if (!error.empty()) {
      QMessageBox::critical(this, windowTitle(), QString::fromStdString(error));
      return;
    }
  }
  session_.Start();
  ShowHostBoxes();
  UpdateState();
}

bool HostWindow::UnloadPlugin() {
  if (!session_.Loaded()) return true;
  // Mode 2 is the unload from the dialog of loaded libraries: this button is that dialog.
  session_.AskUnload();
  // Unload reports false when the library is still loaded afterwards, so the label and the enabled
  // button keep showing it as loaded.
  const bool unloaded = session_.Unload();
  UpdateState();
  return unloaded;
}

void HostWindow::ShowHostBoxes() {
  for (const std::string& box : session_.NewBoxes()) {
    QString text = QString::fromStdString(box);
    // The host's texts mark their line breaks with '*', which are shown here as new lines.
    text.replace(QLatin1Char('*'), QLatin1Char('\n'));
    QMessageBox::information(this, windowTitle(), text);
  }
}

void HostWindow::UpdateState() {
  state_->setText(session_.Loaded() ? QStringLiteral("Модуль загружен")
                                    : QStringLiteral("Модуль не загружен"));
  unload_->setEnabled(session_.Loaded());
}

void HostWindow::closeEvent(QCloseEvent* event) {
  // The workbench kept its window with unsaved results: the session goes on.
  if (!UnloadPlugin()) {
    // Ignoring the event keeps the window, and with it the application, running while the plug-in
    // is still served.
    event->ignore();
    return;
  }
  event->accept();
  // main turns off quitting when the last window closes, so the application ends only here.
  QCoreApplication::quit();
}

}  // namespace nxhost
