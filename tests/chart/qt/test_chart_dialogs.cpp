// The toolbar's edit, print and save buttons and the export dialog: the chart editor over a
// chart, the chart printed to a PDF file and saved to files through dialogs a test answers
// (offscreen).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/chart/qt/chart_dialogs.h"
#include "platform/chart/qt/chart_editor_dialog.h"
#include "platform/chart/qt/chart_export.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/qt/chart_toolbar.h"
#include "platform/chart/xy_series.h"
#include "platform/qtview/picture_file.h"
#include "qt_app.h"
#include "tests/fifo_guard.h"

namespace fs = std::filesystem;

namespace chart {
namespace {

// A folder of the test's own, gone when the test ends however it ends.
struct ScratchFolder {
  ScratchFolder() {
    path = fs::temp_directory_path() /
           ("chart_dialogs_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages of a PDF: its page objects ("/Type /Page", not "/Pages").
int PdfPages(const std::string& pdf) {
  static const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(
      std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Answers the toolbar's dialogs as the test says, and records what was asked.
struct ScriptedDialogs : ChartDialogPort {
  bool EditChart(Chart& chart, QWidget*) override {
    edited.push_back(&chart);
    return edit ? edit(chart) : false;
  }
  bool ChoosePrinter(QPrinter& printer, QWidget*) override {
    ++printDialogs;
    if (!pdf) return false;  // the user cancels
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf->string()));
    return true;
  }
  std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request, QWidget*) override {
    requests.push_back(request);
    if (!save) return {};
    return *save;
  }
  void ShowError(const QString&, const QString& text, QWidget*) override {
    errors.push_back(text.toStdString());
  }
  std::function<bool(Chart&)> edit;
  std::optional<SaveFileChoice> save;
  std::vector<SaveFileRequest> requests;
  std::optional<fs::path> pdf;
  std::vector<Chart*> edited;
  int printDialogs = 0;
  std::vector<std::string> errors;
};

struct Sample {
  Sample() {
    TestApp();
    chart.SetSize(400, 250);
    chart.Title().lines = {"Сила резания"};
    chart.LeftAxis().Title().caption = "Сила, Кгс";
    line = &chart.AddNewSeries<LineSeries>("ForceLine");
    line->SetTitle("Сила");
    line->SetColor(colors::kYellow);
    line->Add(0, 1);
    line->Add(10, 4);
    points = &chart.AddNewSeries<PointSeries>("LimitPoints");
    points->SetTitle("Граница");
    points->SetColor(colors::kRed);
    points->Add(5, 2);
    chart.GetLegend().visible = true;
  }
  Chart chart;
  LineSeries* line;
  PointSeries* points;
};

// The picture of a widget, for a person to look at: kept in WB_SHOTS_DIR when that is set,
// else written to the scratch folder (and gone with it).
void Shoot(QWidget& w, const fs::path& scratch, const std::string& name) {
  const char* keep = std::getenv("WB_SHOTS_DIR");
  const fs::path file = (keep ? fs::path(keep) : scratch) / (name + ".png");
  EXPECT_TRUE(w.grab().save(QString::fromStdString(file.string()))) << file;
}

TEST(ChartPrint, PrintsTheChartOnOnePageOfAPdf) {
  ScratchFolder scratch;
  Sample s;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const fs::path pdf = scratch.path / "chart.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  std::string error;
  ASSERT_TRUE(PrintChart(s.chart, printer, &error)) << error;
  const std::string bytes = ReadAll(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_EQ(PdfPages(bytes), 1);
}

TEST(ChartPrint, UnwritableFileIsAnErrorNotAPage) {
  ScratchFolder scratch;
  Sample s;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const fs::path pdf = scratch.path / "missing-folder" / "chart.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  std::string error;
  EXPECT_FALSE(PrintChart(s.chart, printer, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(pdf));
}

// Once the print dialog opened next is shown: `prepare` sees it, its Print key is pressed,
// `answer` reads and closes whatever box that brings up, and the dialog is closed if it is
// still open.
void PressPrintKeyOnceShown(std::function<void(QDialog&)> prepare,
                            std::function<void(QMessageBox&)> answer) {
  QTimer::singleShot(0, [prepare = std::move(prepare), answer = std::move(answer)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    prepare(*dialog);
    QTimer::singleShot(0, [answer] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        answer(*box);
      }
    });
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();  // the dialog's Print key
    if (dialog->isVisible()) dialog->reject();
  });
}

// Qt's print dialog opens the output file itself before it hands the printer back: a pipe
// there must be refused in the program's words, not waited on with the window frozen. A
// watchdog frees the pipe only if the dialog hangs on it, so that the test fails instead.
TEST(ChartPrint, ThePrintDialogRefusesAPipeAsItsFile) {
  ScratchFolder scratch;
  const wbtest::FifoGuard fifo(scratch.path / "chart.pdf");
  ASSERT_TRUE(fifo.Made());
  std::atomic<bool> done{false};
  std::atomic<bool> freed{false};
  std::thread watchdog([&] {
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < give) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (!done) {
      freed = true;
      fifo.Release();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<QString> boxes;
  PressPrintKeyOnceShown([](QDialog&) {},
                         [&](QMessageBox& box) {
                           boxes.push_back(box.text());
                           box.done(QMessageBox::No);
                         });
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(fifo.Path().string()));
  const bool chosen = QtChartDialogs().ChoosePrinter(printer, nullptr);
  done = true;
  watchdog.join();
  EXPECT_FALSE(freed) << "the dialog waited on the pipe";
  EXPECT_FALSE(chosen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].toStdString(),
            "Ошибка!\nНевозможно создать файл «" + fifo.Path().string() + "»");
  EXPECT_EQ(fs::status(fifo.Path()).type(), fs::file_type::fifo);
}

// Qt's print dialog as the port shows it, its Print key pressed: the dialog's own checks run
// (here its question about replacing a file), and a dialog without the file field the program
// checks is refused with the program's box, never taken unchecked.
TEST(ChartPrint, ThePrintKeyTakesTheDialogsOwnChecksOrIsRefused) {
  ScratchFolder scratch;
  const fs::path old = scratch.path / "old.pdf";
  std::ofstream(old) << "old";
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;
    bool hideFileField;
    bool chosen;
    QMessageBox::Icon box;
  };
  const Case cases[] = {
      {"replace_no", QMessageBox::No, false, false, QMessageBox::Question},
      {"replace_yes", QMessageBox::Yes, false, true, QMessageBox::Question},
      {"no_file_field", QMessageBox::Yes, true, false, QMessageBox::Critical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<QMessageBox::Icon, QString>> boxes;
    PressPrintKeyOnceShown(
        [&](QDialog& dialog) {
          if (!c.hideFileField) return;
          auto* field = dialog.findChild<QLineEdit*>("filename");
          ASSERT_NE(field, nullptr);
          field->setObjectName("renamed");  // as a Qt that names it otherwise
        },
        [&](QMessageBox& box) {
          boxes.emplace_back(box.icon(), box.text());
          // The box's answer is the button clicked; an error box has only its OK.
          if (QAbstractButton* b = box.button(c.answer)) {
            b->click();
          } else {
            box.done(QMessageBox::Ok);
          }
        });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(old.string()));
    EXPECT_EQ(QtChartDialogs().ChoosePrinter(printer, nullptr), c.chosen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, c.box);
    if (c.hideFileField) {
      EXPECT_EQ(boxes[0].second.toStdString(), "Ошибка!\nНе удалось напечатать график.");
    } else {
      EXPECT_TRUE(boxes[0].second.contains(QString::fromStdString(old.string())));
    }
    EXPECT_EQ(ReadAll(old), "old");
  }
}

// The toolbar's save and the export dialog's: a name without a suffix gets the one of the
// format chosen, as the results file's save adds its own; a name with one keeps it, and the
// picture is in the format its suffix names (PNG, BMP in any case), else in the one chosen.
TEST(ChartSave, TheFormatFollowsTheNamesSuffixElseTheChosenOne) {
  ScratchFolder scratch;
  Sample s;
  ScriptedDialogs dialogs;
  std::ofstream(scratch.path / "x.png") << "old picture";
  const QString dir = QString::fromStdString(scratch.path.string()) + "/";
  const struct {
    QString typed;
    int filter;
    std::string written;
    const char* magic;
  } saves[] = {{"rating", 0, "rating.png", "\x89PNG"},   {"rating", 1, "rating.bmp", "BM"},
               {"rating.v2", 0, "rating.v2", "\x89PNG"}, {"rating.v3", 1, "rating.v3", "BM"},
               {"shot.bmp", 0, "shot.bmp", "BM"},        {"x.png", 1, "x.png", "\x89PNG"},
               {"Y.PNG", 1, "Y.PNG", "\x89PNG"},         {"z.Bmp", 0, "z.Bmp", "BM"}};
  for (const auto& c : saves) {
    SCOPED_TRACE(c.written);
    dialogs.save = SaveFileChoice{dir + c.typed, c.filter};
    ASSERT_TRUE(SaveChartWithDialog(s.chart, dialogs, nullptr));
    EXPECT_EQ(ReadAll(scratch.path / c.written).substr(0, std::strlen(c.magic)), c.magic);
  }
  EXPECT_FALSE(fs::exists(scratch.path / "rating"));
  ASSERT_EQ(dialogs.requests.size(), std::size(saves));
  EXPECT_EQ(dialogs.requests[0].suffixes, (QStringList{"png", "bmp"}));
  // The two formats hold the same picture at the chart's size, BMP in 24 bits.
  const QImage png(QString::fromStdString((scratch.path / "rating.png").string()));
  const QImage bmp(QString::fromStdString((scratch.path / "rating.bmp").string()));
  EXPECT_EQ(png.size(), QSize(400, 250));
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(ReadAll(scratch.path / "rating.bmp")[28], 24);  // bits per pixel

  dialogs.save = SaveFileChoice{dir + "data", 0};
  ASSERT_TRUE(ExportChartWithDialog(s.chart, ExportKind::Text, 0, 0, dialogs, nullptr));
  EXPECT_NE(ReadAll(scratch.path / "data.txt").find("Сила"), std::string::npos);
  const struct {
    ExportKind kind;
    QString typed;
    std::string written;
    const char* magic;
  } exports[] = {{ExportKind::Bmp, "big", "big.bmp", "BM"},
                 {ExportKind::Bmp, "e.png", "e.png", "\x89PNG"},
                 {ExportKind::Png, "f.bmp", "f.bmp", "BM"}};
  for (const auto& c : exports) {
    SCOPED_TRACE(c.written);
    dialogs.save = SaveFileChoice{dir + c.typed, 0};
    ASSERT_TRUE(ExportChartWithDialog(s.chart, c.kind, 64, 32, dialogs, nullptr));
    EXPECT_EQ(ReadAll(scratch.path / c.written).substr(0, std::strlen(c.magic)), c.magic);
  }
  EXPECT_EQ(QImage(QString::fromStdString((scratch.path / "big.bmp").string())).size(),
            QSize(64, 32));
  EXPECT_TRUE(dialogs.errors.empty());
}

// A picture that cannot be made (more pixels than an image holds; a large one that memory
// cannot hold fails the same way) writes nothing: an old file keeps its bytes, no file is made,
// and the box names the picture, not the write, as what failed.
TEST(ChartSave, APictureThatCannotBeMadeLeavesTheFileAndSaysSo) {
  ScratchFolder scratch;
  Sample s;
  constexpr int kTooWide = 1 << 26;  // past what a 32-bit image's lines can hold
  const struct {
    const char* name;
    std::function<bool(ChartDialogPort&)> save;
  } saves[] = {
      {"toolbar_save",
       [&](ChartDialogPort& port) {
         Chart wide;
         wide.SetSize(kTooWide, 16);
         return SaveChartWithDialog(wide, port, nullptr);
       }},
      {"export_png",
       [&](ChartDialogPort& port) {
         return ExportChartWithDialog(s.chart, ExportKind::Png, kTooWide, 16, port, nullptr);
       }},
      {"export_bmp", [&](ChartDialogPort& port) {
         return ExportChartWithDialog(s.chart, ExportKind::Bmp, kTooWide, 16, port, nullptr);
       }}};
  for (const auto& c : saves) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (existing ? " over a file" : " as a new file"));
      const fs::path target = scratch.path / (std::string(c.name) + ".png");
      if (existing) std::ofstream(target) << "old picture";
      ScriptedDialogs dialogs;
      dialogs.save = SaveFileChoice{QString::fromStdString(target.string()), 0};
      EXPECT_FALSE(c.save(dialogs));
      EXPECT_EQ(dialogs.errors,
                std::vector<std::string>{"Ошибка!\nНе удалось сохранить файл «" + target.string() +
                                         "».\nНе удалось построить рисунок такого размера."});
      if (existing) {
        EXPECT_EQ(ReadAll(target), "old picture");
      } else {
        EXPECT_FALSE(fs::exists(target));
      }
      fs::remove(target);
      EXPECT_TRUE(fs::is_empty(scratch.path));  // no temporary file left either
    }
  }
  // The encode-and-save the host programs share answers the same way.
  const fs::path shot = scratch.path / "shot.png";
  std::ofstream(shot) << "old picture";
  EXPECT_EQ(qtview::SavePicture(QImage(), shot).outcome, qtview::PictureSave::kNotEncoded);
  EXPECT_EQ(ReadAll(shot), "old picture");
  const qtview::PictureSave saved = qtview::SavePicture(RenderChartImage(s.chart), shot);
  ASSERT_TRUE(saved);
  EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(400, 250));
}

