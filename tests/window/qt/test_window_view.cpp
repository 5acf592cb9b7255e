// The window on Qt, offscreen: widgets named as their models, the toolbar row, and one
// screenshot per page (saved in window_pages/ beside the test) to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

#include "app/plots/chart_schemes.h"
#include "app/qt/window_view.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

// Something to see on every chart and in the tree.
void FillSamples(wb::TForm1& f) {
  // Traces an outward spiral of 400 segments centred on (20, 20) at height -5, each joining the
  // points at angles a0 and a1 = a0 + 0.05 with a radius equal to the angle; the last segment ends
  // at angle 20, some 20 units from the centre.
  for (int i = 0; i < 400; ++i) {
    const double a0 = i * 0.05, a1 = (i + 1) * 0.05;
    f.PathSeries->AddVector(20 + a0 * std::cos(a0), 20 + a0 * std::sin(a0), -5,
                            20 + a1 * std::cos(a1), 20 + a1 * std::sin(a1), -5);
  }
  f.PathSeries->SetActive(true);
  // 300 samples, 0.5 apart along x (0 to 149.5), swinging 30 either side of 40, so between 10 and
  // 70; the limit line at 90 spans 0 to 150 above all of them.
  for (int i = 0; i < 300; ++i) f.ForceSeries->Add(i * 0.5, 40 + 30 * std::sin(i * 0.07));
  f.ForceToolLimitSeries->Add(0, 90);
  f.ForceToolLimitSeries->Add(150, 90);
  // The braced list needs one element type, so both series are cast to their common base before
  // each is made active.
  for (chart::Series* s : {static_cast<chart::Series*>(f.ForceSeries),
                           static_cast<chart::Series*>(f.ForceToolLimitSeries)}) {
    s->SetActive(true);
  }
  // A 60 × 40 grid. FreqSeries takes (7x + 3z) mod 23 scaled by 0.01, so 0 to 0.22. SynapColorGrid
  // takes the distance from (30, 20): 0 at the centre, about 36.06 at (0, 0).
  for (int x = 0; x < 60; ++x) {
    for (int z = 0; z < 40; ++z) {
      f.FreqSeries->AddXYZ(x, 0.01 * ((x * 7 + z * 3) % 23), z);
      f.SynapColorGrid->AddXYZ(x, std::hypot(x - 30, z - 20), z);
    }
  }
  f.FreqSeries->SetActive(true);
  for (int i = 0; i < 40; ++i) {
    f.PerimeterSeries->Add(i, 100 - 2 * i);
    f.NonLinearSeries->Add(i, std::sqrt(i));
  }
  // Four labelled bars in each series: series 1 rises 40, 50, 60, 70 and series 2 falls 70, 62,
  // 54, 46.
  const char* names[] = {"Зиг", "Зиг-Заг", "Смещ. нар.", "Петля"};
  for (int i = 0; i < 4; ++i) {
    f.RatingSeries1->Add(40 + 10 * i, names[i]);
    f.RatingSeries2->Add(70 - 8 * i, names[i]);
  }
  // Two milling moves, along x and then along y, followed by a rapid move straight up 20 from
  // their end at (50, 30).
  f.CNCMillingSeries->AddVector(0, 0, 0, 50, 0, 0);
  f.CNCMillingSeries->AddVector(50, 0, 0, 50, 30, 0);
  f.CNCRapidSeries->AddVector(50, 30, 0, 50, 30, 20);
  f.CNCMillingSeries->SetActive(true);
  f.CNCRapidSeries->SetActive(true);

  vcl::TreeNode& all = f.PocketTreeView.AddChild(nullptr, "Все карманы:");
  all.SetImageIndex(1);
  vcl::TreeNode& pocket = f.PocketTreeView.AddChild(nullptr, "1 карман:");
  pocket.SetImageIndex(2);
  const char* strategies[] = {
      "Зиг",          "Зиг-Заг",  "Смещение наружу",           "Смещение внутрь",
      "Петля",        "Трохоида", "Нейроспираль с лин. шагом", "Нейроспираль с нел. шагом",
      "Нейроcмещение"};
  // Picture index 10 + 3r + 1 + r mod 3: r = 0 gives 11, r = 1 gives 15, r = 2 gives 19, r = 3
  // gives 20.
  for (int r = 0; r < 9; ++r) {
    f.PocketTreeView.AddChild(&pocket, strategies[r]).SetImageIndex(10 + 3 * r + 1 + r % 3);
  }
  // Expanded so the nine strategy nodes are visible in the tree's screenshots.
  pocket.SetExpanded(true);
  f.LogMemo.AddLine("14.12.2026 10:00:00 - Рабочее место готово к работе");
}

