// The CNC page on the window's models: showing a file, the title, the axis switch, the resize
// rules, legend clicks and the export with its questions, all with scripted boxes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/pages/cnc_page.h"
#include "model/result_stream.h"
#include "platform/chart/layout.h"
#include "platform/text/ui_locale.h"
#include "tests/cnc/cnc_fixtures.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class CncPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("cnc_page_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    start = fs::current_path();
    f.FormCreate(f);
  }
  void TearDown() override {
    areas.FormDestroy();
    fs::current_path(start);  // the folder list moved it
    fs::remove_all(dir);
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    EXPECT_TRUE(rig.ui.Failures().empty()) << rig.ui.Failures().front();
  }
  // Opens the folder and clicks the file as a user would.
  void Show(const std::string& name) {
    f.SetVisible(true);
    f.PageControl2.SetActivePage(&f.CNCPage);
    f.CNCDirectoryList.SetDirectory(dir.string());
    ASSERT_TRUE(f.CNCFileList.Usable());
    for (int i = 0; i < f.CNCFileList.Count(); ++i) {
      if (f.CNCFileList.Items()[std::size_t(i)] == name) f.CNCFileList.UserSelect(i);
    }
  }

  WindowRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  fs::path dir;
  fs::path start;
};

TEST_F(CncPageTest, ShowsAProgramWithItsLengthAndTime) {
  text::ScopedDecimalSeparator comma(',');
  Put(dir / "a.DRL", "F12.5\r\nX0 Y0 Z0\r\nX10000\r\nY5000\r\nF200\r\nZ3000\r\n");
  Put(dir / "notes.txt", "x");
  Show("a.DRL");
  EXPECT_EQ(f.CNCChart.Title().lines,
            std::vector<std::string>{"Длина траектории 18,00 мм, время обработки 0,25 мин."});
  EXPECT_TRUE(f.CNCChart.Title().visible);
  EXPECT_EQ(f.CNCMillingSeries->Count(), 2u);  // 1 mm/s
  EXPECT_EQ(f.CNCRapidSeries->Count(), 1u);    // 16 mm/s
  EXPECT_TRUE(f.CNCMillingSeries->Active());
  EXPECT_TRUE(f.CNCRapidSeries->Active());
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

TEST_F(CncPageTest, ReadWarningsComeInOneBoxAfterTheDrawing) {
  Put(dir / "p.cls", "FEDRAT/MMPM,60\nGOTO/0,0,0\nSPINDL/1\nSPINDL/2\nGOTO/1,0,0\n");
  rig.ui.ExpectBox("Ошибка!\nНайдена неизвестная команда «SPINDL». (строк: 2)",
                   vcl::ModalResult::kOk);
  Show("p.cls");
  ASSERT_EQ(rig.ui.Boxes().size(), 1u);
  EXPECT_TRUE(rig.ui.Boxes()[0].beepBefore);
  EXPECT_EQ(f.CNCMillingSeries->Count(), 1u);
}

TEST_F(CncPageTest, AFileThatCannotBeOpenedLeavesTheChart) {
  Put(dir / "a.drl", "F12.5\nX0 Y0 Z0\nX1000\n");
  Show("a.drl");
  const auto title = f.CNCChart.Title().lines;
  fs::remove(dir / "a.drl");
  rig.ui.ExpectBox("Ошибка!\nНевозможно открыть файл «" + (dir / "a.drl").string() + "».",
                   vcl::ModalResult::kOk);
  f.CNCFileList.OnClick(f.CNCFileList);
  EXPECT_EQ(f.CNCChart.Title().lines, title);
  EXPECT_EQ(f.CNCMillingSeries->Count(), 1u);
}

// A pipe or a folder named like a program is refused at once; a pipe used to hold the window
// in open() waiting for a writer that never comes.
TEST_F(CncPageTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  for (const char* kind : {"pipe", "folder"}) {
    SCOPED_TRACE(kind);
    const fs::path path = dir / "a.drl";
    Put(path, "F12.5\nX0 Y0 Z0\nX1000\n");
    Show("a.drl");
    const auto title = f.CNCChart.Title().lines;
    fs::remove(path);
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      fs::create_directory(path);
    }
    rig.ui.ExpectBox("Ошибка!\nНевозможно открыть файл «" + path.string() + "».",
                     vcl::ModalResult::kOk);
    f.CNCFileList.OnClick(f.CNCFileList);
    EXPECT_EQ(f.CNCChart.Title().lines, title);
    EXPECT_EQ(f.CNCMillingSeries->Count(), 1u);
    fs::remove(path);
  }
}

