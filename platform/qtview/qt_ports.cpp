/*
 * Carries out the kit's user-interface requests on Qt: message boxes, open and save dialogs, the
 * beep, the busy cursor and event pumping. ShowMessage and RunDialog each build a modal Qt dialog
 * from a request, run it, and turn the answer back into the kit's results. Before a dialog is
 * built, QtFilter turns the kit's filter string into Qt's name-filter syntax. SetCursor records
 * the cursor in cursor_, and the destructor reads that record to undo an override cursor that is
 * still set. The wait methods run Qt's event processing once, and one of them bounds the wait with
 * a timer.
 */
#include "platform/qtview/qt_ports.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qtview {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The title of a box that names none: the title of its kind, in Russian as the window's
// other texts; a plain box carries the application's title.
std::string DefaultTitle(vcl::MsgIcon icon, const std::string& applicationTitle) {
  switch (icon) {
    case vcl::MsgIcon::kError:
      return "Ошибка";
    case vcl::MsgIcon::kWarning:
      return "Предупреждение";
    case vcl::MsgIcon::kInformation:
      return "Информация";
    case vcl::MsgIcon::kConfirmation:
      return "Подтверждение";
    case vcl::MsgIcon::kNone:
      break;
  }
  // kNone, and any value the switch does not list, fall back to the application's title.
  return applicationTitle;
}

}  // namespace

QtUiPorts::QtUiPorts(QWidget* parent, std::string applicationTitle)
    : parent_(parent), applicationTitle_(std::move(applicationTitle)) {}

QtUiPorts::~QtUiPorts() {
  if (cursor_ != vcl::Cursor::kDefault && QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
  }
}

vcl::ModalResult QtUiPorts::ShowMessage(const vcl::MessageBoxRequest& request) {
  QMessageBox box(parent_);
  box.setWindowTitle(
      Q(request.title.empty() ? DefaultTitle(request.icon, applicationTitle_) : request.title));
  box.setText(Q(request.text));
  switch (request.icon) {
    case vcl::MsgIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case vcl::MsgIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case vcl::MsgIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case vcl::MsgIcon::kConfirmation:
      box.setIcon(QMessageBox::Question);
      break;
    case vcl::MsgIcon::kNone:
      break;
  }
  // English captions whatever Qt's translation says, as the window's boxes always had: the
  // window's questions name them («No», «Cancel»).
  struct Key {
    const char* caption;
    QMessageBox::ButtonRole role;
    vcl::ModalResult result;
  };
  std::vector<Key> keys;
  switch (request.buttons) {
    case vcl::MsgButtons::kOk:
      keys = {{"OK", QMessageBox::AcceptRole, vcl::ModalResult::kOk}};
      break;
    case vcl::MsgButtons::kOkCancel:
      keys = {{"OK", QMessageBox::AcceptRole, vcl::ModalResult::kOk},
              {"Cancel", QMessageBox::RejectRole, vcl::ModalResult::kCancel}};
      break;
    case vcl::MsgButtons::kYesNo:
      keys = {{"Yes", QMessageBox::YesRole, vcl::ModalResult::kYes},
              {"No", QMessageBox::NoRole, vcl::ModalResult::kNo}};
      break;
    case vcl::MsgButtons::kYesNoCancel:
      keys = {{"Yes", QMessageBox::YesRole, vcl::ModalResult::kYes},
              {"No", QMessageBox::NoRole, vcl::ModalResult::kNo},
              {"Cancel", QMessageBox::RejectRole, vcl::ModalResult::kCancel}};
      break;
  }
  std::vector<std::pair<QAbstractButton*, vcl::ModalResult>> buttons;
  for (const Key& key : keys) {
    QPushButton* b = box.addButton(QString::fromLatin1(key.caption), key.role);
    buttons.emplace_back(b, key.result);
  }
  // The first key, OK or Yes, is the default; a box with OK alone also answers Escape with kOk.
  box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
  if (request.buttons == vcl::MsgButtons::kOk) box.setEscapeButton(buttons.front().first);
  box.exec();
  for (const auto& [button, result] : buttons) {
    if (box.clickedButton() == button) return result;
  }
  // When no listed key was clicked, as when the box is closed from its frame, CloseResult gives
  // the answer that fits the button set.
  return vcl::CloseResult(request.buttons);
}

std::string QtUiPorts::QtFilter(const std::string& filter) {
  // Pairs of "description|patterns"; patterns separated by ";" become blank-separated.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Going up to size() also pushes the piece after the last bar, so "A|*.a" gives the parts "A"
  // and "*.a", and an empty filter gives one empty part.
  for (std::size_t i = 0; i <= filter.size(); ++i) {
    if (i == filter.size() || filter[i] == '|') {
      parts.push_back(filter.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out;
  // Pairs are taken two at a time, and a lone trailing description is dropped. For example,
  // "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (!out.empty()) out += ";;";
    out += parts[i] + " (" + patterns + ")";
  }
  return out;
}

std::optional<vcl::FileDialogResult> QtUiPorts::RunDialog(bool save,
                                                          const vcl::FileDialogRequest& request) {
  QFileDialog dialog(parent_, Q(request.title), Q(request.initialDir));
  dialog.setLocale(QLocale(QLocale::Russian, QLocale::Russia));  // sizes and dates as the texts
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog takes any name; an open dialog demands an existing file only when fileMustExist
  // is set.
  dialog.setFileMode(
      save ? QFileDialog::AnyFile
           : (request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  // SkipEmptyParts turns an empty filter into no filters at all, and the dialog then keeps its
  // own.
  const QStringList filters = Q(QtFilter(request.filter)).split(";;", Qt::SkipEmptyParts);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; an index out of range leaves Qt's own choice of filter.
    const int index = request.filterIndex - 1;
    if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
  }
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setSizeGripEnabled(request.enableSizing);
  // A cancelled dialog, or one accepted with no file chosen, gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  vcl::FileDialogResult result;
  // The name is encoded the way Qt encodes local file names, not as UTF-8 text.
  result.fileName = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
  // indexOf gives -1 for a filter it does not find, which becomes 0; the request's own index then
  // stands.
  result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (result.filterIndex < 1) result.filterIndex = request.filterIndex;
  return result;
}

std::optional<vcl::FileDialogResult> QtUiPorts::OpenFile(const vcl::FileDialogRequest& request) {
  return RunDialog(false, request);
}

std::optional<vcl::FileDialogResult> QtUiPorts::SaveFile(const vcl::FileDialogRequest& request) {
  return RunDialog(true, request);
}

void QtUiPorts::Beep() { QApplication::beep(); }

void QtUiPorts::SetCursor(vcl::Cursor cursor) {
  // When the cursor is already the current one, the method returns at once, so the override cursor
  // is not set a second time.
  if (cursor == cursor_) return;
  if (cursor_ != vcl::Cursor::kDefault) QApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor_ == vcl::Cursor::kHourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiPorts::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUiPorts::WaitForEvents() {
  // Blocks until at least one event arrives, then handles whatever is pending.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtUiPorts::WaitForEventsFor(double seconds) {
  // The negated test also catches NaN; zero, a negative time or NaN only handles events that are
  // pending, without waiting.
  if (!(seconds > 0)) {
    ProcessEvents();
    return;
  }
  // The timer's event ends the wait when nothing else comes first; never before the deadline.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  // The time is rounded up to whole milliseconds, so 0.0012 s waits 2 ms; the cap of 1e9 ms keeps
  // the value inside an int.
  deadline.start(static_cast<int>(std::min(std::ceil(seconds * 1000), 1e9)));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace qtview
