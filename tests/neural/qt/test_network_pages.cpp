// The network pages of the window after a run of the variable-step spiral on the L-shaped
// pocket: the grid, the contour, the extremum chain and the path cells on the network
// chart, the lap lengths and the non-linear scale. Saved as PNG under neural_pages/ for a
// look, and probed for what must show. And the planner's clips of the network chart, which
// a player reads and which change nothing the planner computes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>

#include "app/pipeline/calculation_pipeline.h"
#include "app/pipeline/neural_window.h"
#include "app/qt/qt_pipeline_canvas.h"
#include "app/window/form1.h"
#include "app/window_areas.h"
#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "neural/neural_texts.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/chart/qt/qt_support.h"
#include "platform/vcl/scripted_ports.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/clips/avi_probe.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// Pixels of the image in roughly this colour.
int CountNear(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
               std::abs(qBlue(p) - qBlue(colour)) < 40;
    }
  }
  return count;
}

// The L-shaped pocket: D 10, step 40 %, 20 deep, safety 3.
void SetUpLPocket(WindowAreas& areas, TPocketData& pocket) {
  chart::Vector3DSeries& contour = areas.Pockets.NewContourSeries();
  const double l[][2] = {{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}};
  for (int i = 0; i < 6; ++i) {
    contour.AddVector({l[i][0], l[i][1], 0, l[(i + 1) % 6][0], l[(i + 1) % 6][1], 0});
  }
  pocket.GeometrySeries = &contour;
  pocket.Depth = 20;
  pocket.SafetyDistance = 3;
  pocket.ToolD = 10;
  pocket.CutStep = 40;
  pocket.CutDepth = 100;
  pocket.EngagesAngle = 5;
  pocket.TableFeed = 600;
  pocket.Rapid = 12000;
}

