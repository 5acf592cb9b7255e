// The CNC page on Qt, offscreen: a pocket's CLSF file shown, saved as cnc_page/*.png beside
// the test to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <iostream>

#include "app/pages/cnc_page.h"
#include "app/qt/window_view.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

// Tests each pixel of the image, row by row, and returns how many satisfy match.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& match) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += match(image.pixelColor(x, y)) ? 1 : 0;
  }
  return n;
}

TEST(CncPageView, APocketsClsfFileIsDrawnInTwoColoursWithItsTitle) {
  qtview::UseFusionStyle(*qApp);
  const fs::path out = fs::current_path() / "cnc_page";
  fs::create_directories(out);
  WindowRig rig(false);
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  f.FormCreate(f);
  {
    wb::WindowView view(f);
    view.Window()->resize(1000, 700);
    view.Window()->show();
    f.PageControl2.SetActivePage(&f.CNCPage);
    // The change handler is called after the page is set, as a user's switch of tabs would trigger
    // it.
    f.PageControl2Change(&f.PageControl2);
    f.CNCDirectoryList.SetDirectory((fs::path(WB_TEST_DATA_DIR) / "cnc").string());
    int index = -1;
    // The last match wins; index stays -1 when pocket.cls is not in the list.
    for (int i = 0; i < f.CNCFileList.Count(); ++i) {
      if (f.CNCFileList.Items()[std::size_t(i)] == "pocket.cls") index = i;
    }
    ASSERT_GE(index, 0);
    f.CNCFileList.UserSelect(index);
    // Reading this file must raise no message box.
    EXPECT_TRUE(rig.ui.Boxes().empty());
    ASSERT_EQ(f.CNCChart.Title().lines.size(), 1u);
    std::cout << "Title: " << f.CNCChart.Title().lines[0] << "\n";
    // Lets Qt paint pending updates first, so the grab shows the drawn chart.
    QApplication::processEvents();
    const QImage shot = view.Window()->grab().toImage();
    const fs::path file = out / "cnc_page.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
    std::cout << "Screenshot: " << file << "\n";
    // Only the chart widget is grabbed, so the colour counts below are not affected by the rest of
    // the window.
    const QImage chart = view.ChartViewOf(f.CNCChart)->grab().toImage();
    EXPECT_GT(
        CountPixels(chart,
                    [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }),
        200);  // working moves, yellow
    EXPECT_GT(
        CountPixels(chart,
                    [](QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; }),
        20);  // rapid moves, white

    // Unchecking the axis box hides the chart's axes; the second screenshot records that look.
    f.CNCAxisCheck.SetChecked(false);
    QApplication::processEvents();
    EXPECT_TRUE(view.Window()->grab().toImage().save(
        QString::fromStdString((out / "cnc_page_no_axes.png").string())));
  }
  // Called after the view's block has closed, so the window view is gone before the areas are
  // destroyed.
  areas.FormDestroy();
}

}  // namespace
