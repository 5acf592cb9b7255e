#pragma once
// Pictures and data of a chart leave the program here: files (PNG, BMP), the clipboard
// and the export dialog.

#include <QString>
#include <QWidget>
#include <string>

#include "platform/chart/chart.h"

namespace chart {

enum class ImageFormat { Png, Bmp };

// The format a file name asks for by its extension (PNG unless it ends in ".bmp").
ImageFormat ImageFormatOf(const QString& path);

// Writes the chart drawn at its own size (or the size given). On failure returns false
// and puts the reason into `error`.
bool SaveChartImage(const Chart& chart, const QString& path, ImageFormat format,
                    std::string* error = nullptr);
bool SaveChartImage(const Chart& chart, int width, int height, const QString& path,
                    ImageFormat format, std::string* error = nullptr);

// The chart's picture onto the clipboard.
void CopyChartToClipboard(const Chart& chart);

// Asks for a file name and saves the picture (PNG or BMP by the chosen filter). Returns
// false when cancelled or failed (a failure is shown in a message box).
bool SaveChartWithDialog(const Chart& chart, QWidget* parent);

// The export dialog: picture (PNG, BMP) or data (text), with the picture's size; saves to
// a file or copies to the clipboard.
void ShowChartExportDialog(const Chart& chart, QWidget* parent);

}  // namespace chart