TEST_F(CncPageTest, AxisSwitchResizeRulesAndLegendTexts) {
  f.CNCAxisCheck.SetChecked(false);
  for (const chart::Axis* a :
       {&f.CNCChart.LeftAxis(), &f.CNCChart.BottomAxis(), &f.CNCChart.DepthTopAxis()}) {
    EXPECT_FALSE(a->Visible());
  }
  f.CNCAxisCheck.SetChecked(true);
  EXPECT_TRUE(f.CNCChart.BottomAxis().Visible());
  EXPECT_TRUE(f.CNCChart.DepthTopAxis().Visible());

  // The panels are docked: the window's size sets theirs.
  const int extra = f.Height() - f.CNCFilePanel.ClientHeight();
  for (const auto& [panel, list] : {std::pair{300, 120}, {301, 120}, {302, 121}}) {
    f.SetBounds(0, 0, 700, extra + panel);
    ASSERT_EQ(f.CNCFilePanel.ClientHeight(), panel);
    EXPECT_EQ(f.CNCDirectoryList.Height(), list) << panel;
  }
  EXPECT_EQ(f.CNCConvertKey.Left(), f.CNCPanel.ClientWidth() - f.CNCConvertKey.Width() - 3);
  f.SetBounds(0, 0, 900, 600);
  EXPECT_EQ(f.CNCConvertKey.Left(), f.CNCPanel.ClientWidth() - f.CNCConvertKey.Width() - 3);

  std::string text;
  f.CNCChart.OnGetLegendText(chart::LegendStyle::Series, 0, text);
  EXPECT_EQ(text, "Рабочая подача");
  f.CNCChart.OnGetLegendText(chart::LegendStyle::Series, 1, text);
  EXPECT_EQ(text, "Ускоренное перемещение");
  f.CNCChart.OnGetLegendText(chart::LegendStyle::Series, 7, text);
  EXPECT_EQ(text, "Неизвестно");
}

TEST_F(CncPageTest, LegendClicksNeverChangeTheToolbarMode) {
  f.CNCMillingSeries->AddVector(0, 0, 0, 10, 10, 0);
  f.CNCMillingSeries->SetActive(true);
  f.CNCRapidSeries->SetActive(true);
  f.CNCChart.SetSize(600, 400);
  const chart::Rect legend = chart::ComputeLayout(f.CNCChart).legend;
  ASSERT_GT(legend.w, 2);
  for (chart::ToolMode mode :
       {chart::ToolMode::Rotate, chart::ToolMode::Depth, chart::ToolMode::Move,
        chart::ToolMode::Zoom, chart::ToolMode::Normal}) {
    f.TeeCommander.SetMode(mode);
    areas.Cnc.CNCChartMouseDown(legend.x + legend.w / 2, legend.y + legend.h / 2);
    EXPECT_EQ(f.TeeCommander.Mode(), chart::ToolMode::Normal);  // the press works the boxes
    areas.Cnc.CNCChartMouseUp(legend.x + legend.w / 2, legend.y + legend.h / 2);
    EXPECT_EQ(f.TeeCommander.Mode(), mode);
  }
  f.TeeCommander.SetMode(chart::ToolMode::Rotate);
  areas.Cnc.CNCChartMouseDown(legend.x, legend.y);  // on the edge: not inside
  EXPECT_EQ(f.TeeCommander.Mode(), chart::ToolMode::Rotate);
}

// ---- Export ------------------------------------------------------------------------------

class CncExportTest : public CncPageTest {
 protected:
  void SetUp() override {
    CncPageTest::SetUp();
    cnc_test::Motions m;
    m.Line(0, 0, 0, 0).Line(200, 10, 0, 0);
    stream = wb::NewResultStream();
    stream->Write(m.bytes);
    f.RapidEdit.SetText("15000");
  }
  std::string Question(const fs::path& p) const {
    return "Файл «" + p.string() +
           "» уже существует. Добавить траекторию в конец файла?\nЕсли Вы выберете «No», то "
           "файл будет переписан.";
  }
  std::unique_ptr<wb::ResultStream> stream;
  const std::string program = "F200.0000\r\nX0 Y0 Z0\r\nF41.6667\r\nX10000\r\n";
};

