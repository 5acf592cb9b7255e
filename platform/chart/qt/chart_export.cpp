#include "platform/chart/qt/chart_export.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "platform/chart/data_export.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/qt/qt_support.h"

namespace chart {
namespace {

// Texts of the export's dialogs.
constexpr const char* kSaveTitle = "Сохранение графика";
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
constexpr const char* kPngFilter = "Рисунок PNG (*.png)";
constexpr const char* kBmpFilter = "Рисунок BMP (*.bmp)";

QString Q(const char* text) { return QString::fromUtf8(text); }

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.constData()),
          static_cast<std::size_t>(data.size())};
}

// Asks for the file, adds the suffix of the filter chosen to a name without one, writes what
// `content` makes for that filter and shows a failure.
bool SaveWithDialog(const SaveFileRequest& request, ChartDialogPort& port, QWidget* parent,
                    const std::function<QByteArray(const QString& path, int filter)>& content) {
  const std::optional<SaveFileChoice> chosen = port.ChooseSaveFile(request, parent);
  if (!chosen || chosen->path.isEmpty()) return false;
  const int filter =
      std::clamp<int>(chosen->filter, 0, static_cast<int>(request.suffixes.size()) - 1);
  const QString path = WithSuffix(chosen->path, request.suffixes[filter]);
  const files::SaveResult result =
      files::SaveFile(QFile::encodeName(path).toStdString(), Bytes(content(path, filter)));
  if (!result) port.ShowError(request.title, FileFailureText(path, result), parent);
  return static_cast<bool>(result);
}

}  // namespace

ImageFormat ImageFormatOf(const QString& path) {
  return path.endsWith(".bmp", Qt::CaseInsensitive) ? ImageFormat::Bmp : ImageFormat::Png;
}

QByteArray ChartImageBytes(const Chart& chart, int width, int height, ImageFormat format) {
  // BMP pictures are 24-bit, PNG ones keep the 32-bit image without alpha.
  QImage image = RenderChartImage(chart, width, height);
  if (format == ImageFormat::Bmp) image = image.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format == ImageFormat::Bmp ? "bmp" : "png");
  if (!writer.write(image)) bytes.clear();
  return bytes;
}

files::SaveResult SaveChartImage(const Chart& chart, const QString& path, ImageFormat format,
                                 std::string* error) {
  return SaveChartImage(chart, chart.Width(), chart.Height(), path, format, error);
}

files::SaveResult SaveChartImage(const Chart& chart, int width, int height, const QString& path,
                                 ImageFormat format, std::string* error) {
  const QByteArray bytes = ChartImageBytes(chart, width, height, format);
  const files::SaveResult result =
      bytes.isEmpty() ? files::SaveResult{files::SaveResult::kNotWritten, ENOMEM}
                      : files::SaveFile(QFile::encodeName(path).toStdString(), Bytes(bytes));
  if (!result && error) *error = std::strerror(result.error);
  return result;
}

void CopyChartToClipboard(const Chart& chart) {
  QApplication::clipboard()->setImage(RenderChartImage(chart));
}

bool SaveChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent) {
  const SaveFileRequest request{Q(kSaveTitle), {Q(kPngFilter), Q(kBmpFilter)}, {"png", "bmp"}};
  return SaveWithDialog(request, port, parent, [&](const QString& path, int filter) {
    const ImageFormat format = filter == 1 || ImageFormatOf(path) == ImageFormat::Bmp
                                   ? ImageFormat::Bmp
                                   : ImageFormat::Png;
    return ChartImageBytes(chart, chart.Width(), chart.Height(), format);
  });
}

bool ExportChartWithDialog(const Chart& chart, ExportKind kind, int width, int height,
                           ChartDialogPort& port, QWidget* parent) {
  SaveFileRequest request{Q(kExportTitle), {Q(kPngFilter)}, {"png"}};
  if (kind == ExportKind::Bmp) request = {Q(kExportTitle), {Q(kBmpFilter)}, {"bmp"}};
  if (kind == ExportKind::Text) request = {Q(kExportTitle), {Q(kTextFilter)}, {"txt"}};
  return SaveWithDialog(request, port, parent, [&](const QString&, int) {
    if (kind == ExportKind::Text) {
      const std::string data = ExportSeriesData(chart);
      return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    }
    return ChartImageBytes(chart, width, height,
                           kind == ExportKind::Bmp ? ImageFormat::Bmp : ImageFormat::Png);
  });
}

void ShowChartExportDialog(const Chart& chart, QWidget* parent, ChartDialogPort& port) {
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
    const int index = format->currentIndex();
    const ExportKind kind = index == 2   ? ExportKind::Text
                            : index == 1 ? ExportKind::Bmp
                                         : ExportKind::Png;
    ExportChartWithDialog(chart, kind, width->value(), height->value(), port, &dialog);
  });
  dialog.exec();
}

}  // namespace chart
