#pragma once
// Pictures and data of a chart leave the program here: files (PNG, BMP, text), the clipboard
// and the export dialog. Every file is written whole through the replacement file: the old
// file stays as it was when the new one cannot be written.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/chart/chart.h"
#include "platform/chart/qt/chart_dialogs.h"
#include "platform/fs/replacement_file.h"

namespace chart {

enum class ImageFormat { Png, Bmp };

// What the export dialog saves: a picture in one of two formats, or the series' data as text.
enum class ExportKind { Png, Bmp, Text };

// The format a file name asks for by its extension (PNG unless it ends in ".bmp").
ImageFormat ImageFormatOf(const QString& path);

// The picture of the chart drawn at the size given, encoded in the format.
QByteArray ChartImageBytes(const Chart& chart, int width, int height, ImageFormat format);

// Writes the chart drawn at its own size (or the size given). On failure the result says
// which step failed, and `error` gets the system's reason.
files::SaveResult SaveChartImage(const Chart& chart, const QString& path, ImageFormat format,
                                 std::string* error = nullptr);
files::SaveResult SaveChartImage(const Chart& chart, int width, int height, const QString& path,
                                 ImageFormat format, std::string* error = nullptr);

// The chart's picture onto the clipboard.
void CopyChartToClipboard(const Chart& chart);

// The toolbar's save: asks for a file name and saves the picture (PNG or BMP by the chosen
// filter or the name's extension; a name without extension gets the format's). Returns false
// when cancelled or failed (a failure is shown in an error box).
bool SaveChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent);

// The export dialog's save: asks for a file name and writes the picture of the size given
// or the data; the same rules as above.
bool ExportChartWithDialog(const Chart& chart, ExportKind kind, int width, int height,
                           ChartDialogPort& port, QWidget* parent);

// The export dialog: picture (PNG, BMP) or data (text), with the picture's size; saves to
// a file or copies to the clipboard.
void ShowChartExportDialog(const Chart& chart, QWidget* parent,
                           ChartDialogPort& port = QtChartDialogs());

}  // namespace chart
