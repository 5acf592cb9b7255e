#pragma once
// The chart editor of the toolbar's edit button: the chart's title, the axes' titles and
// ranges, the series' visibility and colours, the legend and the 3-D view, over
// ChartProperties. OK writes them into the chart (which redraws); Cancel changes nothing.

#include <QDialog>

#include "platform/chart/chart_properties.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace chart {

class ChartEditorDialog : public QDialog {
 public:
  // The chart must outlive the dialog.
  ChartEditorDialog(Chart& chart, QWidget* parent = nullptr);

  // The values as the dialog holds them now.
  ChartProperties Properties() const;

  void accept() override;

 private:
  QWidget* BuildChartPage();
  QWidget* BuildAxesPage();
  QWidget* BuildSeriesPage();
  void ShowAxis(int index);
  void KeepAxis() const;
  void ShowSeriesColor(int row);
  void KeepSeriesColor(int comboIndex);
  void Check();

  Chart& chart_;
  mutable ChartProperties properties_;
  int axis_ = -1;

  QPlainTextEdit* title_ = nullptr;
  QCheckBox* titleVisible_ = nullptr;
  QCheckBox* legend_ = nullptr;
  QCheckBox* view3D_ = nullptr;
  QComboBox* axes_ = nullptr;
  QLineEdit* axisTitle_ = nullptr;
  QCheckBox* axisTitleVisible_ = nullptr;
  QCheckBox* automatic_ = nullptr;
  QDoubleSpinBox* minimum_ = nullptr;
  QDoubleSpinBox* maximum_ = nullptr;
  QListWidget* series_ = nullptr;
  QComboBox* color_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace chart
