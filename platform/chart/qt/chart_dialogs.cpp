#include "platform/chart/qt/chart_dialogs.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "platform/chart/qt/chart_editor_dialog.h"
#include "platform/chart/qt/chart_painter.h"

namespace chart {
namespace {

constexpr const char* kPrintTitle = "Печать графика";
constexpr const char* kPrintFailed = "Ошибка!\nНе удалось напечатать график.";

class QtDialogs : public ChartDialogPort {
 public:
  bool EditChart(Chart& chart, QWidget* parent) override {
    ChartEditorDialog dialog(chart, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  bool ChoosePrinter(QPrinter& printer, QWidget* parent) override {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8(kPrintTitle));
    return dialog.exec() == QDialog::Accepted;
  }
  void ShowError(const QString& title, const QString& text, QWidget* parent) override {
    QMessageBox::critical(parent, title, text);
  }
};

}  // namespace

ChartDialogPort& QtChartDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

bool PrintChart(const Chart& chart, QPrinter& printer, std::string* error) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error)
      *error =
          printer.outputFileName().isEmpty() ? "принтер недоступен" : "файл недоступен для записи";
    return false;
  }
  // The chart keeps the size it has on screen, so its texts keep their proportions; the
  // page scales the whole.
  const int width = std::max(chart.Width(), 1);
  const int height = std::max(chart.Height(), 1);
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const double scale = std::min(page.width() / width, page.height() / height);
  painter.translate((page.width() - width * scale) / 2, (page.height() - height * scale) / 2);
  painter.scale(scale, scale);
  PaintChart(chart, painter, width, height);
  return painter.end();
}

bool PrintChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(chart.Width() >= chart.Height() ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
  printer.setDocName(QString::fromUtf8(kPrintTitle));
  if (!port.ChoosePrinter(printer, parent)) return false;
  if (PrintChart(chart, printer)) return true;
  port.ShowError(QString::fromUtf8(kPrintTitle), QString::fromUtf8(kPrintFailed), parent);
  return false;
}

}  // namespace chart
