#pragma once
// The chart toolbar: mirrors a Commander. Buttons, left to right: normal mode, first
// separator, zoom, move, rotate, depth, 3-D view, second separator, edit, copy, print,
// save, then the text label. Edit and print exist for the layout but stay hidden (there
// is no chart editor or printer here). The window inserts its own buttons with
// insertAction() before the action it names.

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include "platform/chart/commander.h"

namespace chart {

enum class ToolButton { Normal, Zoom, Move, Rotate, Depth, View3D, Edit, Copy, Print, Save };

class ChartToolBar : public QToolBar {
  Q_OBJECT

 public:
  // The commander must outlive the toolbar.
  explicit ChartToolBar(Commander& commander, QWidget* parent = nullptr);
  ~ChartToolBar() override;

  Commander& GetCommander() { return commander_; }
  QAction* Action(ToolButton button) const;
  QAction* FirstSeparator() const { return separator1_; }
  QAction* SecondSeparator() const { return separator2_; }
  QAction* LabelAction() const { return labelAction_; }
  QLabel* Label() const { return label_; }

  // Shows the commander's state (mode, bound chart, 3-D switch, label text).
  void Sync();

 private:
  QAction* AddButton(ToolButton id, const char* text, const char* hint, bool checkable);

  Commander& commander_;
  QAction* actions_[10] = {};
  QAction* separator1_ = nullptr;
  QAction* separator2_ = nullptr;
  QAction* labelAction_ = nullptr;
  QLabel* label_ = nullptr;
  bool syncing_ = false;
};

}  // namespace chart
