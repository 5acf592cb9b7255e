// The result browser in the real window on Qt offscreen, showing the example results file:
// the path, the force chart with the emulation picture, the spectrogram and the rating of one
// strategy and of its pocket. Saved under strategy_view/ beside the test, to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "app/pages/result_browser.h"
#include "app/qt/window_view.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

void Save(wb::WindowView& view, const fs::path& file) {
  QApplication::processEvents();
  const QImage image = view.Window()->grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
  std::cout << "Screenshot: " << file << "\n";
}

TEST(StrategyView, ExampleResultsInTheWindow) {
  qtview::UseFusionStyle(*qApp);
  const fs::path out = fs::current_path() / "strategy_view";
  fs::create_directories(out);
  WindowRig rig(false);
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  wb::ResultBrowser browser(wb::BrowserBindingOf(f, areas));
  browser.HookEvents();
  areas.Pockets.SetUpdatePocketTreeIcons([&browser] { browser.UpdatePocketTreeIcons(); });
  f.UnitsFactor = 1.0;
  f.FormCreate(f);
  f.ToolMaterialLimitStressEdit.SetText("313");
  f.SpindelPowerEdit.SetText("20");

  auto view = std::make_unique<wb::WindowView>(f);
  view->Window()->resize(1100, 760);
  view->Window()->show();
  QApplication::processEvents();
  areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                    "/../../examples/three-pockets.syp");
  QApplication::processEvents();
  EXPECT_TRUE(rig.ui.Failures().empty());
  // The file keeps the machine of its run (no limits): these draw the limit lines.
  f.ToolMaterialLimitStressEdit.SetText("313");
  f.SpindelPowerEdit.SetText("20");

  vcl::TreeNode* pocket = f.PocketTreeView.FirstNode();
  while (pocket && !wb::PocketTree::PocketOf(*pocket)) pocket = pocket->NextSibling();
  ASSERT_NE(pocket, nullptr);
  ASSERT_GT(pocket->Count(), 1);
  vcl::TreeNode& strategy = pocket->Item(1);
  f.PocketTreeView.SetSelected(&strategy);
  ASSERT_EQ(f.ShownNode, &strategy);
  EXPECT_TRUE(f.PathSeries->Active());
  EXPECT_GT(f.ForceSeries->Count(), 0u);
  EXPECT_TRUE(f.FreqSeries->Active());
  EXPECT_TRUE(f.RatingSeries1->Active());

  struct Shot {
    vcl::TabSheet& page;
    const char* file;
  };
  const Shot shots[] = {{f.GeometryPage, "path.png"},
                        {f.ForcePage, "force.png"},
                        {f.FreqPage, "spectrogram.png"},
                        {f.RatingPage, "rating_strategy.png"}};
  for (const Shot& s : shots) {
    f.PageControl2.SetActivePage(&s.page);
    f.PageControl2Change(nullptr);
    Save(*view, out / s.file);
  }
  f.PocketTreeView.SetSelected(pocket);
  f.PageControl2.SetActivePage(&f.RatingPage);
  f.PageControl2Change(nullptr);
  EXPECT_EQ(f.RatingSeries1->Count(), static_cast<std::size_t>(pocket->Count()));
  Save(*view, out / "rating_pocket.png");

  // The example's values on the Parameters page: numbers only, nothing red.
  f.PageControl2.SetActivePage(&f.ParametersPage);
  f.PageControl2Change(nullptr);
  Save(*view, out / "parameters_example.png");
  std::vector<const vcl::Control*> controls{&f.ParametersPage};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (const vcl::Control* child : controls[i]->Children()) controls.push_back(child);
    const auto* edit = dynamic_cast<const vcl::Edit*>(controls[i]);
    if (!edit || !edit->Visible()) continue;
    EXPECT_EQ(edit->Text().find("NAN"), std::string::npos) << edit->Name();
    EXPECT_EQ(edit->Text().find("INF"), std::string::npos) << edit->Name();
    EXPECT_NE(edit->Color(), vcl::clRed) << edit->Name() << " " << edit->Text();
  }

  view.reset();
  areas.FormDestroy();
}

}  // namespace