// Qt's save dialog as the port shows it: the suffix follows the filter the user picks, so
// that the dialog's own question about replacing a file asks about the name written.
TEST(ChartSave, TheSaveDialogsSuffixFollowsTheFilter) {
  ScratchFolder scratch;
  Sample s;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(scratch.path.string()));
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    emit dialog->filterSelected(dialog->nameFilters().at(1));
    dialog->selectFile("rating");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own protected
  });
  const SaveFileRequest request{
      "Сохранение графика", {"Рисунок PNG (*.png)", "Рисунок BMP (*.bmp)"}, {"png", "bmp"}};
  const std::optional<SaveFileChoice> chosen = QtChartDialogs().ChooseSaveFile(request, nullptr);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->filter, 1);
  EXPECT_EQ(fs::path(chosen->path.toStdString()).filename(), "rating.bmp");
}

// Qt's save dialog as a user works it: the BMP filter chosen, then a name typed with its folder
// over an existing x.png; the dialog asks about x.png, and x.png gets a PNG.
TEST(ChartSave, ThePngNamedInTheDialogIsAPngWhateverTheFilter) {
  ScratchFolder scratch;
  Sample s;
  const fs::path target = scratch.path / "x.png";
  std::ofstream(target) << "old picture";
  std::vector<QString> questions;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    dialog->setDirectory(QString::fromStdString(scratch.path.string()));
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    emit dialog->filterSelected(dialog->nameFilters().at(1));
    field->setText(QString::fromStdString(target.string()));
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        questions.push_back(box->text());
        box->button(QMessageBox::Yes)->click();
      }
    });
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own protected
    if (dialog->isVisible()) dialog->reject();
  });
  struct RealSaveDialog : ScriptedDialogs {
    std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& r, QWidget* p) override {
      chosen = QtChartDialogs().ChooseSaveFile(r, p);
      return chosen;
    }
    std::optional<SaveFileChoice> chosen;
  } dialogs;
  ASSERT_TRUE(SaveChartWithDialog(s.chart, dialogs, nullptr));
  ASSERT_TRUE(dialogs.chosen);
  EXPECT_EQ(dialogs.chosen->filter, 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].contains("x.png"));
  EXPECT_EQ(ReadAll(target).substr(0, 4), "\x89PNG");
  EXPECT_TRUE(dialogs.errors.empty());
}

