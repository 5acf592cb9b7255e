/*
 * Reads a CNC program chosen in the file browser into the page's result stream. It draws the feed
 * and rapid moves as two chart series, with the path length and time in the title. It also exports
 * a motion stream back into a program file. The constructor hooks every handler in Wire and then
 * runs the axis and resize handlers once. The convert key exports the stream last read; the
 * toolbar's export key, and the convert key before any file was read, export the stream of the
 * strategy selected in the pocket tree. A press and release on the chart save and restore the
 * toolbar's tool mode around clicks on the legend.
 */
#include "app/pages/cnc_page.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/plots/chart_fit.h"
#include "app/plots/motion_drawing.h"
#include "app/services/shared_services.h"
#include "cnc/cnc_writer.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/chart/layout.h"
#include "platform/fs/file_texts.h"
#include "platform/fs/regular_file.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {
namespace {

constexpr double kDrawTolerance = 0.001;  // mm
constexpr double kRapidThreshold = 5.0;   // mm/s: moves this fast are drawn as rapid moves

// Wraps a file name in guillemets for the message texts, as in «name».
std::string Quoted(const std::string& name) { return "«" + name + "»"; }

}  // namespace

// c_ is bound from b_.Controls, which works only because b_ is declared before c_ in the class.
CncPage::CncPage(CncPageBinding binding) : b_(binding), c_(b_.Controls) {
  Wire();
  // The window was laid out before the handlers were hooked.
  CNCAxisCheckClick(c_.CNCAxisCheck);
  CNCFilePanelResize(c_.CNCFilePanel);
  CNCPanelResize(c_.CNCPanel);
}

// Only the two mouse callbacks are cleared here; the handlers added to event lists in Wire are not
// removed.
CncPage::~CncPage() {
  c_.CNC.OnMouseDown = nullptr;
  c_.CNC.OnMouseUp = nullptr;
}

void CncPage::Wire() {
  // Every handler captures this, so the page must stay at one address; with its copy deleted it
  // also has no implicit move.
  c_.CNCFileList.OnClick.Add([this](vcl::Component& s) { CNCFileListClick(s); });
  c_.CNCDirectoryList.OnChange.Add([this](vcl::Component& s) { CNCDirectoryListChange(s); });
  c_.CNCAxisCheck.OnClick.Add([this](vcl::Component& s) { CNCAxisCheckClick(s); });
  c_.CNCFilePanel.OnResize.Add([this](vcl::Component& s) { CNCFilePanelResize(s); });
  c_.CNCPanel.OnResize.Add([this](vcl::Component& s) { CNCPanelResize(s); });
  c_.CNCConvertKey.OnClick.Add([this](vcl::Component& s) { CNCConvertKeyClick(s); });
  b_.CNCExportKey.OnClick.Add([this](vcl::Component& s) { CNCExportKeyClick(s); });
  c_.CNCChart.OnGetLegendText = [this](chart::LegendStyle style, int index, std::string& text) {
    CNCChartGetLegendText(style, index, text);
  };
  // These are assigned rather than added, so they replace any earlier mouse callbacks on the chart
  // host.
  c_.CNC.OnMouseDown = [this](int x, int y) { CNCChartMouseDown(x, y); };
  c_.CNC.OnMouseUp = [this](int x, int y) { CNCChartMouseUp(x, y); };
}

