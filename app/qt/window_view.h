#pragma once
// The Qt window of TForm1 in its face and font colour: the mirrored controls, a chart view over
// every chart's place, the chart toolbar with the window's three buttons in its row, the painted
// emulation picture and tool outline, the memory timer, and the charts' export dialog.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/window/form1.h"
#include "platform/chart/qt/chart_toolbar.h"
#include "platform/chart/qt/chart_view.h"
#include "platform/qtview/form_view.h"

class QAction;

namespace wb {

class WindowView {
 public:
  // Builds the widgets of the form; the form must outlive the view.
  explicit WindowView(TForm1& form);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  QWidget* Window() const { return view_->Window(); }
  qtview::FormView& View() const { return *view_; }
  chart::ChartToolBar* ToolBar() const { return toolBar_; }
  chart::ChartView* ChartViewOf(const chart::Chart& chart) const;
  // The toolbar's action of one of the window's three buttons.
  QAction* ActionOf(const vcl::SpeedButton& button) const;

  // The chart pack's export dialog (picture and data) over this window.
  void ShowExportDialog(chart::Chart& chart);

 private:
  class ButtonAction;

  void BuildToolBar();
  void BuildPaintedControls();
  // The file keys of the bottom row have pictures in place of captions.
  void GiveKeysGlyphs();

  TForm1& form_;
  std::unique_ptr<qtview::FormView> view_;
  chart::ChartToolBar* toolBar_ = nullptr;
  std::vector<chart::ChartView*> chartViews_;
  std::vector<std::unique_ptr<ButtonAction>> buttons_;
};

}  // namespace wb
