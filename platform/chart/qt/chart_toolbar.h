#pragma once
// The chart toolbar: mirrors a Commander. Buttons, left to right: normal mode, first
// separator, zoom, move, rotate, depth, 3-D view, second separator, edit (the chart
// editor), copy, print, save, then the text label. The window inserts its own buttons with
// insertAction() before the action it names.

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include "platform/chart/commander.h"
#include "platform/chart/qt/chart_dialogs.h"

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

  // The dialogs of the edit, print and save buttons (null: Qt's own).
  void SetDialogPort(ChartDialogPort* port) { dialogs_ = port; }

 private:
  QAction* AddButton(ToolButton id, const char* text, const char* hint, bool checkable);
  ChartDialogPort& Dialogs() const { return dialogs_ ? *dialogs_ : QtChartDialogs(); }

  Commander& commander_;
  QAction* actions_[10] = {};
  QAction* separator1_ = nullptr;
  QAction* separator2_ = nullptr;
  QAction* labelAction_ = nullptr;
  QLabel* label_ = nullptr;
  bool syncing_ = false;
  ChartDialogPort* dialogs_ = nullptr;
};

}  // namespace chart
