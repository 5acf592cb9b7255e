#pragma once
// Pictures and data of a chart leave the program here: files (PNG, BMP, text), the clipboard
// and the export dialog. Every file is written whole through the replacement file: the old
// file stays as it was when the new one cannot be made or written.

#include <QString>
#include <QWidget>

#include "platform/chart/chart.h"
#include "platform/chart/qt/chart_dialogs.h"

namespace chart {

// What the export dialog saves: a picture in one of two formats, or the series' data as text.
enum class ExportKind { Png, Bmp, Text };

// The chart's picture onto the clipboard.
void CopyChartToClipboard(const Chart& chart);

// The toolbar's save: asks for a file name and saves the picture (PNG or BMP by the name's
// suffix when it names one of them, else by the chosen filter; a name without suffix gets the
// filter's). Returns false when cancelled or failed: a failure, a picture that could not be
// made included, is shown in an error box and leaves an old file as it was.
bool SaveChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent);

// The export dialog's save: asks for a file name and writes the picture of the size given
// (in the kind's format unless the name's suffix names the other) or the data; the same rules
// as above.
bool ExportChartWithDialog(const Chart& chart, ExportKind kind, int width, int height,
                           ChartDialogPort& port, QWidget* parent);

// The export dialog: picture (PNG, BMP) or data (text), with the picture's size; saves to
// a file or copies to the clipboard.
void ShowChartExportDialog(const Chart& chart, QWidget* parent,
                           ChartDialogPort& port = QtChartDialogs());

}  // namespace chart
