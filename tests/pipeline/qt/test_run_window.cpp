// A calculation run in the real window (Qt offscreen): the window is taken while the tool
// marker shows an overload and while the spectrogram grows. Saved under run_window/ beside the
// test, to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/qt/qt_pipeline_canvas.h"
#include "app/qt/window_view.h"
#include "platform/chart/qt/qt_support.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/pipeline/pipeline_rig.h"

namespace wb::testing {
namespace {

namespace fs = std::filesystem;

struct Taken {
  QImage image;
  QRect marker;   // the tool marker's place in the image
  QRect picture;  // the emulation picture's
};

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }
// The footprint's shades of blue.
bool IsBlue(QRgb c) { return qBlue(c) > 80 && qRed(c) < 40 && qGreen(c) < 40; }

int CountIn(const QImage& image, const QRect& r, bool (*is)(QRgb)) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += is(image.pixel(x, y));
  return n;
}
int RedIn(const QImage& image, const QRect& r) { return CountIn(image, r, IsRed); }

TEST(RunWindow, TheMarkerAndTheSpectrogramWhileTheRunGoesOn) {
  qtview::UseFusionStyle(*qApp);
  const fs::path out = fs::current_path() / "run_window";
  fs::create_directories(out);
  PipelineRig rig;
  TForm1& f = rig.form;
  WindowAreas& areas = rig.areas;
  const std::uint64_t mb = 1 << 20;
  rig.memory.SetSystemMemory(vcl::MemoryStatus{3000 * mb, 1000 * mb, 8000 * mb, 2000 * mb});
  rig.memory.SetProcessMemoryInUse(150 * mb);

  rig.browser.HookEvents();
  f.HostModulePath = (out / "run_window").string();
  f.UnitsFactor = 1.0;
  f.FormCreate(f);
  auto view = std::make_unique<WindowView>(f);
  view->Window()->resize(1100, 760);
  view->Window()->show();
  QApplication::processEvents();
  rig.pipeline.SetCanvas(MakeQtPipelineCanvas(chart::ToQFont(f.GeometryChart.Title().font)));

  rig.CheckStrategies(false, false);
  f.ZigCheck.SetChecked(true);
  // A small spindle: above its limit at the cut's ends, far above it in the middle.
  f.ToolMaterialLimitStressEdit.SetText("313");
  f.SpindelPowerEdit.SetText("5");
  f.OverloadProtectionCheck.SetChecked(false);
  f.ToolPathVisualizationCheck.SetChecked(false);
  f.EmulationVisualizationCheck.SetChecked(true);
  f.FrequencyVisualizationCheck.SetChecked(true);
  f.AnimationCheck.SetChecked(false);
  f.CalcDetailCombo.SetItemIndex(0);
  f.SpectrDiscrSpin.SetValue(32);
  f.DynamicWindowWidthEdit.SetText("0.5");
  f.DynamicWindowShiftEdit.SetText("0.05");
  TPocketData* pocket = rig.AddPocket("Карман 1");

  QWidget* shape = view->View().WidgetOf(f.ToolShape);
  ASSERT_NE(shape, nullptr);
  QWidget* picture = view->View().WidgetOf(f.EmulationImage);
  ASSERT_NE(picture, nullptr);
  std::optional<Taken> solid, hatched;
  std::optional<QImage> spectrum;
  std::vector<std::string> spectrumTitle;
  const auto take = [&] {
    QApplication::processEvents();
    Taken t{view->Window()->grab().toImage(), {}, {}};
    t.marker = QRect(shape->mapTo(view->Window(), QPoint(0, 0)), shape->size());
    t.picture = QRect(picture->mapTo(view->Window(), QPoint(0, 0)), picture->size());
    return t;
  };
  std::function<void()> watch = [&] {
    rig.ui.ScheduleEvent(watch);  // at every pump of the run
    if (!f.Calculating) return;
    const BrushStyle brush = f.ToolShape.Brush().style;
    if (f.ToolShape.Visible() && brush == BrushStyle::kSolid && !solid) solid = take();
    if (f.ToolShape.Visible() && brush == BrushStyle::kDiagCross && !hatched) hatched = take();
    // The spectrogram once the tool cuts: deflections above 0, the colours spread over them.
    if (f.FreqSeries->Count() > 0 && f.FreqSeries->ValueRange().max > 0 && !spectrum) {
      spectrum = take().image;
      spectrumTitle = f.FreqChart.Title().lines;
    }
  };
  rig.ui.ScheduleEvent(watch);
  rig.Start(rig.PocketNode(pocket));
  EXPECT_EQ(rig.Op(pocket, 0).Status & 7, 3u);

  ASSERT_TRUE(solid);
  ASSERT_TRUE(hatched);
  ASSERT_TRUE(spectrum);
  solid->image.save(QString::fromStdString((out / "marker_overloaded.png").string()));
  hatched->image.save(QString::fromStdString((out / "marker_hatched.png").string()));
  spectrum->save(QString::fromStdString((out / "spectrogram_during_run.png").string()));
  std::cout << "Screenshots of the run: " << out << "\n";

  // Solid: the disc inside the outline is red; hatched: red lines over the picture between.
  const QRect inner =
      solid->marker.adjusted(solid->marker.width() / 4, solid->marker.height() / 4,
                             -solid->marker.width() / 4, -solid->marker.height() / 4);
  ASSERT_GT(inner.width(), 2);
  EXPECT_EQ(RedIn(solid->image, inner), inner.width() * inner.height());
  const QRect inner2 =
      hatched->marker.adjusted(hatched->marker.width() / 4, hatched->marker.height() / 4,
                               -hatched->marker.width() / 4, -hatched->marker.height() / 4);
  const int red = RedIn(hatched->image, inner2);
  EXPECT_GT(red, 0);
  EXPECT_LT(red, inner2.width() * inner2.height());
  // Under the marker the picture grows with the run: the pocket's contour in white and the
  // footprint of the cut so far in blue.
  for (const Taken* t : {&*solid, &*hatched}) {
    EXPECT_GT(CountIn(t->image, t->picture, IsWhite), 400);
    EXPECT_GT(CountIn(t->image, t->picture, IsBlue), 400);
  }
  // The spectrogram is titled while it grows.
  ASSERT_EQ(spectrumTitle.size(), 2u);
  EXPECT_EQ(spectrumTitle[1].find("макс. прогиб: 0.000000 мм"), std::string::npos)
      << spectrumTitle[1];
  view.reset();
  areas.FormDestroy();
}

}  // namespace
}  // namespace wb::testing
