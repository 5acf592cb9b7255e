#pragma once
// What the chart toolbar's buttons and the export dialog ask of the user: the chart editor,
// the print dialog, the save dialog and an error box. The real port shows Qt's dialogs; tests
// answer in its place.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "platform/chart/chart.h"
#include "platform/fs/replacement_file.h"

class QPrinter;
class QWidget;

namespace chart {

// A save dialog: its title and its filters ("Рисунок PNG (*.png)"), each with the suffix a
// name without one gets when that filter is chosen ("png").
struct SaveFileRequest {
  QString title;
  QStringList filters;
  QStringList suffixes;
};

struct SaveFileChoice {
  QString path;
  int filter = 0;  // index of the filter chosen
};

class ChartDialogPort {
 public:
  virtual ~ChartDialogPort() = default;
  // The chart editor over the chart; true when the user's changes were written into it.
  virtual bool EditChart(Chart& chart, QWidget* parent) = 0;
  // The print dialog: the user sets up the printer (or a PDF file); false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent) = 0;
  // The save dialog; nothing when cancelled.
  virtual std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request,
                                                       QWidget* parent) = 0;
  virtual void ShowError(const QString& title, const QString& text, QWidget* parent) = 0;
};

// The port that shows the dialogs.
ChartDialogPort& QtChartDialogs();

// The name with ".suffix" added when its last part has no "." (as the save dialog adds it).
QString WithSuffix(const QString& path, const QString& suffix);

// The box's text for a file of the chart's that was not saved: one that could not be made
// (with the cause when the system names one), or one whose writing failed.
QString FileFailureText(const QString& path, const files::SaveResult& result);

// The box's text for a picture of the chart that could not be made (too large for the memory
// its pixels or its encoding need), so that no file was written.
QString PictureFailureText(const QString& path);

// Paints the chart onto one page of the printer, as large as the page allows in the
// chart's own proportions. False, with the reason, when the printer cannot be opened.
bool PrintChart(const Chart& chart, QPrinter& printer, std::string* error = nullptr);

// The chart printed into the PDF file the printer names: into a temporary file beside it,
// checked to be a whole PDF and only then renamed over the file.
files::SaveResult PrintChartToFile(const Chart& chart, QPrinter& printer);

// The print button: the print dialog, then the chart on one page (landscape unless the
// user chooses otherwise). A failure shows an error box. True when printed.
bool PrintChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent);

}  // namespace chart