TEST_F(CncExportTest, WritesANewProgramWithTheDialogsSettings) {
  const fs::path out = dir / "new.stp";
  rig.ui.ExpectSaveDialog(out.string());
  areas.Cnc.ExportTrajectory(stream.get());
  EXPECT_EQ(Slurp(out), "F200.0000\r\nX0 Y0 Z0\r\nF41.6667\r\nX1200\r\n");
  const auto& request = rig.ui.Dialogs().at(0).request;
  EXPECT_EQ(request.title, "Экспорт траектории в формат управляющей программы станка «Снайпер-9»");
  EXPECT_EQ(request.defaultExt, "drl");
  EXPECT_FALSE(request.overwritePrompt);
}

TEST_F(CncExportTest, ExistingFileYesAppendsNoReplacesCancelLeavesIt) {
  struct Case {
    vcl::ModalResult answer;
    std::string before, after;
  } cases[] = {
      {vcl::ModalResult::kYes, "G\r\n", "G\r\n" + program},
      {vcl::ModalResult::kYes, "X1", "X1\r\n" + program},  // no final line feed
      {vcl::ModalResult::kYes, "", program},
      {vcl::ModalResult::kNo, "old\r\nlines\r\n", program},
      {vcl::ModalResult::kCancel, "old\r\nlines", "old\r\nlines"},
      {vcl::ModalResult::kNone, "old", "old"},  // the box closed
  };
  for (const Case& c : cases) {
    const fs::path out = dir / "old.drl";
    Put(out, c.before);
    rig.ui.ExpectSaveDialog(out.string());
    rig.ui.ExpectBox(Question(out), c.answer);
    areas.Cnc.ExportTrajectory(stream.get());
    EXPECT_EQ(Slurp(out), c.after);
  }
}

TEST_F(CncExportTest, RefusalsTouchNothing) {
  // A CLSF name is refused before anything is opened.
  const fs::path cls = dir / "a.CLS";
  Put(dir / "b.cls", "keep");
  rig.ui.ExpectSaveDialog(cls.string());
  rig.ui.ExpectBox("Ошибка!\nЗапись в формат CLSF (файл «" + cls.string() + "») не поддерживается.",
                   vcl::ModalResult::kOk);
  areas.Cnc.ExportTrajectory(stream.get());
  EXPECT_FALSE(fs::exists(cls));
  EXPECT_TRUE(rig.ui.Boxes().back().beepBefore);

  // A cancelled dialog writes nothing.
  rig.ui.ExpectSaveDialog(std::nullopt);
  areas.Cnc.ExportTrajectory(stream.get());

  // No stream and no strategy selected.
  rig.ui.ExpectBox("Ошибка!\nНе выбрана траектория для записи.", vcl::ModalResult::kOk);
  f.CNCExportKey.OnClick(f.CNCExportKey);

  // A folder cannot be created as a file.
  fs::create_directories(dir / "sub.drl");
  rig.ui.ExpectSaveDialog((dir / "sub.drl").string());
  rig.ui.ExpectBox(vcl::ModalResult::kNo);
  rig.ui.ExpectBox("Ошибка!\nНевозможно создать файл «" + (dir / "sub.drl").string() + "».",
                   vcl::ModalResult::kOk);
  areas.Cnc.ExportTrajectory(stream.get());
}

