// The rating chart of the example's first pocket in the real window on Qt offscreen, from a
// large window down to a short one: the strategy names under the upper band stay clear of the
// lower band's bars, and no two names of a band run into each other. The pictures go to
// $WB_SHOTS_DIR when it is set, to look at; otherwise to a temporary folder that is removed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QRectF>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/rating.h"
#include "app/pages/result_browser.h"
#include "app/qt/window_view.h"
#include "platform/chart/layout.h"
#include "platform/chart/qt/chart_painter.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

// Where the pictures go; a folder of our own is removed with the guard.
struct ShotFolder {
  ShotFolder() {
    if (const char* kept = std::getenv("WB_SHOTS_DIR")) {
      path = kept;
    } else {
      path = fs::temp_directory_path() / ("wb_rating_view_" + std::to_string(getpid()));
      owned = true;
    }
    fs::create_directories(path);
  }
  ~ShotFolder() {
    if (owned) fs::remove_all(path);
  }
  fs::path path;
  bool owned = false;
};

TEST(RatingView, StrategyNamesClearOfTheLowerBandAtEveryWindowSize) {
  qtview::UseFusionStyle(*qApp);
  const ShotFolder shots;
  WindowRig rig(false);
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  wb::ResultBrowser browser(wb::BrowserBindingOf(f, areas));
  browser.HookEvents();
  areas.Pockets.SetUpdatePocketTreeIcons([&browser] { browser.UpdatePocketTreeIcons(); });
  f.UnitsFactor = 1.0;
  f.FormCreate(f);
  auto view = std::make_unique<wb::WindowView>(f);
  view->Window()->show();
  areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                    "/../../examples/three-pockets.syp");
  ASSERT_TRUE(rig.ui.Failures().empty());
  vcl::TreeNode* pocket = f.PocketTreeView.FirstNode();
  while (pocket && !wb::PocketTree::PocketOf(*pocket)) pocket = pocket->NextSibling();
  ASSERT_NE(pocket, nullptr);
  f.PocketTreeView.SetSelected(pocket);
  f.PageControl2.SetActivePage(&f.RatingPage);
  f.PageControl2Change(nullptr);
  ASSERT_TRUE(f.RatingSeries1->Active());

  // The design size, a large one, the low ones a small screen gives, and shorter still.
  const std::pair<int, int> sizes[] = {{800, 576},  {1400, 1000}, {640, 480},
                                       {800, 480},  {1024, 480},  {800, 400},
                                       {1024, 360}, {640, 300},   {800, 240}};
  for (const auto& [width, height] : sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    view->Window()->resize(width, height);
    QApplication::processEvents();
    ASSERT_EQ(view->Window()->height(), height);
    const QImage image = view->Window()->grab().toImage();
    const fs::path file = shots.path / ("rating_pocket_" + size + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
    std::cout << "Screenshot: " << file << "\n";

    // Every name under the upper band against every bar of the lower band below it, its 3-D
    // cap included: the bar must start below the name.
    const chart::ChartLayout layout = chart::ComputeLayout(f.RatingChart);
    const chart::Projection& view3d = layout.projection;
    const double depth = view3d.Enabled() ? layout.depthPixels : 0;
    const chart::AxisLayout* names = layout.Find(*f.RatingSeries1->HorizAxis());
    const chart::AxisLayout* lower = layout.Find(*f.RatingSeries2->VertAxis());
    ASSERT_NE(names, nullptr);
    ASSERT_NE(lower, nullptr);
    // Down to the 480 pixels of a small screen the names stand between the bands; a shorter
    // chart may keep them under the lower band alone.
    if (height >= 480 || !names->labels.empty()) {
      ASSERT_EQ(names->labels.size(), f.RatingSeries1->Count());
    }
    const std::vector<chart::AxisLabelBox> boxes = chart::AxisLabelBoxes(layout, *names);
    for (std::size_t n = 0; n < boxes.size(); ++n) {
      const chart::AxisLabel& name = names->labels[n];
      const chart::PointF at = view3d.Project(name.pixel, names->position, 0);
      const double half = boxes[n].w / 2;
      const double bottom = boxes[n].y + boxes[n].h;
      for (std::size_t i = 0; i < f.RatingSeries2->Count(); ++i) {
        const chart::BarPlace place = chart::PlaceBar(layout, f.RatingChart, *f.RatingSeries2, i);
        const double top = lower->scale.ToPixel(f.RatingSeries2->Value(i));
        double capLeft = 1e9, capRight = -1e9, capTop = 1e9;
        for (const double x : {place.left, place.left + place.width}) {
          for (const double z : {0.0, depth}) {
            const chart::PointF corner = view3d.Project(x, top, z);
            capLeft = std::min(capLeft, corner.x);
            capRight = std::max(capRight, corner.x);
            capTop = std::min(capTop, corner.y);
          }
        }
        if (capRight < at.x - half || capLeft > at.x + half) continue;
        EXPECT_GE(capTop, bottom) << "«" << name.text << "» ends at " << bottom << ", bar " << i
                                  << " rises to " << capTop;
      }
    }
    // No two names of a band run into each other, as the renderer places them, while the chart
    // has room for their rows; the lower band names every bar.
    for (const chart::BarSeries* bars : {f.RatingSeries1, f.RatingSeries2}) {
      const chart::AxisLayout* axis = layout.Find(*bars->HorizAxis());
      ASSERT_NE(axis, nullptr);
      const std::vector<chart::AxisLabelBox> placed = chart::AxisLabelBoxes(layout, *axis);
      if (bars == f.RatingSeries1 && placed.empty()) continue;
      ASSERT_EQ(placed.size(), bars->Count());
      for (std::size_t i = 0; i < placed.size(); ++i) {
        const QRectF a(placed[i].x, placed[i].y, placed[i].w, placed[i].h);
        EXPECT_GT(a.width(), 0) << axis->labels[i].text;
        for (std::size_t j = i + 1; j < placed.size() && height >= 360; ++j) {
          const QRectF b(placed[j].x, placed[j].y, placed[j].w, placed[j].h);
          EXPECT_FALSE(a.intersects(b))
              << "«" << axis->labels[i].text << "» and «" << axis->labels[j].text << "»";
        }
      }
    }
  }
  view.reset();
  areas.FormDestroy();
}

