/*
 * Shows a chart model in a widget and passes mouse input to a ChartInteraction. Chart changes come
 * through the chart's change listener and are throttled to at most one repaint per
 * kRepaintInterval milliseconds. Each paint keeps the layout and the chart revision it was made
 * for, so mouse handlers reuse that layout until the chart changes. A zoom rectangle being dragged
 * is drawn over the chart in XOR after painting, and resizing passes the widget's size on to the
 * chart.
 */
#include "platform/chart/qt/chart_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/chart/qt/chart_painter.h"

namespace chart {
namespace {

// Any button other than right or middle counts as left.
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
  // The function-local static runs InstallQtTextMeasurer once per process, when the first view is
  // built.
  static const bool installed = (InstallQtTextMeasurer(), true);
  (void)installed;
  repaintLater_.setSingleShot(true);
  connect(&repaintLater_, &QTimer::timeout, this, [this] { update(); });
  // The destructor clears this listener, so the chart never calls into a destroyed view.
  chart_.SetChangeListener([this] { ChartChanged(); });
}

void ChartView::ChartChanged() {
  // A hidden view paints nothing now and is painted afresh when shown.
  const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kRepaintInterval;
  if (!isVisible() || since >= kRepaintInterval) {
    update();
  } else if (!repaintLater_.isActive()) {
    repaintLater_.start(static_cast<int>(kRepaintInterval - since));
  }
}

ChartView::~ChartView() { chart_.SetChangeListener(nullptr); }

ChartLayout ChartView::CurrentLayout() const {
  // The stored layout is reused only while the chart's revision equals the one it was painted at;
  // otherwise a layout is computed at the widget's current size.
  if (painted_ && paintedRevision_ == chart_.Revision()) return layout_;
  return LayoutChart(chart_, width(), height());
}

void ChartView::paintEvent(QPaintEvent*) {
  chart_.TakeChanges();
  // This paint covers any pending change, so a waiting timer is stopped and the interval restarts
  // from now.
  repaintLater_.stop();
  sincePaint_.start();
  QPainter painter(this);
  layout_ = PaintChart(chart_, painter, width(), height());
  painted_ = true;
  paintedRevision_ = chart_.Revision();
  if (auto r = interaction_.ZoomRect()) {
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    // XOR drawing shows the dashed rectangle on any background colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawRect(QRect(r->x, r->y, r->w, r->h));
  }
}

void ChartView::resizeEvent(QResizeEvent* event) {
  // The chart takes the widget's size, so layouts computed from the chart's own width and height
  // match the view.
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
  // Repaints so the zoom rectangle or the panned view follows the pointer.
  update();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  interaction_.Release(CurrentLayout(), p.x(), p.y());
  update();
  if (OnMouseUp) OnMouseUp(p.x(), p.y(), event->button());
}

}  // namespace chart
