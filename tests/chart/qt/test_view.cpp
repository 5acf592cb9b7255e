// The chart widget and the toolbar (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>

#include "platform/chart/qt/chart_toolbar.h"
#include "platform/chart/qt/chart_view.h"
#include "platform/chart/xy_series.h"
#include "qt_app.h"

namespace chart {
namespace {

// Sends one synthetic mouse event straight to the widget. A press or move reports the button as
// held, and a release reports no buttons held, as Qt does once the button is up.
void Click(QWidget& w, QPoint at, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// A chart with one two-point line and a checkbox legend, shown in a 400 by 250 view that reports
// to its own commander. The commander is not bound to the chart here, so tests that need tool
// modes call SetPanel themselves.
class View : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt widgets need a QApplication, so this call must come before the view is made. TestApp
    // returns the same static instance on every call.
    TestApp();
    series = &chart.AddNewSeries<LineSeries>("A");
    series->Add(0, 0);
    series->Add(1, 1);
    chart.GetLegend().visible = true;
    chart.GetLegend().checkBoxes = true;
    // view is declared after chart and commander, so it is destroyed before the objects it is
    // given.
    view = std::make_unique<ChartView>(chart);
    view->resize(400, 250);
    view->SetCommander(&commander);
  }

  Chart chart;
  LineSeries* series = nullptr;
  Commander commander;
  std::unique_ptr<ChartView> view;
};

TEST_F(View, ResizingSetsTheChartSizeAndGrabPaints) {
  // Showing the view and pumping events lets the resize reach the chart, whose size the test then
  // reads.
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(chart.Width(), 400);
  EXPECT_EQ(chart.Height(), 250);
  // grab paints the widget into a pixmap without a display, so the image size shows the paint ran
  // at the view's size.
  const QImage shot = view->grab().toImage();
  EXPECT_EQ(shot.size(), QSize(400, 250));
  EXPECT_FALSE(view->CurrentLayout().legend.Empty());
}

TEST_F(View, LegendClickInRotateModeTogglesAndKeepsTheMode) {
  commander.SetPanel(&chart);
  commander.SetMode(ToolMode::Rotate);
  int downs = 0, ups = 0;
  view->OnMouseDown = [&](int, int, Qt::MouseButton) { ++downs; };
  view->OnMouseUp = [&](int, int, Qt::MouseButton) { ++ups; };
  // The click aims at the centre of the first legend item, taken from the layout the view last
  // computed.
  const Rect r = view->CurrentLayout().legendItems.at(0).rect;
  const QPoint at(r.x + r.w / 2, r.y + r.h / 2);
  Click(*view, at, QEvent::MouseButtonPress);
  Click(*view, at, QEvent::MouseButtonRelease);
  // The click toggles the series off, yet the mode stays Rotate, the view is not turned, and each
  // mouse callback still fires once.
  EXPECT_FALSE(series->Active());
  EXPECT_EQ(commander.Mode(), ToolMode::Rotate);
  EXPECT_FALSE(static_cast<const Chart&>(chart).View().enabled);  // not rotated
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

TEST_F(View, DragInRotateModeTurnsTheView) {
  commander.SetPanel(&chart);
  commander.SetMode(ToolMode::Rotate);
  const ChartLayout l = view->CurrentLayout();
  // Starting 20 pixels inside the plot's corner puts the press on the plot, not on the legend or
  // an axis.
  const QPoint from(l.plot.x + 20, l.plot.y + 20);
  Click(*view, from, QEvent::MouseButtonPress);
  // The move must report the left button as held to turn the view.
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &move);
  Click(*view, from + QPoint(30, 0), QEvent::MouseButtonRelease);
  // At the half degree per pixel the interaction tests show, the 30-pixel drag adds 15 and wraps
  // 360 to 0.
  EXPECT_TRUE(static_cast<const Chart&>(chart).View().enabled);
  EXPECT_EQ(static_cast<const Chart&>(chart).View().rotation, 0);  // 345 + 15
}

TEST_F(View, ToolbarMirrorsTheCommander) {
  // The toolbar is built before the commander has a panel, so the chart actions start disabled.
  ChartToolBar bar(commander);
  EXPECT_FALSE(bar.Action(ToolButton::Copy)->isEnabled());
  EXPECT_FALSE(bar.Action(ToolButton::Edit)->isEnabled());
  // Triggering an action sets the commander's mode, and setting the mode on the commander checks
  // the matching action.
  bar.Action(ToolButton::Rotate)->trigger();
  EXPECT_EQ(commander.Mode(), ToolMode::Rotate);
  commander.SetMode(ToolMode::Depth);
  EXPECT_TRUE(bar.Action(ToolButton::Depth)->isChecked());
  EXPECT_FALSE(bar.Action(ToolButton::Rotate)->isChecked());

  // Binding the chart enables the actions that need one, and View3D then acts on the bound chart.
  commander.SetPanel(&chart);
  EXPECT_TRUE(bar.Action(ToolButton::Save)->isEnabled());
  bar.Action(ToolButton::View3D)->trigger();
  EXPECT_TRUE(static_cast<const Chart&>(chart).View().enabled);
  EXPECT_TRUE(bar.Action(ToolButton::View3D)->isChecked());
  commander.SetLabelText("Поворот");
  EXPECT_EQ(bar.Label()->text(), QString::fromUtf8("Поворот"));

  // The window's own buttons go where it puts them.
  QAction optimize("Оптимизировать", &bar);
  bar.insertAction(bar.Action(ToolButton::Zoom), &optimize);
  const auto actions = bar.actions();
  EXPECT_EQ(actions.indexOf(&optimize), actions.indexOf(bar.FirstSeparator()) + 1);

  // Copy puts a picture of the bound view on the clipboard, at the view's 400 by 250 size.
  bar.Action(ToolButton::Copy)->trigger();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(400, 250));
}

}  // namespace
}  // namespace chart
