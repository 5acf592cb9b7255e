#include "platform/chart/qt/chart_export.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/chart/data_export.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/qt/qt_support.h"

namespace chart {
namespace {

// Texts of the export's dialogs.
constexpr const char* kSaveTitle = "Сохранение графика";
constexpr const char* kImageFilters = "Рисунок PNG (*.png);;Рисунок BMP (*.bmp)";
constexpr const char* kExportTitle = "Экспорт графика";
constexpr const char* kFormatLabel = "Формат:";
constexpr const char* kWidthLabel = "Ширина:";
constexpr const char* kHeightLabel = "Высота:";
constexpr const char* kFormatPng = "Рисунок PNG";
constexpr const char* kFormatBmp = "Рисунок BMP";
constexpr const char* kFormatText = "Данные (текст)";
constexpr const char* kSaveButton = "Сохранить...";
constexpr const char* kCopyButton = "Копировать";
constexpr const char* kCloseButton = "Закрыть";
constexpr const char* kTextFilter = "Текст (*.txt)";
constexpr const char* kSaveFailed = "Ошибка!\nНе удалось сохранить файл «%1».";

void ShowFailure(QWidget* parent, const QString& path) {
  QMessageBox::critical(parent, QString::fromUtf8(kSaveTitle),
                        QString::fromUtf8(kSaveFailed).arg(path));
}

}  // namespace

ImageFormat ImageFormatOf(const QString& path) {
  return path.endsWith(".bmp", Qt::CaseInsensitive) ? ImageFormat::Bmp : ImageFormat::Png;
}

bool SaveChartImage(const Chart& chart, const QString& path, ImageFormat format,
                    std::string* error) {
  return SaveChartImage(chart, chart.Width(), chart.Height(), path, format, error);
}

bool SaveChartImage(const Chart& chart, int width, int height, const QString& path,
                    ImageFormat format, std::string* error) {
  // BMP pictures are 24-bit, PNG ones keep the 32-bit image without alpha.
  QImage image = RenderChartImage(chart, width, height);
  if (format == ImageFormat::Bmp) image = image.convertToFormat(QImage::Format_RGB888);
  QImageWriter writer(path, format == ImageFormat::Bmp ? "bmp" : "png");
  if (writer.write(image)) return true;
  if (error) *error = writer.errorString().toStdString();
  QFile::remove(path);  // no half-written picture stays behind
  return false;
}

void CopyChartToClipboard(const Chart& chart) {
  QApplication::clipboard()->setImage(RenderChartImage(chart));
}

bool SaveChartWithDialog(const Chart& chart, QWidget* parent) {
  QString filter;
  const QString path = QFileDialog::getSaveFileName(parent, QString::fromUtf8(kSaveTitle), {},
                                                    QString::fromUtf8(kImageFilters), &filter);
  if (path.isEmpty()) return false;
  const ImageFormat format = filter.contains("bmp") || path.endsWith(".bmp", Qt::CaseInsensitive)
                                 ? ImageFormat::Bmp
                                 : ImageFormat::Png;
  if (SaveChartImage(chart, path, format)) return true;
  ShowFailure(parent, path);
  return false;
}

void ShowChartExportDialog(const Chart& chart, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromUtf8(kExportTitle));
  auto* format = new QComboBox(&dialog);
  format->addItems({QString::fromUtf8(kFormatPng), QString::fromUtf8(kFormatBmp),
                    QString::fromUtf8(kFormatText)});
  auto* width = new QSpinBox(&dialog);
  auto* height = new QSpinBox(&dialog);
  width->setRange(16, 8192);
  height->setRange(16, 8192);
  width->setValue(std::max(chart.Width(), 16));
  height->setValue(std::max(chart.Height(), 16));
  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8(kFormatLabel), format);
  form->addRow(QString::fromUtf8(kWidthLabel), width);
  form->addRow(QString::fromUtf8(kHeightLabel), height);
  auto* save = new QPushButton(QString::fromUtf8(kSaveButton), &dialog);
  auto* copy = new QPushButton(QString::fromUtf8(kCopyButton), &dialog);
  auto* close = new QPushButton(QString::fromUtf8(kCloseButton), &dialog);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(copy);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addLayout(buttons);
  auto sizeEnabled = [=] {
    width->setEnabled(format->currentIndex() < 2);
    height->setEnabled(format->currentIndex() < 2);
  };
  QObject::connect(format, &QComboBox::currentIndexChanged, &dialog, sizeEnabled);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(copy, &QPushButton::clicked, &dialog, [&] {
    if (format->currentIndex() == 2) {
      QApplication::clipboard()->setText(ToQString(ExportSeriesData(chart)));
    } else {
      QApplication::clipboard()->setImage(RenderChartImage(chart, width->value(), height->value()));
    }
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    const int kind = format->currentIndex();
    const QString filter = QString::fromUtf8(kind == 0   ? "Рисунок PNG (*.png)"
                                             : kind == 1 ? "Рисунок BMP (*.bmp)"
                                                         : kTextFilter);
    const QString path =
        QFileDialog::getSaveFileName(&dialog, QString::fromUtf8(kExportTitle), {}, filter);
    if (path.isEmpty()) return;
    bool ok;
    if (kind == 2) {
      QFile file(path);
      const std::string data = ExportSeriesData(chart);
      ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(data.data(), static_cast<qint64>(data.size())) ==
               static_cast<qint64>(data.size());
      file.close();
      if (!ok) QFile::remove(path);
    } else {
      ok = SaveChartImage(chart, width->value(), height->value(), path,
                          kind == 1 ? ImageFormat::Bmp : ImageFormat::Png);
    }
    if (!ok) ShowFailure(&dialog, path);
  });
  dialog.exec();
}

}  // namespace chart
