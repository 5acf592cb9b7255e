#include "platform/chart/qt/chart_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/chart/qt/chart_editor_dialog.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/fs/file_texts.h"
#include "platform/fs/regular_file.h"

namespace chart {
namespace {

constexpr const char* kPrintTitle = "Печать графика";
constexpr const char* kPrintFailed = "Ошибка!\nНе удалось напечатать график.";
constexpr const char* kSaveFailed = "Ошибка!\nНе удалось сохранить файл «%1».";
constexpr const char* kPictureNotMade = "\nНе удалось построить рисунок такого размера.";

// Qt's print dialog opens the output file on its Print key, to see that it can be written,
// before it gives the printer back: a pipe there would hold the window until someone read it.
// A target that is there and is neither a regular file nor a folder (which the dialog refuses
// itself) is refused before that check, in the words every write uses. The check reaches into
// the dialog's private parts (its file field, its field check); a Qt without them gets the
// Print key refused, never taken unchecked.
class PrintDialog : public QPrintDialog {
 public:
  PrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
    auto* buttons = findChild<QDialogButtonBox*>();
    if (buttons == nullptr) return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { PrintKey(); });
  }

  void done(int result) override {
    // Only through the checks below: a Print key that reached Qt some other way is refused.
    if (result == QDialog::Accepted && !checking_) {
      Refuse();
      return;
    }
    QPrintDialog::done(result);
  }

 private:
  void PrintKey() {
    const auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
    if (file == nullptr || metaObject()->indexOfMethod(kFieldCheck) < 0) {
      Refuse();
      return;
    }
    if (RefusesFile(*file)) return;
    // The dialog's own checks (a folder, a file it may not write, replacing a file), then its
    // accept.
    checking_ = true;
    QMetaObject::invokeMethod(this, "_q_checkFields");
    checking_ = false;
  }

  bool RefusesFile(const QLineEdit& file) {
    if (!file.isEnabled() || file.text().isEmpty()) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(file.text()).constData(), &st) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode)) {
      return false;
    }
    QMessageBox::critical(this, windowTitle(),
                          FileFailureText(file.text(), {files::SaveResult::kNotCreated, EINVAL}));
    return true;
  }

  void Refuse() { QMessageBox::critical(this, windowTitle(), QString::fromUtf8(kPrintFailed)); }

  static constexpr const char* kFieldCheck = "_q_checkFields()";
  bool checking_ = false;
};

class QtDialogs : public ChartDialogPort {
 public:
  bool EditChart(Chart& chart, QWidget* parent) override {
    ChartEditorDialog dialog(chart, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  bool ChoosePrinter(QPrinter& printer, QWidget* parent) override {
    PrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8(kPrintTitle));
    return dialog.exec() == QDialog::Accepted;
  }
  std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request,
                                               QWidget* parent) override {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    // The suffix follows the filter, so that the dialog's question about replacing a file
    // asks about the name that will be written.
    auto follow = [&](const QString& filter) {
      const auto index = request.filters.indexOf(filter);
      dialog.setDefaultSuffix(
          index >= 0 && index < request.suffixes.size() ? request.suffixes[index] : QString());
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    if (!request.filters.isEmpty()) follow(request.filters.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return SaveFileChoice{dialog.selectedFiles().front(),
                          std::max<int>(0, request.filters.indexOf(dialog.selectedNameFilter()))};
  }
  void ShowError(const QString& title, const QString& text, QWidget* parent) override {
    QMessageBox::critical(parent, title, text);
  }
};

// A whole PDF: it begins with its header and ends with its end marker. A file cut short (a
// full disk, a file-size limit), which the painter does not notice, has no end marker.
bool WholePdf(const std::filesystem::path& path) {
  const int fd = files::OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat st {};
  char head[5] = {};
  char tail[64] = {};
  const off_t tailSize = sizeof tail;
  bool whole = ::fstat(fd, &st) == 0 && st.st_size > tailSize &&
               ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
               ::pread(fd, tail, sizeof tail, st.st_size - tailSize) == tailSize;
  ::close(fd);
  whole = whole && std::string_view(head, sizeof head) == "%PDF-" &&
          std::string_view(tail, sizeof tail).find("%%EOF") != std::string_view::npos;
  return whole;
}

}  // namespace

ChartDialogPort& QtChartDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

QString WithSuffix(const QString& path, const QString& suffix) {
  if (suffix.isEmpty() || QFileInfo(path).fileName().contains('.')) return path;
  return path + '.' + suffix;
}

QString FileFailureText(const QString& path, const files::SaveResult& result) {
  if (result.step == files::SaveResult::kNotCreated) {
    const auto text = [](std::string_view t) {
      return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    return text(files::texts::kCannotCreate) + path + text("»") +
           text(files::texts::CauseDetail(result.error));
  }
  return QString::fromUtf8(kSaveFailed).arg(path);
}

QString PictureFailureText(const QString& path) {
  return QString::fromUtf8(kSaveFailed).arg(path) + QString::fromUtf8(kPictureNotMade);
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

files::SaveResult PrintChartToFile(const Chart& chart, QPrinter& printer) {
  const QString target = printer.outputFileName();
  auto [file, created] = files::ReplacementFile::Create(QFile::encodeName(target).toStdString());
  if (!file) return created;
  printer.setOutputFileName(QFile::decodeName(file->WrittenPath().c_str()));
  bool printed;
  {
    // The printer writes the file itself: beyond a file-size limit its writes fail rather
    // than end the program, and the check below sees the file cut short.
    const files::FileSizeLimitHold hold;
    printed = PrintChart(chart, printer);
  }
  printer.setOutputFileName(target);
  if (!printed || !WholePdf(file->WrittenPath())) return {files::SaveResult::kNotWritten, EIO};
  return file->Commit();
}

bool PrintChartWithDialog(const Chart& chart, ChartDialogPort& port, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(chart.Width() >= chart.Height() ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
  printer.setDocName(QString::fromUtf8(kPrintTitle));
  if (!port.ChoosePrinter(printer, parent)) return false;
  const QString file = printer.outputFileName();
  if (printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
    const files::SaveResult result = PrintChartToFile(chart, printer);
    if (!result)
      port.ShowError(QString::fromUtf8(kPrintTitle), FileFailureText(file, result), parent);
    return static_cast<bool>(result);
  }
  if (PrintChart(chart, printer)) return true;
  port.ShowError(QString::fromUtf8(kPrintTitle), QString::fromUtf8(kPrintFailed), parent);
  return false;
}

}  // namespace chart
