#include "nxhost/workbench_driver.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

namespace nxhost {

namespace {

template <typename T>
T* Find(const std::string& name) {
  QWidget* window = WorkbenchDriver::Window();
  return window != nullptr ? window->findChild<T*>(QString::fromStdString(name)) : nullptr;
}

std::string Missing(const std::string& name) { return "no control " + name + " in the window"; }

// Which file a name stands for now; a save that replaced it leaves another one there.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino};
}

}  // namespace

QWidget* WorkbenchDriver::Window() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("Form1") && w->isVisible()) return w;
  }
  return nullptr;
}

bool WorkbenchDriver::Busy() const {
  auto* stop = Find<QWidget>("StopCalcPocketKey");
  return stop != nullptr && stop->isEnabled();
}

int WorkbenchDriver::PocketCount() const {
  auto* tree = Find<QTreeWidget>("PocketTreeView");
  if (tree == nullptr) return 0;
  const int top = tree->topLevelItemCount();
  // With two pockets or more the first node stands for all of them.
  return top > 1 ? top - 1 : top;
}

std::string WorkbenchDriver::Select(int pocket, int strategy) {
  auto* tree = Find<QTreeWidget>("PocketTreeView");
  if (tree == nullptr) return Missing("PocketTreeView");
  const int top = tree->topLevelItemCount();
  const int pockets = PocketCount();
  if (pocket < 0 || pocket > pockets || (pocket == 0 && top < 2) || top == 0) {
    return "no pocket node " + std::to_string(pocket) + " (the tree has " +
           std::to_string(pockets) + " pockets)";
  }
  QTreeWidgetItem* item = tree->topLevelItem(top > 1 ? pocket : 0);
  if (strategy > 0) {
    if (strategy > item->childCount()) {
      return "pocket " + std::to_string(pocket) + " has no strategy node " +
             std::to_string(strategy);
    }
    item = item->child(strategy - 1);
  }
  tree->setFocus();
  tree->setCurrentItem(item);
  return {};
}

std::string WorkbenchDriver::SetCheck(const std::string& name, bool checked) {
  auto* box = Find<QCheckBox>(name);
  if (box == nullptr) return Missing(name);
  if (box->isChecked() != checked) box->click();
  return {};
}

std::string WorkbenchDriver::ChooseItem(const std::string& name, int index) {
  auto* combo = Find<QComboBox>(name);
  if (combo == nullptr) return Missing(name);
  if (index < 0 || index >= combo->count()) return name + " has no item " + std::to_string(index);
  // As the user's choice: the activation signal follows the change.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return {};
}

std::string WorkbenchDriver::Click(const std::string& name) {
  auto* button = Find<QAbstractButton>(name);
  if (button == nullptr) return Missing(name);
  if (!button->isEnabled()) return name + " is disabled";
  button->click();
  return {};
}

std::string WorkbenchDriver::Save(const std::string& file) {
  // An existing file stays until the workbench's own save has written the new one whole.
  const FileIdentity before = IdentityOf(file);
  pendingSave_ = file;
  refusedAnswers_ = 0;
  std::string error = Click("SaveKey");
  pendingSave_.clear();
  if (!error.empty()) return error;
  const FileIdentity after = IdentityOf(file);
  if (!after.exists || after == before) return "the results were not saved to " + file;
  return {};
}

std::string WorkbenchDriver::Screenshot(const std::string& file) {
  QWidget* window = Window();
  if (window == nullptr) return "the workbench window is not shown";
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const QImage picture = window->grab().toImage();
  if (picture.isNull() || !picture.save(QString::fromStdString(file), "PNG")) {
    return "cannot write " + file;
  }
  return {};
}

bool WorkbenchDriver::AnswerModal(std::string& report) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return false;
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    if (!pendingSave_.empty() && dialog->acceptMode() == QFileDialog::AcceptSave) {
      report = "file dialog «" + dialog->windowTitle().toStdString() + "»: " + pendingSave_;
      // selectFile leaves the name field alone while it has the focus, so a dialog that was
      // answered once would keep refusing: the full path goes into the field itself.
      // The script names the file to replace: the dialog does not ask again.
      dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
      dialog->selectFile(QString::fromStdString(pendingSave_));
      if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) {
        field->setText(QString::fromStdString(pendingSave_));
      }
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own protected
      // A dialog that still will not take the name is given up rather than asked forever.
      if (dialog->isVisible() && ++refusedAnswers_ > 100) {
        report += " (refused, dialog closed)";
        dialog->reject();
      }
    } else {
      report = "file dialog «" + dialog->windowTitle().toStdString() + "» cancelled";
      dialog->reject();
    }
    return true;
  }
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    report = "box: " + box->text().toStdString();
    QAbstractButton* no = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      if (box->buttonRole(b) == QMessageBox::NoRole) no = b;
    }
    if (discardUnsaved_ && no != nullptr) {
      report += " (answered No: the script is over)";
      no->click();
    } else if (QAbstractButton* button = box->defaultButton()) {
      button->click();
    } else if (QAbstractButton* escape = box->escapeButton()) {
      escape->click();
    } else {
      box->accept();
    }
    return true;
  }
  report = "closed «" + modal->windowTitle().toStdString() + "»";
  modal->close();
  return true;
}

}  // namespace nxhost
