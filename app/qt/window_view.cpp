/*
 * Builds the Qt widgets of the workbench window around the TForm1 model. A FormView makes the
 * form's controls, and each chart host gets an embedded ChartView. The chart toolbar gains three
 * actions that mirror speed buttons, and two painted widgets show the emulation picture and the
 * tool shape. Models reach their widgets through views and look listeners, which the destructor
 * removes before the widgets go. GiveKeysGlyphs needs the window that view_ creates, so it runs
 * after the form view exists.
 */
#include "app/qt/window_view.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/pages/cnc_page.h"
#include "app/qt/shape_brush.h"
#include "platform/chart/qt/chart_export.h"
#include "platform/qtview/qt_locale.h"
#include "platform/qtview/qt_palette.h"

namespace wb {
namespace {

// The emulation picture: centred, scaled in proportion to fit.
class ImageWidget : public QWidget {
 public:
  ImageWidget(ImageControl& model, QWidget* parent) : QWidget(parent), model_(model) {
    // Mouse events pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const vcl::Bitmap& b = model_.Picture();
    // Nothing is drawn when the picture has no area or its buffer holds fewer than width×height
    // pixels.
    if (b.width <= 0 || b.height <= 0 ||
        b.argb.size() < static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height)) {
      return;
    }
    // The QImage uses the buffer without copying it; at 4 bytes a pixel, each row is width×4
    // bytes.
    const QImage image(reinterpret_cast<const uchar*>(b.argb.data()), b.width, b.height,
                       b.width * 4, QImage::Format_ARGB32);
    QSize size(b.width, b.height);
    // Keeps the aspect ratio: a 400×300 picture in a 200×200 widget becomes 200×150.
    if (model_.Proportional()) size.scale(width(), height(), Qt::KeepAspectRatio);
    // Centring splits the spare space: 200×150 in 200×200 gives left 0 and top 25.
    const int left = model_.Center() ? (width() - size.width()) / 2 : 0;
    const int top = model_.Center() ? (height() - size.height()) / 2 : 0;
    QPainter p(this);
    p.drawImage(QRect(left, top, size.width(), size.height()), image);
  }

 private:
  ImageControl& model_;
};

// The tool marker: a circle or a rectangle drawn with the model's pen and filled with its brush.
class ShapeWidget : public QWidget {
 public:
  ShapeWidget(ShapeControl& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = model_.PenWidth();
    p.setPen(QPen(qtview::ToQColor(model_.PenColor(), palette()), w));
    p.setBrush(ToQBrush(model_.Brush(), palette()));
    // The shape is inset by half the pen width so the stroke stays inside the widget: a 4-pixel
    // pen on a 20×20 widget draws from 2 to 18.
    const QRectF r = QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    if (model_.Shape() == ShapeKind::kCircle) {
      p.drawEllipse(r);
    } else {
      p.drawRect(r);
    }
  }

 private:
  ShapeControl& model_;
};

// The pictures of the window's toolbar buttons (the hints say what they do).
QIcon ButtonIcon(const std::string& name) {
  // Each icon is drawn on a 16×16 transparent pixmap.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2));
  if (name == "ButtonOptimize") {  // a frame with the picture fitted into it
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(0x18, 0x48, 0xC0), 1.6));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    p.drawLine(QPointF(8, 4), QPointF(8, 12));
    p.drawLine(QPointF(4, 8), QPointF(6, 6)), p.drawLine(QPointF(4, 8), QPointF(6, 10));
    p.drawLine(QPointF(12, 8), QPointF(10, 6)), p.drawLine(QPointF(12, 8), QPointF(10, 10));
  } else if (name == "ButtonBW") {  // half black, half white
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::black);
    // Angles are in sixteenths of a degree. Starting at the top and turning 180° counter-clockwise
    // fills the left half black.
    p.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 180 * 16);
  } else if (name == "CNCExportKey") {  // a program's lines with an arrow leaving them
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(0x18, 0x48, 0xC0), 1));
    for (double y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    p.setPen(QPen(QColor(0x18, 0xA0, 0x30), 1.8));
    p.drawLine(QPointF(8, 12), QPointF(15, 12));
    p.drawLine(QPointF(15, 12), QPointF(12.5, 9.5)),
        p.drawLine(QPointF(15, 12), QPointF(12.5, 14.5));
  } else {  // a sheet with an arrow leaving it
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 9, 11));
    p.setPen(QPen(QColor(0x18, 0xA0, 0x30), 1.8));
    p.drawLine(QPointF(6, 8), QPointF(15, 8));
    p.drawLine(QPointF(15, 8), QPointF(12, 5)), p.drawLine(QPointF(15, 8), QPointF(12, 11));
  }
  return QIcon(pixmap);
}

}  // namespace

// One of the window's buttons in the toolbar row: a QAction that mirrors a speed button.
class WindowView::ButtonAction : public vcl::ControlView {
 public:
  // The action's parent owns it; this object only holds a pointer to it and to the model.
  ButtonAction(vcl::SpeedButton& model, QObject* parent)
      : model_(&model), action_(new QAction(parent)) {
    action_->setObjectName(QString::fromStdString(model.Name()));
    action_->setIcon(ButtonIcon(model.Name()));
    // The connection's context is the action, so the connection ends when the action is destroyed.
    // A model that has already gone makes the click do nothing.
    QObject::connect(action_, &QAction::triggered, action_, [this] {
      if (model_ == nullptr) return;
      model_->UserClick();
      // Syncing after the click shows whatever caption, enabled or down state the click left.
      Sync();
    });
    model.SetView(this);
    Sync();
  }
  ~ButtonAction() override {
    // The model's view is cleared only if it still points here, so a view set later is left in
    // place.
    if (model_ != nullptr && model_->View() == this) model_->SetView(nullptr);
  }