// The export dialog's save button, as a user clicks it: the format chosen, the file asked
// through the port and written.
TEST(ChartSave, TheExportDialogsSaveButtonWritesTheFormatChosen) {
  ScratchFolder scratch;
  Sample s;
  ScriptedDialogs dialogs;
  dialogs.save = SaveFileChoice{QString::fromStdString((scratch.path / "export").string()), 0};
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>()->setCurrentIndex(1);  // BMP
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == QString::fromUtf8("Сохранить...")) b->click();
    }
    Shoot(*dialog, scratch.path, "chart_export_dialog");
    static_cast<QDialog*>(dialog)->accept();
  });
  ShowChartExportDialog(s.chart, nullptr, dialogs);
  EXPECT_EQ(ReadAll(scratch.path / "export.bmp").substr(0, 2), "BM");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].suffixes, QStringList{"bmp"});
}

// The toolbar's print and edit buttons: present in the row, working the bound chart only,
// through the dialogs' port.
TEST(ChartToolBarButtons, PrintAndEditWorkTheBoundChart) {
  ScratchFolder scratch;
  Sample s;
  Commander commander;
  ChartToolBar bar(commander);
  ScriptedDialogs dialogs;
  bar.SetDialogPort(&dialogs);
  QAction* print = bar.Action(ToolButton::Print);
  QAction* edit = bar.Action(ToolButton::Edit);
  const QList<QAction*> row = bar.actions();
  EXPECT_EQ(row.indexOf(edit), row.indexOf(bar.SecondSeparator()) + 1);
  EXPECT_EQ(row.indexOf(print), row.indexOf(bar.Action(ToolButton::Copy)) + 1);
  EXPECT_EQ(row.indexOf(bar.Action(ToolButton::Save)), row.indexOf(print) + 1);
  for (QAction* a : {print, edit}) {
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->isEnabled());  // no chart bound
    a->trigger();
  }
  EXPECT_EQ(dialogs.printDialogs, 0);
  EXPECT_TRUE(dialogs.edited.empty());

  commander.SetPanel(&s.chart);
  EXPECT_TRUE(print->isEnabled());
  EXPECT_TRUE(edit->isEnabled());

  // Cancelled: nothing printed, no error.
  print->trigger();
  EXPECT_EQ(dialogs.printDialogs, 1);
  EXPECT_TRUE(fs::is_empty(scratch.path));
  // A PDF file chosen: one page.
  dialogs.pdf = scratch.path / "printed.pdf";
  print->trigger();
  EXPECT_EQ(PdfPages(ReadAll(*dialogs.pdf)), 1);
  // A file that cannot be made: an error box that names it.
  dialogs.pdf = scratch.path / "no-such-folder" / "printed.pdf";
  print->trigger();
  EXPECT_EQ(dialogs.errors, std::vector<std::string>{"Ошибка!\nНевозможно создать файл «" +
                                                     dialogs.pdf->string() + "»"});

  dialogs.edit = [](Chart& c) {
    ChartProperties p = ReadChartProperties(c);
    p.legendVisible = false;
    return ApplyChartProperties(c, p).empty();
  };
  edit->trigger();
  ASSERT_EQ(dialogs.edited.size(), 1u);
  EXPECT_EQ(dialogs.edited[0], &s.chart);
  EXPECT_FALSE(std::as_const(s.chart).GetLegend().visible);

  bar.setWindowTitle("toolbar");
  bar.resize(bar.sizeHint());
  Shoot(bar, scratch.path, "chart_toolbar");
}

