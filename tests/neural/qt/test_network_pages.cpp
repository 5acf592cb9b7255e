// The network pages of the window after a run of the variable-step spiral on the L-shaped
// pocket: the grid, the contour, the extremum chain and the path cells on the network
// chart, the lap lengths and the non-linear scale. Saved as PNG under neural_pages/ for a
// look, and probed for what must show.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/model/records.h"
#include "core/model/result_stream.h"
#include "core/window/form1.h"
#include "neural/window/neural_window.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/vcl/scripted_ports.h"
#include "tests/chart/qt/qt_app.h"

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

TEST(NetworkPages, ShowTheRunOfTheVariableStepSpiral) {
  TestApp();
  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  vcl::ScriptedMemory memory;
  vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
  TForm1 form{ports};
  form.SynapLayer1SizeCombo.SetItemIndex(2);
  form.SynapLayer2SizeCombo.SetItemIndex(1);
  form.SynapSpiralVisualizationCheck.SetChecked(true);
  form.SynapConnectingVisualizationCheck.SetChecked(true);

  TPocketData pocket;
  chart::Vector3DSeries& contour = form.Pockets.NewContourSeries();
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
  auto op = NewOperation(&pocket, 7);

  form.PageControl2.SetActivePage(&form.ParametersPage);
  form.Calculating = true;
  NeuralWindow neural(form);
  // A host strategy is not the planner's: no chart is touched.
  form.SpiralSeries1->Add(1, 1);
  auto host = NewOperation(&pocket, 0);
  EXPECT_EQ(neural.GenerateNeuralToolPath(*host), 0);
  EXPECT_EQ(form.SpiralSeries1->Count(), 1u);
  EXPECT_EQ(form.PageControl2.ActivePage(), &form.ParametersPage);
  ASSERT_EQ(neural.GenerateNeuralToolPath(*op), 1);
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

}  // namespace
}  // namespace wb
