#include "platform/chart/qt/chart_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/chart/qt/chart_painter.h"

namespace chart {
namespace {

MouseButton ToButton(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::Right;
  if (b == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}

}  // namespace

ChartView::ChartView(Chart& chart, QWidget* parent)
    : QWidget(parent), chart_(chart), interaction_(chart) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  static const bool installed = (InstallQtTextMeasurer(), true);
  (void)installed;
  chart_.SetChangeListener([this] { update(); });
}

ChartView::~ChartView() { chart_.SetChangeListener(nullptr); }

ChartLayout ChartView::CurrentLayout() const {
  if (painted_) return layout_;
  return LayoutChart(chart_, width(), height());
}

void ChartView::paintEvent(QPaintEvent*) {
  chart_.TakeChanges();
  QPainter painter(this);
  layout_ = PaintChart(chart_, painter, width(), height());
  painted_ = true;
  if (auto r = interaction_.ZoomRect()) {
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawRect(QRect(r->x, r->y, r->w, r->h));
  }
}

void ChartView::resizeEvent(QResizeEvent* event) {
  chart_.SetSize(width(), height());
  QWidget::resizeEvent(event);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(p.x(), p.y(), event->button());
  interaction_.Press(CurrentLayout(), p.x(), p.y(), ToButton(event->button()));
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  if (!interaction_.Dragging()) return;
  const QPoint p = event->position().toPoint();
  interaction_.Move(CurrentLayout(), p.x(), p.y());
  update();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  interaction_.Release(CurrentLayout(), p.x(), p.y());
  update();
  if (OnMouseUp) OnMouseUp(p.x(), p.y(), event->button());
}

}  // namespace chart