class WindowView : public ::testing::Test {
 protected:
  // The style is set before any widget exists. The memory figures are fixed before FormCreate, so
  // the memory label reads the same each run; mb is 1 MiB, giving 3000 MiB, 1000 MiB and so on.
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    out = fs::current_path() / "window_pages";
    fs::create_directories(out);
    rig = std::make_unique<WindowRig>(false);
    rig->form.HostModulePath = (out / "window_test").string();
    const std::uint64_t mb = 1 << 20;
    rig->memory.SetSystemMemory(vcl::MemoryStatus{3000 * mb, 1000 * mb, 8000 * mb, 2000 * mb});
    rig->memory.SetProcessMemoryInUse(150 * mb);
    rig->form.FormCreate(rig->form);
    // The view is built from the form only after FormCreate has run.
    view = std::make_unique<wb::WindowView>(rig->form);
    view->Window()->show();
    QApplication::processEvents();
  }
  // The Qt view is destroyed first, while the form it was built from still exists; then the form's
  // areas are destroyed.
  void TearDown() override {
    view.reset();
    rig->areas.FormDestroy();
  }

  // The window as it looks now, saved under `name`.
  QImage Shoot(const std::string& name) {
    // Pending layouts and paints are processed first, so the grab shows the latest state.
    QApplication::processEvents();
    const QImage image = view->Window()->grab().toImage();
    const fs::path file = out / (name + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    return image;
  }

  fs::path out;
  std::unique_ptr<WindowRig> rig;
  std::unique_ptr<wb::WindowView> view;
};

// Pre-order walk: the control itself, then each child's subtree depth first.
void Walk(vcl::Control& c, const std::function<void(vcl::Control&)>& visit) {
  visit(c);
  for (vcl::Control* child : c.Children()) Walk(*child, visit);
}