// The editor's widgets as a user works them: OK writes every change into the chart; Cancel
// writes nothing.
class Editor : public ::testing::Test {
 protected:
  template <class W>
  W* Find(ChartEditorDialog& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  ScratchFolder scratch;
  Sample s;
};

TEST_F(Editor, OkWritesTheUsersChangesIntoTheChart) {
  ChartEditorDialog d(s.chart);
  d.show();
  Shoot(d, scratch.path, "chart_editor");
  EXPECT_EQ(Find<QPlainTextEdit>(d, "TitleEdit")->toPlainText(), QString::fromUtf8("Сила резания"));
  Find<QPlainTextEdit>(d, "TitleEdit")->setPlainText(QString::fromUtf8("Сила\nрезания"));
  Find<QCheckBox>(d, "View3DCheck")->setChecked(true);
  Find<QCheckBox>(d, "LegendCheck")->setChecked(false);

  auto* axes = Find<QComboBox>(d, "AxisCombo");
  ASSERT_EQ(axes->count(), 2);
  EXPECT_EQ(Find<QLineEdit>(d, "AxisTitleEdit")->text(), QString::fromUtf8("Сила, Кгс"));
  Find<QCheckBox>(d, "AxisAutoCheck")->setChecked(false);
  Find<QDoubleSpinBox>(d, "AxisMinSpin")->setValue(-1);
  Find<QDoubleSpinBox>(d, "AxisMaxSpin")->setValue(8.5);
  axes->setCurrentIndex(1);  // the bottom axis: the left one's edits are kept
  Find<QLineEdit>(d, "AxisTitleEdit")->setText(QString::fromUtf8("Время, мин"));
  Find<QCheckBox>(d, "AxisTitleVisibleCheck")->setChecked(true);

  auto* list = Find<QListWidget>(d, "SeriesList");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("Сила"));
  list->item(1)->setCheckState(Qt::Unchecked);
  list->setCurrentRow(0);
  auto* color = Find<QComboBox>(d, "SeriesColorCombo");
  const int lime = color->findText(QString::fromUtf8("Салатовый"));
  ASSERT_GE(lime, 0);
  EXPECT_EQ(color->currentText(), QString::fromUtf8("Желтый"));
  color->setCurrentIndex(lime);
  emit color->activated(lime);
  auto* tabs = d.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  Shoot(d, scratch.path, "chart_editor_axes");
  tabs->setCurrentIndex(2);
  Shoot(d, scratch.path, "chart_editor_series");

