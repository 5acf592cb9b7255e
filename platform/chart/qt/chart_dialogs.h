#pragma once
// What the chart toolbar's edit and print buttons ask of the user: the chart editor, the
// print dialog and an error box. The real port shows Qt's dialogs; tests answer in its place.

#include <QString>
#include <string>

#include "platform/chart/chart.h"

class QPrinter;
class QWidget;

namespace chart {

class ChartDialogPort {
 public:
  virtual ~ChartDialogPort() = default;
  // The chart editor over the chart; true when the user's changes were written into it.
  virtual bool EditChart(Chart& chart, QWidget* parent) = 0;
  // The print dialog: the user sets up the printer (or a PDF file); false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent) = 0;
  virtual void ShowError(const QString& title, const QString& text, QWidget* parent) = 0;
};

// The port that shows the dialogs.
ChartDialogPort& QtChartDialogs();

// Paints the chart onto one page of the printer, as large as the page allows in the
// chart's own proportions. False, with the reason, when the printer cannot be opened.
bool PrintChart(const Chart& chart, QPrinter& printer, std::string* error = nullptr);

// The print button: the print dialog, then the chart on one page (landscape unless the
// user chooses otherwise). A failure shows an error box. True when printed.
bool PrintChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent);

}  // namespace chart
