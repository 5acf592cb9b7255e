/*
 * Builds the chart toolbar from a fixed table of captions and hints, 16-pixel icons drawn in code
 * and a text label, and keeps it in step with a Commander. Clicks either go to the commander
 * (mode, 3-D switch) or act on the chart it has bound (edit, copy, print, save). The commander's
 * listener calls Sync, which checks the current mode's button, enables the chart buttons only
 * while a chart is bound, and sets the label text. While Sync runs, the syncing_ flag keeps the
 * mode and 3-D handlers from sending anything to the commander. Every button's action is stored
 * under its ToolButton value so Action() can find it.
 */
#include "platform/chart/qt/chart_toolbar.h"

#include <QActionGroup>
#include <QPainter>
#include <QPixmap>
#include <tuple>

#include "platform/chart/qt/chart_export.h"
#include "platform/chart/qt/qt_support.h"

namespace chart {
namespace {

// One row of kButtons. The table lists the buttons in ToolButton order, which the constructor
// relies on when it indexes the table by the enum value or by 5 to 9.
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

// The buttons' pictures, so that the row with the window's own buttons fits the design
// width; the captions stay in the tooltips.
QIcon ButtonIcon(ToolButton id) {
  // Every coordinate below is in this 16 by 16 pixel grid on a transparent background.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x20, 0x20, 0x20), blue(0x18, 0x48, 0xC0);
  p.setPen(QPen(ink, 1.2));
  switch (id) {
    case ToolButton::Normal: {  // the mouse pointer
      const QPointF arrow[] = {{4, 1.5},   {4, 13},    {7, 10.5},  {9.5, 15},
                               {11, 14.2}, {8.7, 9.8}, {12.5, 9.8}};
      p.setBrush(Qt::white);
      p.drawPolygon(arrow, 7);
      break;
    }
    case ToolButton::Zoom:  // a magnifier
      p.setPen(QPen(ink, 1.6));
      p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
      p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
      break;
    case ToolButton::Move:  // arrows four ways
      p.setPen(QPen(blue, 1.5));
      p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
      p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
      // Each tuple is an arrow's tip and the far ends of its two head strokes, for the up, down,
      // left and right arrows.
      for (const auto& [tip, a, b] : {std::tuple{QPointF(8, 1.5), QPointF(6, 4), QPointF(10, 4)},
                                      {QPointF(8, 14.5), QPointF(6, 12), QPointF(10, 12)},
                                      {QPointF(1.5, 8), QPointF(4, 6), QPointF(4, 10)},
                                      {QPointF(14.5, 8), QPointF(12, 6), QPointF(12, 10)}}) {
        p.drawLine(tip, a);
        p.drawLine(tip, b);
      }
      break;
    case ToolButton::Rotate:  // a turning arrow
      p.setPen(QPen(blue, 1.6));
      // Qt takes arc angles in sixteenths of a degree: the arc starts at 60 degrees and sweeps
      // 280, leaving an 80-degree gap at the upper right. The head strokes meet at (10.8, 3.2),
      // the arc's start point on the circle of radius 5.5 around (8, 8).
      p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
      p.drawLine(QPointF(10.8, 3.2), QPointF(11.5, 0.8));
      p.drawLine(QPointF(10.8, 3.2), QPointF(13.5, 4.2));
      break;
    case ToolButton::Depth:  // a plane seen into the depth
      p.setBrush(QColor(0xC8, 0xD8, 0xF0));
      {
        const QPointF plane[] = {{1.5, 12.5}, {6, 4}, {14.5, 4}, {10, 12.5}};
        p.drawPolygon(plane, 4);
      }
      p.setPen(QPen(blue, 1.4));
      p.drawLine(QPointF(8, 14.5), QPointF(8, 8));
      break;
    case ToolButton::View3D:  // a cube
      p.setBrush(QColor(0xE8, 0xE8, 0xE8));
      p.drawRect(QRectF(2, 5.5, 8.5, 8.5));
      p.drawLine(QPointF(2, 5.5), QPointF(5.5, 2));
      p.drawLine(QPointF(10.5, 5.5), QPointF(14, 2));
      p.drawLine(QPointF(10.5, 14), QPointF(14, 10.5));
      p.drawLine(QPointF(5.5, 2), QPointF(14, 2));
      p.drawLine(QPointF(14, 2), QPointF(14, 10.5));
      break;
    case ToolButton::Edit: {  // a pencil over a sheet
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 9, 12.5));
      p.setPen(QPen(blue, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6.5, 12), QPointF(14, 4.5));
      p.setPen(QPen(ink, 1));
      p.drawLine(QPointF(5, 13.8), QPointF(6.5, 12));
      break;
    }
    case ToolButton::Copy:  // two sheets
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 8, 10));
      p.drawRect(QRectF(6.5, 4.5, 8, 10));
      break;
    case ToolButton::Print:  // a printer with its sheet
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
      p.setBrush(QColor(0xA0, 0xA0, 0xA0));
      p.drawRect(QRectF(1.5, 6.5, 13, 5.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 10, 8, 4.5));
      break;
    case ToolButton::Save:  // a diskette
      p.setBrush(blue);
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
      p.drawRect(QRectF(3.5, 9, 9, 5.5));
      break;
  }
  return QIcon(pixmap);
}

