#pragma once
// A widget that shows a chart model and lets the mouse work on it (legend check boxes,
// zoom and pan, and the toolbar's 3-D modes while the toolbar serves this chart).

#include <QWidget>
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
  // The layout of the last paint (or a fresh one when nothing was painted yet).
  ChartLayout CurrentLayout() const;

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
  Chart& chart_;
  ChartInteraction interaction_;
  ChartLayout layout_;
  bool painted_ = false;
};

}  // namespace chart
