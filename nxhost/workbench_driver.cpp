#include "nxhost/workbench_driver.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/qtview/picture_file.h"

namespace nxhost {

namespace {

template <typename T>
T* Find(const std::string& name) {
  QWidget* window = WorkbenchDriver::Window();
  return window != nullptr ? window->findChild<T*>(QString::fromStdString(name)) : nullptr;
}

// How the workbench's box after a successful save of results begins.
constexpr const char* kSavedBoxStart = "Сохранено ";

std::string Missing(const std::string& name) { return "no control " + name + " in the window"; }

bool Exists(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0;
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
  if (box->isChecked() == checked) return {};
  box->click();
  // The window decides: a box that is disabled or on a page not shown keeps its state.
  if (box->isChecked() != checked) {
    return name + " stayed " + (checked ? "unchecked" : "checked") +
           (!box->isEnabled()   ? " (it is disabled)"
            : !box->isVisible() ? " (it is not shown)"
                                : "");
  }
  return {};
}

std::string WorkbenchDriver::ShowPage(const std::string& name) {
  auto* page = Find<QWidget>(name);
  if (page == nullptr) return Missing(name);
  QWidget* control = page->parentWidget();
  QTabBar* tabs = control != nullptr
                      ? control->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
  if (tabs == nullptr) return name + " is not a page";
  if (!control->isVisible()) return name + " is not shown (its page control is not)";
  // The pages sit beside the tab row in the order of their tabs.
  int index = 0;
  for (QObject* child : control->children()) {
    if (child == page) break;
    if (child != tabs && child->isWidgetType()) ++index;
  }
  if (index >= tabs->count()) return name + " has no tab";
  tabs->setCurrentIndex(index);
  // The window decides: a page it keeps from the front stays hidden.
  if (!page->isVisible()) return name + " did not come to the front";
  return {};
}

std::string WorkbenchDriver::ChooseItem(const std::string& name, int index) {
  auto* combo = Find<QComboBox>(name);
  if (combo == nullptr) return Missing(name);
  if (index < 0 || index >= combo->count()) return name + " has no item " + std::to_string(index);
  if (!combo->isEnabled()) return name + " is disabled";
  if (!combo->isVisible()) return name + " is not shown";
  // As the user's choice: the activation signal follows the change.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  if (combo->currentIndex() != index) return name + " did not take item " + std::to_string(index);
  return {};
}

std::string WorkbenchDriver::Click(const std::string& name) {
  auto* button = Find<QAbstractButton>(name);
  if (button == nullptr) return Missing(name);
  if (!button->isEnabled()) return name + " is disabled";
  // A user cannot click what is not shown, and the window ignores such a click.
  if (!button->isVisible()) return name + " is not shown";
  const bool checkable = button->isCheckable();
  // A click checks a radio, checked already or not; it turns a check box or a toggle over.
  const bool wanted = qobject_cast<QRadioButton*>(button) != nullptr || !button->isChecked();
  button->click();
  if (checkable && button->isChecked() != wanted) return name + " did not take the click";
  return {};
}

std::string WorkbenchDriver::Save(const std::string& file, std::string& savedTo) {
  // The dialog reads a relative name against its own folder, the script means the host's.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  pendingSave_ = ec ? file : absolute.string();
  savedAs_.clear();
  refusedAnswers_ = 0;
  savedReported_ = false;
  std::string error = Click("SaveKey");
  pendingSave_.clear();
  if (!error.empty()) return error;
  if (savedAs_.empty())
    return "the results were not saved to " + file + " (no save dialog took it)";
  // The workbench's own word: its box after a save that wrote the whole file, to the name the
  // dialog gave it (with ".syp" added to a name without a suffix: the file the script named
  // may be an old one). The file's identity alone misleads when another process replaced it
  // meanwhile and the file system gave the new file the old one's inode.
  if (!savedReported_ || !Exists(savedAs_)) return "the results were not saved to " + savedAs_;
  savedTo = savedAs_;
  return {};
}

std::string WorkbenchDriver::Screenshot(const std::string& file) {
  QWidget* window = Window();
  if (window == nullptr) return "the workbench window is not shown";
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const qtview::PictureSave saved = qtview::SavePicture(window->grab().toImage(), file);
  if (saved.outcome == qtview::PictureSave::kNotEncoded) return "cannot encode the picture";
  if (!saved) return "cannot write " + file + ": " + std::strerror(saved.write.error);
  return {};
}

bool WorkbenchDriver::AnswerModal(std::string& report, std::string& errorBox) {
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
      if (!dialog->isVisible() && !dialog->selectedFiles().isEmpty()) {
        savedAs_ = QFile::encodeName(dialog->selectedFiles().front()).toStdString();
      }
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
    if (box->icon() == QMessageBox::Critical) errorBox = box->text().toStdString();
    if (!pendingSave_.empty() && box->icon() == QMessageBox::Information &&
        box->text().startsWith(QString::fromUtf8(kSavedBoxStart))) {
      savedReported_ = true;
    }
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
