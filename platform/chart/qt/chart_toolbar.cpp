#include "platform/chart/qt/chart_toolbar.h"

#include <QActionGroup>

#include "platform/chart/qt/chart_export.h"
#include "platform/chart/qt/qt_support.h"

namespace chart {
namespace {

struct ButtonText {
  ToolButton id;
  const char* text;
  const char* hint;
};

// Captions and hints of the standard buttons.
constexpr ButtonText kButtons[] = {
    {ToolButton::Normal, "Обычный", "Обычный режим: масштаб рамкой, сдвиг правой кнопкой"},
    {ToolButton::Zoom, "Масштаб", "Масштаб трехмерного вида"},
    {ToolButton::Move, "Сдвиг", "Сдвиг трехмерного вида"},
    {ToolButton::Rotate, "Поворот", "Поворот трехмерного вида"},
    {ToolButton::Depth, "Глубина", "Глубина трехмерного вида"},
    {ToolButton::View3D, "3D", "Трехмерный вид"},
    {ToolButton::Edit, "Правка", "Свойства графика"},
    {ToolButton::Copy, "Копировать", "Копировать график в буфер обмена"},
    {ToolButton::Print, "Печать", "Печать графика"},
    {ToolButton::Save, "Сохранить", "Сохранить график в файле"},
};

ToolMode ModeOf(ToolButton id) {
  switch (id) {
    case ToolButton::Zoom:
      return ToolMode::Zoom;
    case ToolButton::Move:
      return ToolMode::Move;
    case ToolButton::Rotate:
      return ToolMode::Rotate;
    case ToolButton::Depth:
      return ToolMode::Depth;
    default:
      return ToolMode::Normal;
  }
}

}  // namespace

ChartToolBar::ChartToolBar(Commander& commander, QWidget* parent)
    : QToolBar(parent), commander_(commander) {
  auto* modes = new QActionGroup(this);
  modes->setExclusive(true);
  auto addMode = [&](ToolButton id) {
    const ButtonText& b = kButtons[static_cast<int>(id)];
    QAction* a = AddButton(id, b.text, b.hint, true);
    modes->addAction(a);
    connect(a, &QAction::triggered, this, [this, id] {
      if (!syncing_) commander_.SetMode(ModeOf(id));
    });
  };
  addMode(ToolButton::Normal);
  separator1_ = addSeparator();
  addMode(ToolButton::Zoom);
  addMode(ToolButton::Move);
  addMode(ToolButton::Rotate);
  addMode(ToolButton::Depth);
  QAction* view3d = AddButton(ToolButton::View3D, kButtons[5].text, kButtons[5].hint, true);
  connect(view3d, &QAction::triggered, this, [this] {
    if (!syncing_) commander_.Toggle3D();
  });
  separator2_ = addSeparator();
  QAction* edit = AddButton(ToolButton::Edit, kButtons[6].text, kButtons[6].hint, false);
  connect(edit, &QAction::triggered, this, [this] {
    if (commander_.Panel()) Dialogs().EditChart(*commander_.Panel(), this);
  });
  QAction* copy = AddButton(ToolButton::Copy, kButtons[7].text, kButtons[7].hint, false);
  connect(copy, &QAction::triggered, this, [this] {
    if (commander_.Panel()) CopyChartToClipboard(*commander_.Panel());
  });
  QAction* print = AddButton(ToolButton::Print, kButtons[8].text, kButtons[8].hint, false);
  connect(print, &QAction::triggered, this, [this] {
    if (commander_.Panel()) PrintChartWithDialog(*commander_.Panel(), Dialogs(), this);
  });
  QAction* save = AddButton(ToolButton::Save, kButtons[9].text, kButtons[9].hint, false);
  connect(save, &QAction::triggered, this, [this] {
    if (commander_.Panel()) SaveChartWithDialog(*commander_.Panel(), this);
  });
  label_ = new QLabel(this);
  labelAction_ = addWidget(label_);
  commander_.SetListener([this] { Sync(); });
  Sync();
}

ChartToolBar::~ChartToolBar() { commander_.SetListener(nullptr); }

QAction* ChartToolBar::AddButton(ToolButton id, const char* text, const char* hint,
                                 bool checkable) {
  QAction* a = addAction(QString::fromUtf8(text));
  a->setToolTip(QString::fromUtf8(hint));
  a->setCheckable(checkable);
  actions_[static_cast<int>(id)] = a;
  return a;
}

QAction* ChartToolBar::Action(ToolButton button) const {
  return actions_[static_cast<int>(button)];
}

void ChartToolBar::Sync() {
  syncing_ = true;
  const bool bound = commander_.Panel() != nullptr;
  switch (commander_.Mode()) {
    case ToolMode::Normal:
      Action(ToolButton::Normal)->setChecked(true);
      break;
    case ToolMode::Zoom:
      Action(ToolButton::Zoom)->setChecked(true);
      break;
    case ToolMode::Move:
      Action(ToolButton::Move)->setChecked(true);
      break;
    case ToolMode::Rotate:
      Action(ToolButton::Rotate)->setChecked(true);
      break;
    case ToolMode::Depth:
      Action(ToolButton::Depth)->setChecked(true);
      break;
  }
  for (ToolButton b : {ToolButton::View3D, ToolButton::Edit, ToolButton::Copy, ToolButton::Print,
                       ToolButton::Save}) {
    Action(b)->setEnabled(bound);
  }
  const Chart* panel = commander_.Panel();
  Action(ToolButton::View3D)->setChecked(bound && panel->View().enabled);
  label_->setText(ToQString(commander_.LabelText()));
  syncing_ = false;
}

}  // namespace chart
