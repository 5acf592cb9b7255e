// The results file through the real workbench window: three pockets handed over as a host does,
// nine computed operations each, saved with the Save key and loaded into a second window with
// the Load key; the caption, the tree and the unsaved-results question. Screenshots of the
// loaded window are saved in window_results/ beside the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "../chart/qt/qt_app.h"
#include "../window/window_rig.h"
#include "app/qt/window_view.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "model/tables.h"
#include "platform/qtview/qt_palette.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using vcl::ModalResult;

// A host's pockets: a rectangle, a cylinder as an octagon and a general L shape, in mm.
void HandOverPockets(TForm1& f, WindowAreas& areas) {
  f.UnitsFactor = 1.0;
  const std::vector<std::vector<double>> contours = {
      {0, 0, 0, 80, 0, 0, 80, 50, 0, 0, 50, 0, 0, 0, 0},
      {140, 25, 0, 133, 43,  0, 115, 50,  0, 97, 43,  0,  90, 25,
       0,   97, 7, 0,   115, 0, 0,   133, 7, 0,  140, 25, 0},
      {0, 70, 0, 60, 70, 0, 60, 95, 0, 30, 95, 0, 30, 120, 0, 0, 120, 0, 0, 70, 0}};
  for (int kind = 1; kind <= 3; ++kind) {
    THostPocketData h{};
    h.Kind = kind;
    h.FeatureTag = 100 + kind;
    h.Area = 3000;
    h.Depth = 20.3;
    h.CornerRadius = 12;
    TPocketData* pocket = areas.Pockets.AddPocketToTree(h);
    const auto& points = contours[kind - 1];
    areas.Pockets.AddFloorCurvePoints(points.data(), static_cast<int>(points.size() / 3),
                                      areas.Pockets.SeriesOfHandle(h.GeometrySeries));
    vcl::TreeNode* node = areas.Pockets.FindPocketNode(pocket);
    for (int row = 0; row < kOperationCount; ++row) {
      auto op = NewOperation(pocket, row);
      ResetResultStream(*op->MotionStream, 40 * kMotionRecordSize);
      for (int i = 0; i < 40; ++i) {
        WriteLineMotion(*op, 600, static_cast<float>(i % 2 ? 70 : 10), static_cast<float>(5 + i),
                        -2);
      }
      op->Status = 3;
      op->Duration = 90 + row;
      op->MaxDeflection = 0.01 * row;
      areas.Pockets.AppendOperationNode(*node, std::string(OperationTable[row].Name),
                                        std::move(op));
    }
  }
  f.ResultsSaved = false;
}

class WindowResults : public ::testing::Test {
 protected:
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    out = fs::current_path() / "window_results";
    fs::remove_all(out);
    fs::create_directories(out);
  }
  std::unique_ptr<WindowRig> NewWindow(const std::string& name) {
    auto rig = std::make_unique<WindowRig>(false);
    rig->form.HostModulePath = (out / name).string();
    rig->form.FormCreate(rig->form);
    return rig;
  }
  void Shoot(TForm1& form, const std::string& name) {
    WindowView view(form);
    view.Window()->show();
    QApplication::processEvents();
    const QImage image = view.Window()->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString((out / (name + ".png")).string())));
  }
  fs::path out;
};