void CncPage::ErrorBox(const std::string& text) {
  b_.Services.BeepUnlessSilent();
  b_.Ports.boxes.ShowMessage({text, "", vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

// The folder opened here becomes the process's current folder, as the folder list always
// did: every file dialog without a folder of its own opens there, so a program converted
// or exported without choosing a folder lands in the list the user sees.
void CncPage::CNCDirectoryListChange(vcl::Component& /*sender*/) {
  std::error_code error;
  // The error_code overload reports a bad folder through error instead of throwing, and that error
  // is ignored.
  std::filesystem::current_path(c_.CNCDirectoryList.Directory(), error);
}

void CncPage::CNCFileListClick(vcl::Component& /*sender*/) {
  const std::string name = c_.CNCFileList.FileName();
  if (name.empty()) return;
  // A pipe or a device with a program's name would hold the window in open() or never end.
  const std::unique_ptr<std::istream> in = files::OpenRegularFileStream(name);
  if (!in) {
    ErrorBox("Ошибка!\nНевозможно открыть файл " + Quoted(name) + ".");
    return;
  }
  // The stream is made on the first file read and reused for later ones.
  if (!c_.CncProgramStream) c_.CncProgramStream = NewResultStream();
  // The kind taken from the file's name picks how it is parsed; the result is kept for LastRead
  // and for the title below.
  lastRead_ = ReadCncProgram(*in, CncFileKind(name), *c_.CncProgramStream);
  chart::Chart& c = c_.CNCChart;
  DrawMotionStream(c_.CncProgramStream.get(), c_.CNCMillingSeries, c_.CNCRapidSeries,
                   kDrawTolerance, kRapidThreshold);
  // Time is divided by 60 for the minutes in the title, so a Time of 150 shows as 2.50.
  c.Title().lines = {text::Format("Длина траектории %.2f мм, время обработки %.2f мин.",
                                  lastRead_.Length, lastRead_.Time / 60)};
  c.Title().visible = true;
  c_.CNCMillingSeries->SetActive(true);
  c_.CNCRapidSeries->SetActive(true);
  FitChartAxesEqualScale(c, false);
  // Warnings are shown after drawing, so the program is already on the chart behind the box.
  if (!lastRead_.Warnings.empty())
    ErrorBox(CncWarningsText(lastRead_.Warnings, lastRead_.OtherWarnings));
}

void CncPage::CNCAxisCheckClick(vcl::Component& /*sender*/) {
  chart::Chart& c = c_.CNCChart;
  c.LeftAxis().SetVisible(c_.CNCAxisCheck.Checked());
  // The bottom and depth axes copy the left axis, so all three show or hide together.
  c.BottomAxis().SetVisible(c.LeftAxis().Visible());
  c.DepthTopAxis().SetVisible(c.LeftAxis().Visible());
}

void CncPage::CNCChartMouseDown(int x, int y) {
  chart::Commander& bar = b_.TeeCommander;
  // The current tool mode is saved in the toolbar's tag (1 Depth, 2 Move, 3 Rotate, 4 Zoom, 0
  // Normal) for CNCChartMouseUp to restore.
  switch (bar.Mode()) {
    case chart::ToolMode::Depth:
      bar.SetTag(1);
      break;
    case chart::ToolMode::Move:
      bar.SetTag(2);
      break;
    case chart::ToolMode::Rotate:
      bar.SetTag(3);
      break;
    case chart::ToolMode::Zoom:
      bar.SetTag(4);
      break;
    case chart::ToolMode::Normal:
      bar.SetTag(0);
      break;
  }
  const chart::Rect legend = chart::ComputeLayout(c_.CNCChart).legend;
  // Strict bounds that also drop the last pixel column and row: for a legend with Left 10 and
  // Right 110, x from 11 to 108 counts.
  if (x > legend.Left() && x < legend.Right() - 1 && y > legend.Top() &&
      y < legend.Top() + legend.h - 1) {
    bar.SetMode(chart::ToolMode::Normal);  // the press works the legend's check boxes
  }
}

void CncPage::CNCChartMouseUp(int /*x*/, int /*y*/) {
  static constexpr chart::ToolMode kModes[] = {chart::ToolMode::Depth, chart::ToolMode::Move,
                                               chart::ToolMode::Rotate, chart::ToolMode::Zoom};
  const std::int64_t tag = b_.TeeCommander.Tag();
  // Tag 1 to 4 indexes kModes from 0, so Zoom's 4 gives kModes[3]. The mode is set again even when
  // the press was outside the legend, and tag 0 leaves the mode alone.
  if (tag >= 1 && tag <= 4) b_.TeeCommander.SetMode(kModes[tag - 1]);
}

void CncPage::CNCChartGetLegendText(chart::LegendStyle style, int index, std::string& text) const {
  // Only series entries are renamed; other legend styles keep the text the chart offered.
  if (style != chart::LegendStyle::Series) return;
  const auto list = c_.CNCChart.SeriesList();
  // The index is checked against the series list before use. An out-of-range index, or any series
  // other than the page's two, gets the fallback name.
  const chart::Series* series =
      index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : nullptr;
  if (series && series == c_.CNCMillingSeries) {
    text = "Рабочая подача";
  } else if (series && series == c_.CNCRapidSeries) {
    text = "Ускоренное перемещение";
  } else {
    text = "Неизвестно";
  }
}

void CncPage::CNCFilePanelResize(vcl::Component& /*sender*/) {
  // The directory list takes 40% of the panel's client height, rounded to nearest: 251 gives
  // 100.4, so 100.
  c_.CNCDirectoryList.SetHeight(
      static_cast<int>(std::nearbyint(0.4 * c_.CNCFilePanel.ClientHeight())));
}

void CncPage::CNCPanelResize(vcl::Component& /*sender*/) {
  // Keeps the convert key 3 pixels from the panel's right edge: a 400-pixel panel and a 75-pixel
  // key give a left of 322.
  c_.CNCConvertKey.SetLeft(c_.CNCPanel.ClientWidth() - c_.CNCConvertKey.Width() - 3);
}

void CncPage::CNCConvertKeyClick(vcl::Component& /*sender*/) {
  // CncProgramStream is null until a file is read; ExportTrajectory then falls back to the tree's
  // selected strategy.
  ExportTrajectory(c_.CncProgramStream.get());
}

void CncPage::CNCExportKeyClick(vcl::Component& /*sender*/) { ExportTrajectory(nullptr); }

void CncPage::ExportTrajectory(const ResultStream* stream) {
  // The rapid feed comes from the edit box, unless the tree's strategy is used and has a pocket,
  // whose own Rapid then replaces it.
  double rapid = text::StrToFloatLoose(b_.RapidEdit.Text());
  if (!stream) {
    const vcl::TreeNode* node = b_.PocketTreeView.Selected();
    // Only a node at tree level 1 is read as an operation; any other selection, or none, leaves
    // stream null.
    const TOperationData* operation =
        node && node->Level() == 1 ? node->Data<TOperationData>() : nullptr;
    if (operation && operation->MotionStream) {
      stream = operation->MotionStream.get();
      if (operation->Pocket) rapid = operation->Pocket->Rapid;
    }
  }
  if (!stream) {
    ErrorBox("Ошибка!\nНе выбрана траектория для записи.");
    return;
  }
  rapid = RapidFeedOrDefault(rapid);

  FileDialog& dialog = c_.SaveDRLDialog;
  dialog.request.title = "Экспорт траектории в формат управляющей программы станка «Снайпер-9»";
  dialog.request.filter =
      "Файлы ЧПУ «Снайпер-9» (миллиметры)|*.drl|Файлы ЧПУ «Снайпер-9» (шаги)|*.stp|Все "
      "файлы|*.*";
  dialog.request.defaultExt = "drl";
  // The dialog's own overwrite prompt is off because an existing file gets the append, overwrite
  // or cancel question below.
  dialog.request.overwritePrompt = false;
  if (!dialog.Execute(b_.Ports.files)) return;
  const std::string name = dialog.request.fileName;
  const CncKind kind = CncFileKind(name);
  if (kind == CncKind::kClsf) {  // never written: refused before the file is touched
    ErrorBox("Ошибка!\nЗапись в формат CLSF (файл " + Quoted(name) + ") не поддерживается.");
    return;
  }

  const std::filesystem::path path(name);
  std::error_code error;
  bool append = false;
  // If existence cannot be determined, exists returns false with error set, and the file is
  // written without asking, as if new.
  if (std::filesystem::exists(path, error)) {
    const vcl::ModalResult answer = b_.Ports.boxes.ShowMessage(
        {"Файл " + Quoted(name) + " уже существует. " +
             "Добавить траекторию в конец файла?\nЕсли Вы выберете «No», то файл " +
             "будет переписан.",
         "", vcl::MsgIcon::kConfirmation, vcl::MsgButtons::kYesNoCancel});
    // Yes appends, No overwrites, and any other answer, such as Cancel, leaves without writing.
    if (answer == vcl::ModalResult::kYes) {
      append = true;
    } else if (answer != vcl::ModalResult::kNo) {
      return;
    }
  }
  CncWriteOptions options;
  options.Kind = kind;
  options.RapidFeed = rapid;
  options.Epsilon = b_.Epsilon;
  options.Pump = [this] { b_.Ports.pump.ProcessEvents(); };
  const StreamSnapshot motions(*stream);
  const CncFileResult written = WriteCncProgramFile(path, append, motions.Bytes(), options);
  // Only kCannotOpen returns early; after a failed write the file was opened, so the browser is
  // still refreshed below.
  switch (written.step) {
    case CncFileResult::kWritten:
      break;
    case CncFileResult::kCannotOpen:
      ErrorBox((append ? "Ошибка!\nНевозможно открыть файл " + Quoted(name) + " для записи."
                       : "Ошибка!\nНевозможно создать файл " + Quoted(name) + ".") +
               std::string(files::texts::CauseDetail(written.error)));
      return;
    case CncFileResult::kWriteFailed:
      ErrorBox("Ошибка!\nНевозможно записать траекторию в файл " + Quoted(name) +
               ".\nОшибка записи файла." +
               std::string(written.room ? files::texts::RoomDetail(written.error) : ""));
      break;
  }
  // Refreshes the browser so a newly created file shows up.
  c_.CNCFileList.Update();
}

}  // namespace wb
