#pragma once
// A widget that shows a chart model and lets the mouse work on it (legend check boxes,
// zoom and pan, and the toolbar's 3-D modes while the toolbar serves this chart).

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/chart/chart.h"
#include "platform/chart/interaction.h"
#include "platform/chart/layout.h"

namespace chart {

class ChartView : public QWidget {
  Q_OBJECT

 public:
  // The chart must outlive the view.
  explicit ChartView(Chart& chart, QWidget* parent = nullptr);
  ~ChartView() override;

  Chart& GetChart() { return chart_; }
  void SetCommander(Commander* commander) { interaction_.SetCommander(commander); }
  ChartInteraction& Interaction() { return interaction_; }
  // The layout of the last paint (or a fresh one when nothing was painted yet, or the chart
  // has changed since).
  ChartLayout CurrentLayout() const;

  // Changes of the chart repaint the view at most once in this many milliseconds: a
  // calculation that changes its chart at every step shows it at screen pace instead of
  // spending its time painting. The last change is always painted.
  static constexpr int kRepaintInterval = 40;

  // The window's own mouse handlers: run before (press) and after (release) the chart's.
  std::function<void(int x, int y, Qt::MouseButton button)> OnMouseDown;
  std::function<void(int x, int y, Qt::MouseButton button)> OnMouseUp;

  QSize sizeHint() const override { return {400, 250}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ChartChanged();

  Chart& chart_;
  ChartInteraction interaction_;
  ChartLayout layout_;
  bool painted_ = false;
  std::uint64_t paintedRevision_ = 0;
  QElapsedTimer sincePaint_;
  QTimer repaintLater_;
};

}  // namespace chart