// A folder of the test's own for the window's settings, where none are found.
struct SettingsHome {
  SettingsHome()
      : path(fs::path(::testing::TempDir()) / ("neural_pages_" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~SettingsHome() { fs::remove_all(path); }
  fs::path path;
};

// The window as made, with the charts' titles and axes, set for the variable-step spiral on
// the L pocket with its spirals and connecting moves shown.
struct SpiralWindow {
  explicit SpiralWindow(const SettingsHome& home) {
    form.HostModulePath = (home.path / "workbench.so").string();
    form.FormCreate(form);
    form.SynapLayer1SizeCombo.SetItemIndex(2);
    form.SynapLayer2SizeCombo.SetItemIndex(1);
    form.SynapSpiralVisualizationCheck.SetChecked(true);
    form.SynapConnectingVisualizationCheck.SetChecked(true);
    SetUpLPocket(areas, pocket);
  }

  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  vcl::ScriptedMemory memory;
  vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
  TForm1 form{ports};
  WindowAreas areas{form};
  TPocketData pocket;
};

TEST(NetworkPages, ShowTheRunOfTheVariableStepSpiral) {
  TestApp();
  const SettingsHome home;
  SpiralWindow window(home);
  TForm1& form = window.form;
  WindowAreas& areas = window.areas;
  TPocketData& pocket = window.pocket;
  auto op = NewOperation(&pocket, 7);

  form.PageControl2.SetActivePage(&form.ParametersPage);
  form.ProgressBar.SetVisible(true);
  form.Calculating = true;
  NeuralWindow neural(NeuralBindingOf(form, areas));
  // A host strategy is not the planner's: no chart is touched.
  form.SpiralSeries1->Add(1, 1);
  auto host = NewOperation(&pocket, 0);
  EXPECT_EQ(neural.GenerateNeuralToolPath(*host), StageResult::Stopped);
  EXPECT_EQ(form.SpiralSeries1->Count(), 1u);
  EXPECT_EQ(form.PageControl2.ActivePage(), &form.ParametersPage);
  ASSERT_EQ(neural.GenerateNeuralToolPath(*op), StageResult::Done);
  form.Calculating = false;
  // The page shown before the run is back; the analysis stays for the next strategy.
  EXPECT_EQ(form.PageControl2.ActivePage(), &form.ParametersPage);
  EXPECT_TRUE(neural.Analysis().Complete());
  EXPECT_EQ(form.SynapChart.Title().lines, std::vector<std::string>{"Готово"});
  EXPECT_GT(form.SpiralSeries1->Count(), 100u);
  EXPECT_TRUE(form.SpiralSeries1->Active());
  EXPECT_GT(form.ContourSeries->Count(), 0u);
  EXPECT_GT(form.EngageLineSeries->Count(), 0u);
  EXPECT_GT(form.PerimeterSeries->Count(), 0u);
  EXPECT_GT(form.NonLinearSeries->Count(), 0u);
  // The spiral showed the titles of both charts the run reset, and the perimeter chart's
  // bottom axis spans the laps' radii; the wall stage hid the progress bar at 0.
  for (chart::Chart* c : {&form.PerimeterChart, &form.NonLinearChart}) {
    SCOPED_TRACE(c == &form.PerimeterChart ? "perimeter" : "non-linear");
    EXPECT_TRUE(c->Title().visible);
    EXPECT_TRUE(c->LeftAxis().Title().visible);
    EXPECT_TRUE(c->BottomAxis().Title().visible);
  }
  EXPECT_TRUE(form.PerimeterChart.LeftAxis().Automatic());
  const chart::Axis& radius = form.PerimeterChart.BottomAxis();
  EXPECT_FALSE(radius.Automatic());
  for (std::size_t i = 0; i < form.PerimeterSeries->Count(); ++i) {
    EXPECT_GE(form.PerimeterSeries->X(i), radius.Minimum() - 1e-9);
    EXPECT_LE(form.PerimeterSeries->X(i), radius.Maximum() + 1e-9);
  }
  EXPECT_FALSE(form.ProgressBar.Visible());
  EXPECT_EQ(form.ProgressBar.Position(), 0);
  EXPECT_EQ(form.PageControl3.ActivePage(), &form.SynapChartPage);

  const fs::path out = fs::current_path() / "neural_pages";
  fs::create_directories(out);
  const QImage synap = chart::RenderChartImage(form.SynapChart, 900, 700);
  const QImage perimeter = chart::RenderChartImage(form.PerimeterChart, 700, 450);
  const QImage nonlinear = chart::RenderChartImage(form.NonLinearChart, 700, 450);
  EXPECT_TRUE(synap.save(QString::fromStdString((out / "synap.png").string())));
  EXPECT_TRUE(perimeter.save(QString::fromStdString((out / "perimeter.png").string())));
  EXPECT_TRUE(nonlinear.save(QString::fromStdString((out / "nonlinear.png").string())));
  // The path cells (yellow) and the chain (fuchsia) are drawn over the grid.
  EXPECT_GT(CountNear(synap, qRgb(255, 255, 0)), 500);
  EXPECT_GT(CountNear(synap, qRgb(255, 0, 255)), 50);
  EXPECT_GT(CountNear(perimeter, qRgb(0, 255, 0)), 50);
  EXPECT_GT(CountNear(nonlinear, qRgb(0, 255, 0)), 50);
}

// Planned ahead on another thread, the same spiral leaves the same pages, pixel for pixel.
TEST(NetworkPages, APlannedSpiralShowsTheSamePages) {
  TestApp();
  const SettingsHome home;
  const auto pages = [&home](bool ahead) {
    SpiralWindow window(home);
    NeuralWindow neural(NeuralBindingOf(window.form, window.areas));
    auto op = NewOperation(&window.pocket, 7);
    if (ahead) neural.PlanAhead({{&window.pocket, window.pocket, op->Code}});
    window.form.Calculating = true;
    EXPECT_EQ(neural.GenerateNeuralToolPath(*op), StageResult::Done);
    EXPECT_EQ(neural.PlansTaken(), ahead ? 1 : 0);
    return std::vector<QImage>{chart::RenderChartImage(window.form.SynapChart, 900, 700),
                               chart::RenderChartImage(window.form.PerimeterChart, 700, 450),
                               chart::RenderChartImage(window.form.NonLinearChart, 700, 450)};
  };
  const std::vector<QImage> expected = pages(false);
  const std::vector<QImage> planned = pages(true);
  ASSERT_EQ(planned.size(), expected.size());
  const fs::path out = fs::current_path() / "neural_pages";
  fs::create_directories(out);
  const char* names[] = {"synap_planned.png", "perimeter_planned.png", "nonlinear_planned.png"};
  for (std::size_t i = 0; i < planned.size(); ++i) {
    EXPECT_TRUE(planned[i] == expected[i]) << names[i];
    EXPECT_TRUE(planned[i].save(QString::fromStdString((out / names[i]).string())));
  }
}

// With animation on, the variable-step spiral asks for its four clips of the network chart
// (relaxation, extremum line, refinement, spiral) and writes them through the window's
// painter; with it off, none. The motions and the network streams come out the same.
TEST(NeuralClips, AnimationWritesTheFourNetworkClipsAndChangesNoResult) {
  TestApp();
  clip_test::ScratchDir scratch;
  const std::string files[] = {scratch.Path("relax.avi"), scratch.Path("extremum.avi"),
                               scratch.Path("refine.avi"), scratch.Path("spiral.avi")};
  std::vector<std::vector<std::uint8_t>> streams[2];
  for (int animation = 0; animation < 2; ++animation) {
    SCOPED_TRACE(animation ? "animation" : "no animation");
    vcl::ScriptedUi ui;
    vcl::ScriptedClock clock;
    vcl::ScriptedMemory memory;
    vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
    TForm1 form{ports};
    WindowAreas areas{form};
    CalculationPipeline pipeline{RunWindowOf(form), RunAreasOf(areas)};
    pipeline.SetCanvas(MakeQtPipelineCanvas(chart::ToQFont(form.SynapChart.Title().font)));
    form.SynapChart.SetSize(480, 360);
    form.SynapLayer1SizeCombo.SetItemIndex(1);
    form.SynapLayer2SizeCombo.SetItemIndex(0);
    form.AnimationCheck.SetChecked(animation == 1);
    if (animation == 1) {
      for (const std::string& f : files) ui.ExpectSaveDialog(f);
    }
    TPocketData pocket;
    SetUpLPocket(areas, pocket);
    auto op = NewOperation(&pocket, 7);
    form.Calculating = true;
    NeuralWindow neural(NeuralBindingOf(form, areas));
    ASSERT_EQ(neural.GenerateNeuralToolPath(*op, pipeline.Canvas()), StageResult::Done);
    EXPECT_TRUE(ui.AllExpectationsUsed());
    const auto& dialogs = ui.Dialogs();
    ASSERT_EQ(dialogs.size(), animation == 1 ? 4u : 0u);
    if (animation == 1) {
      const std::string_view titles[] = {neural_text::kClipRelax, neural_text::kClipTrace,
                                         neural_text::kClipRefine, neural_text::kClipSpiral};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(dialogs[i].request.title, titles[i]);
    }
    for (const ResultStream* r :
         {op->MotionStream.get(), op->NetworkGridStream.get(), op->ContourStream.get(),
          op->EngageLineStream.get(), op->Spiral1Stream.get(), op->Spiral2Stream.get(),
          op->Spiral3Stream.get(), op->PerimeterStream.get(), op->NonLinearStream.get()}) {
      streams[animation].push_back(r->PlainCopy());
    }
  }
  EXPECT_EQ(streams[0], streams[1]);

  std::vector<clip_test::AviFile> clips;
  for (const std::string& f : files) clips.push_back(clip_test::ExpectPlayableClip(f));
  // The spiral clip's last frame, to look at.
  const clip_test::AviFile& spiral = clips[3];
  if (spiral.Ok && clip_test::HaveTool("ffmpeg")) {
    const int w = static_cast<int>(spiral.Width), h = static_cast<int>(spiral.Height);
    std::vector<std::uint8_t> frame =
        clip_test::DecodeFrame(files[3], static_cast<int>(spiral.Frames.size()) - 1);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(w) * h * 3);
    const QImage image(frame.data(), w, h, w * 3, QImage::Format_BGR888);
    const fs::path out = fs::current_path() / "neural_pages";
    fs::create_directories(out);
    EXPECT_TRUE(image.save(QString::fromStdString((out / "spiral_clip_last.png").string())));
  }
}

}  // namespace
}  // namespace wb
