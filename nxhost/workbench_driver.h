#pragma once
// Drives the workbench window through its widgets, as a user at the screen would: the pocket
// tree, check boxes, combo boxes, buttons, the save dialog and the boxes it shows.

#include <string>

class QWidget;

namespace nxhost {

class WorkbenchDriver {
 public:
  // The shown workbench window, or null.
  static QWidget* Window();

  // A calculation runs (its Stop key is enabled).
  bool Busy() const;

  // Each answers an empty text, else what went wrong.
  // pocket 0: the part node (all pockets); strategy 0: the pocket itself (both 1-based).
  std::string Select(int pocket, int strategy);
  // The tab of page `name` clicked (the page control that holds it must be shown).
  std::string ShowPage(const std::string& name);
  std::string SetCheck(const std::string& name, bool checked);
  std::string ChooseItem(const std::string& name, int index);
  std::string Click(const std::string& name);
  // The results through the save dialog, answered with `file` (made absolute against the
  // host's folder); `savedTo` is the file the dialog gave the workbench, which adds the
  // default suffix to a name without one.
  std::string Save(const std::string& file, std::string& savedTo);
  std::string Screenshot(const std::string& file);
  // Pocket nodes in the tree.
  int PocketCount() const;

  // Answers a modal dialog or box that waits for the user: a save dialog gets the file asked
  // for, a box its default button. Its text goes to `report`, and an error box's text also to
  // `errorBox`. False when none was open.
  bool AnswerModal(std::string& report, std::string& errorBox);
  // From now on a box that offers No is answered No: the script is over, and results it did
  // not save are given up rather than asked about with nobody there to name a file.
  void DiscardUnsaved() { discardUnsaved_ = true; }

 private:
  std::string pendingSave_;
  std::string savedAs_;         // the file the save dialog gave the workbench
  int refusedAnswers_ = 0;      // answers the open save dialog did not take
  bool savedReported_ = false;  // the workbench's box said the pending save was written
  bool discardUnsaved_ = false;
};

}  // namespace nxhost