// The label takes the width of its text only: QLabel's own hint can be far wider for some
// bitmap faces, and the toolbar would then move the label (and its text) out of the row.
class ToolLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Width is the text's advance plus both margins and 4 pixels; the height is QLabel's own.
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text()) + 2 * margin() + 4,
            QLabel::sizeHint().height()};
  }
  // The minimum equals the hint, so the toolbar never squeezes the label below its text width.
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// Only the four 3-D mode buttons map to their own modes; Normal and every other button give
// ToolMode::Normal.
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
  // An exclusive group keeps one mode button checked at a time: checking one unchecks the rest.
  auto* modes = new QActionGroup(this);
  modes->setExclusive(true);
  // Looks up caption and hint by the enum value, adds a checkable button to the group, and
  // connects it to set the matching mode.
  auto addMode = [&](ToolButton id) {
    const ButtonText& b = kButtons[static_cast<int>(id)];
    QAction* a = AddButton(id, b.text, b.hint, true);
    modes->addAction(a);
    connect(a, &QAction::triggered, this, [this, id] {
      if (!syncing_) commander_.SetMode(ModeOf(id));
    });
  };
  addMode(ToolButton::Normal);
  // The separators are kept so the window can insert its own buttons before them.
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
    // Each chart button does nothing while no chart is bound; Sync also disables them then.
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
    if (commander_.Panel()) SaveChartWithDialog(*commander_.Panel(), Dialogs(), this);
  });
  // The label goes last, at the row's end; labelAction_ lets the window insert before it.
  label_ = new ToolLabel(this);
  labelAction_ = addWidget(label_);
  // From here every commander change reaches Sync; the destructor clears the listener so the
  // commander never calls into a destroyed toolbar.
  commander_.SetListener([this] { Sync(); });
  // Shows the commander's state as it is at construction.
  Sync();
}

ChartToolBar::~ChartToolBar() { commander_.SetListener(nullptr); }

QAction* ChartToolBar::AddButton(ToolButton id, const char* text, const char* hint,
                                 bool checkable) {
  // Stores the action under the button's enum value; actions_ has one slot for each of the 10
  // ToolButton values.
  QAction* a = addAction(ButtonIcon(id), QString::fromUtf8(text));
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
  // Checking the mode's button unchecks the others through the exclusive group.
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
  // Only the five chart buttons depend on a bound chart; mode buttons stay enabled.
  for (ToolButton b : {ToolButton::View3D, ToolButton::Edit, ToolButton::Copy, ToolButton::Print,
                       ToolButton::Save}) {
    Action(b)->setEnabled(bound);
  }
  const Chart* panel = commander_.Panel();
  // panel is dereferenced only when bound is true, because && stops at a false bound.
  Action(ToolButton::View3D)->setChecked(bound && panel->View().enabled);
  label_->setText(ToQString(commander_.LabelText()));
  syncing_ = false;
}

}  // namespace chart