  Find<QPushButton>(d, "OkButton")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const Chart& c = s.chart;
  EXPECT_EQ(c.Title().lines, (std::vector<std::string>{"Сила", "резания"}));
  EXPECT_TRUE(c.View().enabled);
  EXPECT_FALSE(c.GetLegend().visible);
  EXPECT_FALSE(c.LeftAxis().Automatic());
  EXPECT_EQ(c.LeftAxis().Minimum(), -1);
  EXPECT_EQ(c.LeftAxis().Maximum(), 8.5);
  EXPECT_EQ(c.LeftAxis().Title().caption, "Сила, Кгс");
  EXPECT_EQ(c.BottomAxis().Title().caption, "Время, мин");
  EXPECT_TRUE(c.BottomAxis().Title().visible);
  EXPECT_TRUE(c.BottomAxis().Automatic());
  EXPECT_FALSE(s.points->Active());
  EXPECT_EQ(s.line->SeriesColor(), colors::kLime);
}

TEST_F(Editor, CancelAndABadRangeLeaveTheChartAsItWas) {
  const std::uint64_t before = s.chart.Revision();
  {
    ChartEditorDialog d(s.chart);
    Find<QCheckBox>(d, "LegendCheck")->setChecked(false);
    Find<QPushButton>(d, "CancelButton")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_EQ(s.chart.Revision(), before);

  ChartEditorDialog d(s.chart);
  Find<QCheckBox>(d, "LegendCheck")->setChecked(false);
  Find<QCheckBox>(d, "AxisAutoCheck")->setChecked(false);
  Find<QDoubleSpinBox>(d, "AxisMinSpin")->setValue(5);
  Find<QDoubleSpinBox>(d, "AxisMaxSpin")->setValue(5);
  auto* ok = Find<QPushButton>(d, "OkButton");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(Find<QLabel>(d, "ErrorLabel")->text(),
            QString::fromUtf8("Минимум оси «Левая ось» должен быть меньше ее максимума."));
  d.accept();  // Enter pressed all the same
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(s.chart.Revision(), before);
  Find<QDoubleSpinBox>(d, "AxisMaxSpin")->setValue(6);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(Find<QLabel>(d, "ErrorLabel")->text().isEmpty());
}

}  // namespace
}  // namespace chart