TEST_F(WindowView, EveryControlHasExactlyOneWidget) {
  QWidget* window = view->Window();
  std::vector<std::string> faults;
  Walk(rig->form, [&](vcl::Control& c) {
    // findChildren searches only below the window, so the form itself would always count zero and
    // is skipped.
    if (&c == &rig->form) return;
    const auto found = window->findChildren<QWidget*>(QString::fromStdString(c.Name()));
    // Any count other than one is a fault, listed as the name and count, e.g. "RapidEdit x0" or
    // "RapidEdit x2".
    if (found.size() != 1) faults.push_back(c.Name() + " x" + std::to_string(found.size()));
  });
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_F(WindowView, WidgetsCarryTheNamesOfTheirModels) {
  QWidget* window = view->Window();
  for (const char* name :
       {"PageControl1", "RapidEdit", "ToolZSpin", "PocketTreeView", "MemLabel", "CNCFileList",
        "GeometryChart", "SynapChart", "TeeCommander", "VisualizationGroup"}) {
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_EQ(window->size(), QSize(800, 576));
}

TEST_F(WindowView, WindowButtonsStandInTheToolbarRow) {
  const QList<QAction*> row = view->ToolBar()->actions();
  // indexOf gives -1 for an action not in the row.
  auto at = [&](const QAction* a) { return row.indexOf(const_cast<QAction*>(a)); };
  QAction* optimize = view->ActionOf(rig->form.ButtonOptimize);
  QAction* bw = view->ActionOf(rig->form.ButtonBW);
  QAction* exporting = view->ActionOf(rig->form.ButtonExport);
  chart::ChartToolBar& bar = *view->ToolBar();
  // The row expected: first separator, Optimize, Zoom; second separator, black-and-white, Edit;
  // Save, Export, then the label.
  EXPECT_EQ(at(optimize), at(bar.FirstSeparator()) + 1);
  EXPECT_EQ(at(bar.Action(chart::ToolButton::Zoom)), at(optimize) + 1);
  EXPECT_EQ(at(bw), at(bar.SecondSeparator()) + 1);
  EXPECT_EQ(at(bar.Action(chart::ToolButton::Edit)), at(bw) + 1);
  EXPECT_EQ(at(exporting), at(bar.Action(chart::ToolButton::Save)) + 1);
  EXPECT_EQ(at(bar.LabelAction()), at(exporting) + 1);

  // The black-and-white button works the bound chart and stays down.
  rig->form.PageControl2.SetActivePage(&rig->form.FreqPage);
  // Each page switch is followed by PageControl2Change, which the test calls itself.
  rig->form.PageControl2Change(nullptr);
  bw->trigger();
  EXPECT_TRUE(bw->isChecked());
  EXPECT_EQ(rig->form.FreqChart.Tag(), wb::kBlackWhiteScheme);
  rig->form.PageControl2.SetActivePage(&rig->form.ParametersPage);
  rig->form.PageControl2Change(nullptr);
  // After the switch to the Parameters page, the button is expected to be disabled.
  EXPECT_FALSE(bw->isEnabled());
}

TEST_F(WindowView, EveryPageRendered) {
  wb::TForm1& f = rig->form;
  FillSamples(f);
  f.UpdateMemoryLabel();
  int shots = 0;
  // Files are numbered in the order they are taken: 1_…, 2_… and so on.
  auto shoot = [&](const std::string& name) {
    const QImage image = Shoot(std::to_string(++shots) + "_" + name);
    // A page that drew nothing would be one colour.
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    bool varied = false;
    for (int y = 40; y < image.height() && !varied; y += 7) {
      for (int x = 0; x < image.width() && !varied; x += 7) varied = image.pixel(x, y) != first;
    }
    EXPECT_TRUE(varied) << name;
  };
  for (vcl::TabSheet* page : f.PageControl1.Pages()) {
    f.PageControl1.SetActivePage(page);
    // Only the analysis page has its inner pages walked; every other page gets one shot.
    if (page != &f.AnalysisPage) {
      shoot(page->Name());
      continue;
    }
    for (vcl::TabSheet* inner : f.PageControl2.Pages()) {
      f.PageControl2.SetActivePage(inner);
      // The network page takes one shot per PageControl3 page, each after PageControl2Change and
      // an optimize click.
      if (inner == &f.SynapPage) {
        for (vcl::TabSheet* network : f.PageControl3.Pages()) {
          f.PageControl3.SetActivePage(network);
          f.PageControl2Change(nullptr);
          f.ButtonOptimizeClick(f.ButtonOptimize);
          shoot(inner->Name() + "_" + network->Name());
        }
        continue;
      }
      f.PageControl2Change(nullptr);
      // Optimize runs only when TeeCommander has a panel.
      if (f.TeeCommander.Panel() != nullptr) f.ButtonOptimizeClick(f.ButtonOptimize);
      shoot(inner->Name());
    }
  }
  // The two column pages once more in a large window, where nothing needs scrolling.
  view->Window()->resize(1280, 1024);
  f.PageControl1.SetActivePage(&f.AnalysisPage);
  f.PageControl2.SetActivePage(&f.ParametersPage);
  shoot("ParametersPage_large");
  f.PageControl1.SetActivePage(&f.SetupPage);
  shoot("SetupPage_large");
  std::cout << "Screenshots of the window's pages: " << out << "\n";
  // 14 shots in all, the last 2 being the large-window ones.
  EXPECT_EQ(shots, 3 + 6 + 3 + 2);
}

// The 39 tree pictures side by side, four times enlarged, to look at.
TEST_F(WindowView, TreeIconSheet) {
  const vcl::ImageList& icons = rig->form.ImageList1;
  // One 72-pixel cell per picture: each is scaled to 64 × 64 at a 4-pixel offset, leaving 4 pixels
  // on every side; 39 pictures make a sheet 2808 wide.
  QImage sheet(icons.Count() * 72, 72, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  for (int i = 0; i < icons.Count(); ++i) {
    const vcl::Bitmap& b = icons.Image(i);
    // This QImage constructor uses the bitmap's pixel buffer in place, with a row stride of width
    // × 4 bytes, so b must stay alive until drawImage returns, which it does inside the loop.
    const QImage icon(reinterpret_cast<const uchar*>(b.argb.data()), b.width, b.height, b.width * 4,
                      QImage::Format_ARGB32);
    p.drawImage(QRect(i * 72 + 4, 4, 64, 64), icon);
  }
  p.end();
  EXPECT_TRUE(sheet.save(QString::fromStdString((out / "tree_icons.png").string())));
}

}  // namespace

// The window state: the settings file's state reaches the Qt window when it opens, a state
// set in code (the host's ResizeForm) reaches it at once, and the state the user leaves is
// what the settings file gets back.
class WindowState : public ::testing::Test {
 protected:
  void Open(const std::string& mainWindowSize) {
    dir = fs::current_path() / "window_state";
    fs::create_directories(dir);
    ini = dir / "state_test.ini";
    // The settings file is written before FormCreate and shares the stem of HostModulePath below.
    std::ofstream(ini) << "[Main]\nMainWindowSize=" << mainWindowSize << "\n";
    rig = std::make_unique<WindowRig>(false);
    rig->form.HostModulePath = (dir / "state_test").string();
    rig->form.FormCreate(rig->form);
    view = std::make_unique<wb::WindowView>(rig->form);
    view->Window()->show();
    QApplication::processEvents();
  }
  // Closes the window as the library's unload does and gives the key written back.
  std::string WrittenBack() {
    // The form is destroyed first and the file is read after the teardown, so it holds the key as
    // written at the form's destruction.
    rig->areas.FormDestroy();
    view.reset();
    std::ifstream in(ini);
    std::string line;
    while (std::getline(in, line)) {
      // 15 is the length of "MainWindowSize=", so the substring is the value alone.
      if (line.rfind("MainWindowSize=", 0) == 0) return line.substr(15);
    }
    // "missing" is distinct from every value, so an absent key fails the comparison.
    return "missing";
  }
  Qt::WindowStates Shown() const {
    return view->Window()->windowState() &
           (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
  }

  fs::path dir, ini;
  std::unique_ptr<WindowRig> rig;
  std::unique_ptr<wb::WindowView> view;
};

TEST_F(WindowState, SettingsStateOpensTheWindowAndComesBack) {
  const struct {
    const char* setting;
    Qt::WindowStates shown;
    const char* written;
  } cases[] = {{"0", Qt::WindowNoState, "0"},
               {"1", Qt::WindowMinimized, "1"},
               {"2", Qt::WindowMaximized, "2"},
               {"7", Qt::WindowNoState, "0"}};
  // Each case builds a fresh rig and view; WrittenBack tears them down before the next Open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Open(c.setting);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(WrittenBack(), c.written);
  }
}

TEST_F(WindowState, CodeStateReachesTheWindow) {
  Open("0");
  QWidget* w = view->Window();
  EXPECT_EQ(w->size(), QSize(800, 576));
  rig->form.SetState(vcl::WindowState::kMaximized);
  QApplication::processEvents();
  EXPECT_EQ(Shown(), Qt::WindowMaximized);
  rig->form.SetState(vcl::WindowState::kMinimized);
  QApplication::processEvents();
  // Minimising a maximised window keeps the maximised flag for its return, while the model reports
  // only kMinimized.
  EXPECT_EQ(Shown(), Qt::WindowMinimized | Qt::WindowMaximized);
  EXPECT_EQ(rig->form.State(), vcl::WindowState::kMinimized);
  rig->form.SetState(vcl::WindowState::kNormal);
  QApplication::processEvents();
  EXPECT_EQ(Shown(), Qt::WindowNoState);
  // Back to normal, the window returns to its design size.
  EXPECT_EQ(w->size(), QSize(800, 576));
  EXPECT_EQ(WrittenBack(), "0");
}

TEST_F(WindowState, UsersStateIsWrittenBack) {
  const struct {
    Qt::WindowStates left;
    vcl::WindowState model;
    const char* written;
  } cases[] = {{Qt::WindowMaximized, vcl::WindowState::kMaximized, "2"},
               {Qt::WindowMinimized, vcl::WindowState::kMinimized, "1"},
               {Qt::WindowMaximized | Qt::WindowMinimized, vcl::WindowState::kMinimized, "1"}};
  for (const auto& c : cases) {
    Open("0");
    view->Window()->setWindowState(c.left);
    QApplication::processEvents();
    EXPECT_EQ(rig->form.State(), c.model);
    EXPECT_EQ(WrittenBack(), c.written);
  }
  // Maximised, then back to normal by the user: the normal size again, and 0.
  Open("2");
  view->Window()->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(rig->form.State(), vcl::WindowState::kNormal);
  EXPECT_EQ(view->Window()->size(), QSize(800, 576));
  EXPECT_EQ(WrittenBack(), "0");
}