  QAction* Action() const { return action_; }
  const vcl::SpeedButton* Model() const { return model_; }

  void ModelChanged(vcl::Control&, vcl::Change) override { Sync(); }
  void ModelDestroyed(vcl::Control&) override { model_ = nullptr; }

 private:
  void Sync() {
    if (model_ == nullptr) return;
    action_->setText(QString::fromStdString(model_->Caption()));
    action_->setToolTip(QString::fromStdString(model_->Hint()));
    action_->setEnabled(model_->Enabled());
    action_->setCheckable(model_->Toggle());
    // setCheckable comes first, because Qt ignores setChecked on an action that is not checkable.
    action_->setChecked(model_->Down());
  }

  vcl::SpeedButton* model_;
  QAction* action_;
};

WindowView::WindowView(TForm1& form)
    : form_(form), view_(std::make_unique<qtview::FormView>(form)) {
  view_->SetWindowFont(qtview::DesignFont(), qtview::DesignTextColor());
  GiveKeysGlyphs();
  for (ChartHost* host : form_.ChartHosts()) {
    auto* chartView = new chart::ChartView(host->chart);
    chartView->setObjectName(QString::fromStdString(host->chart.Name()));
    chartView->SetCommander(&form_.TeeCommander);
    view_->Embed(host->host, chartView);
    chartViews_.push_back(chartView);
    // The mouse handlers capture the host pointer, drop the mouse button, and call the host's
    // handler only when one is set.
    chartView->OnMouseDown = [host](int x, int y, Qt::MouseButton) {
      if (host->OnMouseDown) host->OnMouseDown(x, y);
    };
    chartView->OnMouseUp = [host](int x, int y, Qt::MouseButton) {
      if (host->OnMouseUp) host->OnMouseUp(x, y);
    };
  }
  BuildToolBar();
  BuildPaintedControls();
  view_->DriveTimer(form_.ShowMemTimer);
}

WindowView::~WindowView() {
  // The listeners capture pointers to the painted widgets, so they are cleared first. Clearing
  // buttons_ unhooks each action from its model.
  form_.EmulationImage.SetLookListener(nullptr);
  form_.ToolShape.SetLookListener(nullptr);
  buttons_.clear();
}

void WindowView::BuildToolBar() {
  toolBar_ = new chart::ChartToolBar(form_.TeeCommander);
  toolBar_->setObjectName("TeeCommander");
  // This order fixes the indices used below: 0 is optimise, 1 is black and white, 2 is export.
  for (vcl::SpeedButton* b : {&form_.ButtonOptimize, &form_.ButtonBW, &form_.ButtonExport}) {
    buttons_.push_back(std::make_unique<ButtonAction>(*b, toolBar_));
  }
  // The row: normal, separator, optimise, zoom .. 3-D, separator, black and white, edit ..
  // save, export, label.
  toolBar_->insertAction(toolBar_->Action(chart::ToolButton::Zoom), buttons_[0]->Action());
  toolBar_->insertAction(toolBar_->Action(chart::ToolButton::Edit), buttons_[1]->Action());
  toolBar_->insertAction(toolBar_->LabelAction(), buttons_[2]->Action());
  // The row holds sixteen items at the design width: smaller text.
  // Its own face, whole: it takes nothing of the window's bold face, which would not fit.
  QFont font(QApplication::font().family());
  font.setPointSizeF(7.5);
  font.setWeight(QFont::Normal);
  toolBar_->setFont(font);
  for (const auto& b : buttons_) {
    // Only these three buttons lose their text and show the icon alone.
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(b->Action()))) {
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
  }
  view_->Embed(form_.TeeCommanderPanel, toolBar_);
}

void WindowView::GiveKeysGlyphs() {
  QStyle* style = Window()->style();
  // Save and load take icons from the style; the CNC export key gets a drawn one.
  const std::pair<const vcl::Button*, QIcon> glyphs[] = {
      {&form_.SaveKey, style->standardIcon(QStyle::SP_DialogSaveButton)},
      {&form_.LoadKey, style->standardIcon(QStyle::SP_DialogOpenButton)},
      {&form_.CNCExportKey, ButtonIcon(form_.CNCExportKey.Name())},
  };
  for (const auto& [key, icon] : glyphs) {
    // A key whose widget is not a QPushButton keeps its look.
    if (auto* button = qobject_cast<QPushButton*>(view_->WidgetOf(*key))) button->setIcon(icon);
  }
}

void WindowView::BuildPaintedControls() {
  auto* image = new ImageWidget(form_.EmulationImage, nullptr);
  view_->Embed(form_.EmulationImage, image);
  // Any change to the model's look schedules a repaint of the widget.
  form_.EmulationImage.SetLookListener([image] { image->update(); });
  auto* shape = new ShapeWidget(form_.ToolShape, nullptr);
  view_->Embed(form_.ToolShape, shape);
  form_.ToolShape.SetLookListener([shape] { shape->update(); });
}

chart::ChartView* WindowView::ChartViewOf(const chart::Chart& c) const {
  for (chart::ChartView* v : chartViews_) {
    // Charts are matched by address, not by name.
    if (&v->GetChart() == &c) return v;
  }
  return nullptr;
}

QAction* WindowView::ActionOf(const vcl::SpeedButton& button) const {
  for (const auto& b : buttons_) {
    if (b->Model() == &button) return b->Action();
  }
  return nullptr;
}

void WindowView::ShowExportDialog(chart::Chart& c) { chart::ShowChartExportDialog(c, Window()); }

}  // namespace wb