// A write that fails after the file was opened (a file-size limit, as a full disk) is
// reported, and the program that was there is kept whole: replaced, appended to or new.
TEST_F(CncExportTest, FailedWriteIsReportedAndKeepsTheOldProgram) {
  cnc_test::Motions m;
  for (int i = 0; i < 1000; ++i) m.Line(200, static_cast<float>(i), static_cast<float>(i % 7), 0);
  stream = wb::NewResultStream();
  stream->Write(m.bytes);
  // An old program past the limit: copying it in before the new one is already the write
  // that fails.
  const std::string longOld(8192, 'x');
  struct Case {
    const char* name;
    const char* before;  // null: no file
    vcl::ModalResult answer;
  } cases[] = {{"replace.drl", "old\r\nprogram\r\n", vcl::ModalResult::kNo},
               {"append.drl", "old\r\nprogram", vcl::ModalResult::kYes},
               {"append_long.drl", longOld.c_str(), vcl::ModalResult::kYes},
               {"new.drl", nullptr, vcl::ModalResult::kNone}};
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / c.name;
    if (c.before) Put(out, c.before);
    rig.ui.ExpectSaveDialog(out.string());
    if (c.before) rig.ui.ExpectBox(Question(out), c.answer);
    rig.ui.ExpectBox("Ошибка!\nНевозможно записать траекторию в файл «" + out.string() +
                         "».\nОшибка записи файла.",
                     vcl::ModalResult::kOk);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    areas.Cnc.ExportTrajectory(stream.get());
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(rig.ui.Boxes().back().beepBefore);
    if (c.before) {
      EXPECT_EQ(Slurp(out), c.before);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
  }
  signal(SIGXFSZ, oldHandler);
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

TEST_F(CncExportTest, SelectedStrategyExportsWithItsPocketsRapidFeed) {
  wb::TPocketData pocket{};
  pocket.Rapid = 500;
  wb::TOperationData operation{};
  operation.Pocket = &pocket;
  operation.MotionStream = std::move(stream);
  vcl::TreeNode& pocketNode = f.PocketTreeView.AddChild(nullptr, "1 карман:");
  vcl::TreeNode& node = f.PocketTreeView.AddChild(&pocketNode, "Зиг");
  node.SetData(&operation);
  f.PocketTreeView.SetSelected(&node);
  const fs::path out = dir / "s.drl";
  rig.ui.ExpectSaveDialog(out.string());
  f.CNCExportKey.OnClick(f.CNCExportKey);
  EXPECT_EQ(Slurp(out), "F104.1667\r\nX0 Y0 Z0\r\nF41.6667\r\nX10000\r\n");
  node.ClearData();
}

TEST_F(CncExportTest, ConvertKeyWritesTheProgramOnShow) {
  Put(dir / "a.drl", "F12.5\r\nX0 Y0 Z0\r\nX10000\r\n");
  Show("a.drl");
  const fs::path out = dir / "a.stp";
  rig.ui.ExpectSaveDialog(out.string());
  f.CNCConvertKey.OnClick(f.CNCConvertKey);
  EXPECT_EQ(Slurp(out), "F200.0000\r\nX0 Y0 Z0\r\nF12.5000\r\nX1200\r\n");
  // The file list is read again: the new program is there.
  const auto& items = f.CNCFileList.Items();
  EXPECT_NE(std::find(items.begin(), items.end(), "a.stp"), items.end());
}

// A dialog with no folder of its own opens in the current folder, which is the folder the
// list shows: a name typed there is written into that folder and the list shows the file.
TEST_F(CncExportTest, ConvertedProgramLandsInTheFolderTheListShows) {
  Put(dir / "a.drl", "F12.5\r\nX0 Y0 Z0\r\nX10000\r\n");
  fs::create_directories(dir / "sub");
  Show("a.drl");
  EXPECT_EQ(fs::current_path(), dir);
  rig.ui.ExpectSaveDialog("converted.stp");
  f.CNCConvertKey.OnClick(f.CNCConvertKey);
  EXPECT_TRUE(fs::exists(dir / "converted.stp"));
  const auto& items = f.CNCFileList.Items();
  EXPECT_NE(std::find(items.begin(), items.end(), "converted.stp"), items.end());

  // A folder opened by a double click moves the current folder with it; one that cannot be
  // opened leaves both where they were.
  const auto& names = f.CNCDirectoryList.Items();
  const auto sub = std::find(names.begin(), names.end(), "sub");
  ASSERT_NE(sub, names.end());
  f.CNCDirectoryList.UserDoubleClick(static_cast<int>(sub - names.begin()));
  EXPECT_EQ(fs::current_path(), dir / "sub");
  f.CNCDirectoryList.SetDirectory((dir / "missing").string());
  EXPECT_EQ(fs::current_path(), dir / "sub");
}

}  // namespace
