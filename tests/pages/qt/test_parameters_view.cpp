// The Parameters page on Qt offscreen, showing a pocket with one value waiting for Apply and
// one typed wrong: saved as parameters_page/parameters.png beside the test, to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/qt/window_view.h"
#include "platform/qtview/qt_palette.h"
#include "platform/text/ui_locale.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

// Builds the main form with machine values typed in comma-decimal form, then adds a pocket whose
// Flags value of 1 puts the page in host tool-path mode. It shows that pocket's parameters and
// checks the cut-speed edit is greyed before any window exists. It then opens the Parameters page
// in a real window and types a new tool diameter and an unreadable tooth feed. After one event
// pump it checks the yellow, red and grey colours and the enabled Apply key, and saves the
// screenshot.
TEST(ParametersView, PageShowingAPocket) {
  qtview::UseFusionStyle(*qApp);
  // The typed values such as "53,8" rely on this comma, and the static setter is reset to '.' at
  // the end.
  text::UiLocale::SetDecimalSeparator(',');
  const fs::path out = fs::current_path() / "parameters_page";
  fs::create_directories(out);
  WindowRig rig(false);
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  f.UnitsFactor = 1.0;
  f.FormCreate(f);
  f.ToolMaterialLimitStressEdit.SetText("313");
  f.SpindelPowerEdit.SetText("20");
  f.ToolMaterialYoungEdit.SetText("31600");
  f.MaxFeedAccelerationEdit.SetText("8");
  f.RapidEdit.SetText("15000");
  f.CutSpeedRecommendationEdit.SetText("100");
  f.SafetyDistanceRecommendationEdit.SetText("3");
  f.FilletsRadiusRecommendationEdit.SetText("8");
  f.SpindelFreqEdit.SetText("53,8");
  f.SpindelFrictEdit.SetText("8,41");
  f.BlankFreqEdit.SetText("3,37");
  f.BlankFrictEdit.SetText("2,78");
  f.MaterialCombo.UserSelect(0);

  wb::THostPocketData h{};
  h.Kind = 1;
  h.Area = 2500;
  h.Depth = 20;
  h.CornerRadius = 15;
  wb::TPocketData* p = areas.Pockets.AddPocketToTree(h);
  p->Flags = 1;  // host tool paths: a new diameter waits for Apply
  areas.Parameters.ShowPocketParameters(p);
  EXPECT_EQ(f.CutSpeedEdit.Color(), vcl::clBtnFace);

  auto view = std::make_unique<wb::WindowView>(f);
  view->Window()->resize(1000, 760);
  view->Window()->show();
  f.PageControl1.SetActivePage(&f.AnalysisPage);
  f.PageControl2.SetActivePage(&f.ParametersPage);
  // Runs the page-change handler by hand, since setting the active page alone does not call it.
  f.PageControl2Change(nullptr);
  f.ToolDEdit.SetText("12");
  // "0,0x" does not parse as a number, so this edit should turn red while the valid diameter turns
  // yellow.
  f.ToothFeedEdit.SetText("0,0x");
  QApplication::processEvents();

  EXPECT_EQ(f.ToolDEdit.Color(), vcl::clYellow);
  EXPECT_EQ(f.ToothFeedEdit.Color(), vcl::clRed);
  EXPECT_EQ(f.CutSpeedEdit.Color(), vcl::clBtnFace);
  EXPECT_TRUE(f.ApplyParametersKey.Enabled());
  const QImage image = view->Window()->grab().toImage();
  const fs::path file = out / "parameters.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
  std::cout << "Screenshot of the Parameters page: " << file << "\n";
  view.reset();
  areas.FormDestroy();
  text::UiLocale::SetDecimalSeparator('.');
}

}  // namespace
