/*
 * Saves the chart as a PNG or BMP picture or its series data as text, copies either to the
 * clipboard, and runs the export dialog that offers both. Every save goes through SaveWithDialog,
 * which asks the port for a file and appends the chosen filter's suffix to a bare name. It also
 * turns the failure text a save lambda returns into an error box. Pictures are rendered by
 * RenderChartImage and written by SavePicture, whose format follows the file's suffix before the
 * filter; text comes from ExportSeriesData and is written with files::SaveFile.
 */
#include "platform/chart/qt/chart_export.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/chart/data_export.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/qt/qt_support.h"
#include "platform/fs/replacement_file.h"
#include "platform/qtview/picture_file.h"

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

// The two picture formats. A chosen filter or export kind picks one, but a png or bmp suffix on
// the name wins.
enum class ImageFormat { Png, Bmp };

QString Q(const char* text) { return QString::fromUtf8(text); }

// Asks for the file, adds the suffix of the filter chosen to a name without one, saves with
// `save` (which answers the box's text for a failure, nothing when saved) and shows a failure.
bool SaveWithDialog(const SaveFileRequest& request, ChartDialogPort& port, QWidget* parent,
                    const std::function<QString(const QString& path, int filter)>& save) {
  const std::optional<SaveFileChoice> chosen = port.ChooseSaveFile(request, parent);
  // A cancelled dialog or an empty name saves nothing and returns false without an error box.
  if (!chosen || chosen->path.isEmpty()) return false;
  // Clamped into the suffix list: with suffixes png and bmp, a filter index of 5 becomes 1 and -1
  // becomes 0.
  const int filter =
      std::clamp<int>(chosen->filter, 0, static_cast<int>(request.suffixes.size()) - 1);
  // "chart" chosen under the BMP filter becomes "chart.bmp"; a name with any dot in its last part
  // is left as typed.
  const QString path = WithSuffix(chosen->path, request.suffixes[filter]);
  const QString failure = save(path, filter);
  if (!failure.isEmpty()) port.ShowError(request.title, failure, parent);
  return failure.isEmpty();
}

// The format a file name's suffix names, in any case; none for another suffix.
std::optional<ImageFormat> ImageFormatOf(const QString& path) {
  // The suffix is the part after the last dot, so "a.PNG" and "a.tar.png" are PNG while "a.jpg"
  // gives nothing.
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.compare("png", Qt::CaseInsensitive) == 0) return ImageFormat::Png;
  if (suffix.compare("bmp", Qt::CaseInsensitive) == 0) return ImageFormat::Bmp;
  return std::nullopt;
}

// The chart's picture at the size given in the format the name's suffix names, else in
// `format`. A picture too large for memory is reported as one that could not be made, and
// nothing is written.
QString SavePicture(const Chart& chart, int width, int height, const QString& path,
                    ImageFormat format) {
  // A typed suffix overrides the filter: "x.png" chosen under the BMP filter is written as PNG.
  format = ImageFormatOf(path).value_or(format);
  // BMP pictures are 24-bit, PNG ones keep the 32-bit image without alpha.
  QImage picture = RenderChartImage(chart, width, height);
  if (format == ImageFormat::Bmp) picture = picture.convertToFormat(QImage::Format_RGB888);
  const qtview::PictureSave saved = qtview::SavePicture(
      picture, QFile::encodeName(path).toStdString(), format == ImageFormat::Bmp ? "BMP" : "PNG");
  // kNotEncoded means the picture itself could not be made. Other failures carry the file step and
  // errno, which FileFailureText turns into text.
  if (saved.outcome == qtview::PictureSave::kNotEncoded) return PictureFailureText(path);
  if (!saved) return FileFailureText(path, saved.write);
  return {};
}

}  // namespace

void CopyChartToClipboard(const Chart& chart) {
  // At RenderChartImage's default size, unlike the export dialog's copy, which uses the typed
  // size.
  QApplication::clipboard()->setImage(RenderChartImage(chart));
}

bool SaveChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent) {
  // Filter 0 is PNG and 1 is BMP, matching the suffixes by index and the filter test below.
  const SaveFileRequest request{Q(kSaveTitle), {Q(kPngFilter), Q(kBmpFilter)}, {"png", "bmp"}};
  return SaveWithDialog(request, port, parent, [&](const QString& path, int filter) {
    return SavePicture(chart, chart.Width(), chart.Height(), path,
                       filter == 1 ? ImageFormat::Bmp : ImageFormat::Png);
  });
}

bool ExportChartWithDialog(const Chart& chart, ExportKind kind, int width, int height,
                           ChartDialogPort& port, QWidget* parent) {
  // One filter per kind, so the clamped index is always 0 and the kind alone picks the format.
  SaveFileRequest request{Q(kExportTitle), {Q(kPngFilter)}, {"png"}};
  if (kind == ExportKind::Bmp) request = {Q(kExportTitle), {Q(kBmpFilter)}, {"bmp"}};
  if (kind == ExportKind::Text) request = {Q(kExportTitle), {Q(kTextFilter)}, {"txt"}};
  return SaveWithDialog(request, port, parent, [&](const QString& path, int) {
    if (kind != ExportKind::Text) {
      return SavePicture(chart, width, height, path,
                         kind == ExportKind::Bmp ? ImageFormat::Bmp : ImageFormat::Png);
    }
    // The text export ignores width and height.
    const std::string data = ExportSeriesData(chart);
    const files::SaveResult result =
        files::SaveFile(QFile::encodeName(path).toStdString(),
                        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    return result ? QString() : FileFailureText(path, result);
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
  // Sizes run from 16 to 8192 pixels. They start at the chart's own size, raised to 16 if smaller
  // and held within the range by the spin box.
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
  // Width and height matter only for pictures (indices 0 and 1) and are disabled for text. They
  // start enabled because the combo starts at PNG.
  auto sizeEnabled = [=] {
    width->setEnabled(format->currentIndex() < 2);
    height->setEnabled(format->currentIndex() < 2);
  };
  QObject::connect(format, &QComboBox::currentIndexChanged, &dialog, sizeEnabled);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  // The reference captures stay valid because exec below keeps this function's frame alive until
  // the dialog closes.
  QObject::connect(copy, &QPushButton::clicked, &dialog, [&] {
    if (format->currentIndex() == 2) {
      QApplication::clipboard()->setText(ToQString(ExportSeriesData(chart)));
    } else {
      QApplication::clipboard()->setImage(RenderChartImage(chart, width->value(), height->value()));
    }
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    const int index = format->currentIndex();
    // The combo order PNG, BMP, text maps onto the export kinds. The dialog stays open after a
    // save, so several files can be made in turn.
    const ExportKind kind = index == 2   ? ExportKind::Text
                            : index == 1 ? ExportKind::Bmp
                                         : ExportKind::Png;
    // The export dialog is the save dialog's parent.
    ExportChartWithDialog(chart, kind, width->value(), height->value(), port, &dialog);
  });
  dialog.exec();
}

}  // namespace chart