TEST_F(WindowResults, SaveAndLoadThroughTheKeys) {
  const std::string file = (out / "three pockets.syp").string();
  {
    auto rig = NewWindow("saving");
    TForm1& f = rig->form;
    WindowAreas& areas = rig->areas;
    HandOverPockets(f, areas);
    ASSERT_EQ(f.PocketTreeView.TopCount(), 4);
    EXPECT_EQ(f.PocketCountLabel.Caption(), "Найдено 3 кармана:");
    rig->ui.ExpectSaveDialog(file);
    rig->ui.ExpectBox(ModalResult::kOk);
    f.SaveKey.Click();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(f.ResultsSaved);
    EXPECT_EQ(rig->ui.Boxes().back().request.icon, vcl::MsgIcon::kInformation);
    EXPECT_NE(f.LogMemo.Lines().back().find("сохранены в файл «" + file + "»"), std::string::npos);
    EXPECT_TRUE(f.SaveKey.Enabled());
    EXPECT_TRUE(rig->ui.AllExpectationsUsed());
    Shoot(f, "saved");
    areas.FormDestroy();
  }

  auto rig = NewWindow("loading");
  TForm1& f = rig->form;
  WindowAreas& areas = rig->areas;
  rig->ui.ExpectOpenDialog(file);
  f.LoadKey.Click();
  EXPECT_EQ(f.Caption(), file);
  ASSERT_EQ(f.PocketTreeView.TopCount(), 4);
  EXPECT_EQ(f.PocketTreeView.TopItem(3).Text(), "3: Обобщенный карман");
  for (int i = 1; i < 4; ++i) {
    const vcl::TreeNode& node = f.PocketTreeView.TopItem(i);
    ASSERT_EQ(node.Count(), 9);
    const TPocketData* pocket = PocketTree::PocketOf(node);
    EXPECT_EQ(pocket->FeatureTag, 0u);
    EXPECT_EQ(pocket->ToolD, 8);
    EXPECT_GE(pocket->GeometrySeries->Count(), 4u);
    const TOperationData* op = PocketTree::OperationOf(node.Item(4));
    EXPECT_EQ(op->MotionStream->Size(), 40 * static_cast<std::int64_t>(kMotionRecordSize));
    EXPECT_EQ(op->Duration, 94);
  }
  EXPECT_TRUE(f.ResultsSaved);
  EXPECT_EQ(f.PocketCountLabel.Caption(), "");

  // Unsaved results: Reload asks first, and Cancel keeps everything.
  f.ResultsSaved = false;
  rig->ui.ExpectBox("Вы имеете несохраненные данные предыдущих расчетов\nВы желаете их сохранить?",
                    ModalResult::kCancel);
  f.ReloadKey.Click();
  EXPECT_EQ(f.PocketTreeView.TopCount(), 4);
  // The same after a save: nothing is asked.
  f.ResultsSaved = true;
  f.ReloadKey.Click();
  EXPECT_TRUE(rig->ui.AllExpectationsUsed());

  f.PocketTreeView.TopItem(1).SetExpanded(true);
  for (chart::Series* s : f.GeometryChart.SeriesList()) s->SetActive(true);
  Shoot(f, "loaded");
  std::cout << "Screenshots of the window with loaded results: " << out << "\n";
  areas.FormDestroy();
}

// The window's close box goes through the model: Cancel on the unsaved-results question keeps
// the window shown; No hides it after the note, and the window and its results stay.
TEST_F(WindowResults, TheCloseBoxAsksAboutUnsavedResults) {
  auto rig = NewWindow("closing");
  TForm1& f = rig->form;
  WindowAreas& areas = rig->areas;
  HandOverPockets(f, areas);
  WindowView view(f);
  view.Window()->show();
  QApplication::processEvents();
  rig->ui.ExpectBox(ModalResult::kCancel);
  EXPECT_FALSE(view.Window()->close());
  EXPECT_TRUE(view.Window()->isVisible());
  rig->ui.ExpectBox(ModalResult::kNo);
  rig->ui.ExpectBox(ModalResult::kOk);
  EXPECT_TRUE(view.Window()->close());
  EXPECT_FALSE(view.Window()->isVisible());
  EXPECT_TRUE(rig->ui.AllExpectationsUsed());
  EXPECT_EQ(rig->ui.Boxes().back().request.icon, vcl::MsgIcon::kInformation);
  EXPECT_EQ(f.PocketTreeView.TopCount(), 4);
  areas.FormDestroy();
}

}  // namespace
}  // namespace wb