// Pixels of the chart, outside its legend, in the accuracy bars' green (any shade the
// gradient and the 3-D faces give it).
int GreenBarPixels(const wb::TForm1& f) {
  const chart::ChartLayout layout = chart::LayoutChart(f.RatingChart);
  const QImage image = chart::RenderChartImage(f.RatingChart);
  const chart::Rect& legend = layout.legend;
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (x >= legend.x && x < legend.Right() && y >= legend.y && y < legend.Bottom()) continue;
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 60 && c.red() < c.green() / 2 && c.blue() < c.green() / 2) ++count;
    }
  }
  return count;
}

// Strategies without a deflection draw no accuracy bar: a pocket where none has it shows an
// empty band without a scale, a strategy shows only its "Нет данных" mark; one figure is
// enough for the band to show its bars on its own scale.
TEST(RatingView, NoDataDrawsNoBar) {
  qtview::UseFusionStyle(*qApp);
  const ShotFolder shots;
  WindowRig rig(false);
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  wb::ResultBrowser browser(wb::BrowserBindingOf(f, areas));
  browser.HookEvents();
  f.UnitsFactor = 1.0;
  f.FormCreate(f);
  auto view = std::make_unique<wb::WindowView>(f);
  view->Window()->show();
  areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                    "/../../examples/three-pockets.syp");
  ASSERT_TRUE(rig.ui.Failures().empty());
  vcl::TreeNode* pocket = f.PocketTreeView.FirstNode();
  while (pocket && !wb::PocketTree::PocketOf(*pocket)) pocket = pocket->NextSibling();
  ASSERT_NE(pocket, nullptr);
  f.PageControl2.SetActivePage(&f.RatingPage);
  f.PageControl2Change(nullptr);
  // Every strategy emulated, none with its deflection yet.
  for (int row = 0; row < pocket->Count(); ++row) {
    wb::TOperationData& op = *wb::PocketTree::OperationOf(pocket->Item(row));
    op.Status = wb::OperationStatus::kStageEmulation;
    op.Duration = 40 + 5 * row;
    op.MaxDeflection = -1;
  }
  wb::TOperationData& first = *wb::PocketTree::OperationOf(pocket->Item(0));

  struct Case {
    const char* name;
    vcl::TreeNode* node;
    double deflection;  // of the first strategy
    bool green;
  };
  const Case cases[] = {
      {"pocket_no_deflection", pocket, -1, false},
      {"strategy_no_deflection", &pocket->Item(0), -1, false},
      {"pocket_one_deflection", pocket, 0.01, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    first.Status = c.deflection >= 0 ? wb::OperationStatus::kStageDeflection
                                     : wb::OperationStatus::kStageEmulation;
    first.MaxDeflection = c.deflection;
    wb::ShowRating(f, c.node);
    QApplication::processEvents();
    const fs::path file = shots.path / (std::string("rating_") + c.name + ".png");
    EXPECT_TRUE(view->Window()->grab().toImage().save(QString::fromStdString(file.string())));
    std::cout << "Screenshot: " << file << "\n";
    EXPECT_EQ(GreenBarPixels(f) > 0, c.green);
    chart::Axis& accuracy = *f.RatingSeries2->VertAxis();
    EXPECT_EQ(accuracy.LabelsVisible(), c.green);
    if (c.green) {
      // The band's own scale: from 0 to its one figure (0.5 - log10 0.01 = 2.5).
      EXPECT_TRUE(accuracy.Automatic());
      EXPECT_EQ(accuracy.Minimum(), 0);
      EXPECT_GE(accuracy.Maximum(), 2.5);
    }
  }
  view.reset();
  areas.FormDestroy();
}

}  // namespace
