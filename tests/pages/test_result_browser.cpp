// The result browser on the control models: tree icons from the status words, the start
// key's texts and the detail list, showing a node once, and one strategy's stored results
// (path, force chart with its limit lines, spectrogram, picture) read without trusting sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/pages/rating.h"
#include "browser_rig.h"
#include "model/byte_io.h"
#include "model/force_sample.h"
#include "model/motion_stream.h"
#include "platform/avi/dib.h"
#include "simulation/cutting_model.h"

namespace {

namespace St = wb::OperationStatus;

// The stream is cleared before writing, so each call replaces the stored result instead of
// appending to it.
void Put(wb::ResultStream& stream, const std::vector<std::uint8_t>& bytes) {
  stream.Clear();
  stream.Write(bytes.data(), bytes.size());
}

// Sets the status of every child of the pocket node, however many there are.
void SetAll(vcl::TreeNode& pocket, std::uint32_t status) {
  for (int k = 0; k < pocket.Count(); ++k) BrowserRig::Op(pocket, k).Status = status;
}

// One row of pocket b changes at a time and is put back to 3 afterwards, so each icon reflects
// that status word alone.
TEST(TreeIcons, StrategyPocketAndPartIconsFromTheStatusWords) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  vcl::TreeNode& part = areas.Pockets.AppendPartNode("Деталь");
  vcl::TreeNode& a = rig.AddPocket("Карман 1");
  vcl::TreeNode& b = rig.AddPocket("Карман 2");
  SetAll(a, 3);
  SetAll(b, 3);
  struct Case {
    int row;
    std::uint32_t status;
    int icon;
  };
  const Case cases[] = {
      {4, 2, 24},   {8, 3, 37},   {0, 1, 11},     {1, 0x11, 7},
      {2, 0x08, 6}, {3, 0x1A, 8}, {5, 0x103, 28},  // flags beyond the stage bits change nothing
      {6, 0x3B, 8},                                // a failed-stage field beyond 3 counts as 3
  };
  for (const Case& c : cases) {
    BrowserRig::Op(b, c.row).Status = c.status;
    rig.browser.UpdatePocketTreeIcons();
    EXPECT_EQ(b.Item(c.row).ImageIndex(), c.icon) << "row " << c.row << " status " << c.status;
    // The same icon is expected both as the normal and as the selected image.
    EXPECT_EQ(b.Item(c.row).SelectedIndex(), c.icon);
    BrowserRig::Op(b, c.row).Status = 3;
  }
  // With every row back at stage 3, pocket a and the part both show icon 10.
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(a.ImageIndex(), 10) << "nine strategies at stage 3";
  EXPECT_EQ(part.ImageIndex(), 10);

  // A pocket's icon follows its lowest strategy, so one row counted as stage 1 drops pocket b to
  // icon 1.
  BrowserRig::Op(b, 2).Status = 0x11;  // stage 1 reached, stage 2 failed: counts as stage 1
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(b.ImageIndex(), 1);
  EXPECT_EQ(part.ImageIndex(), 1) << "the part shows its weakest pocket, after the part node";
  BrowserRig::Op(a, 7).Status = 0;
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(a.ImageIndex(), 0) << "one strategy at stage 0";

  // A cleared node gets icon 9 and is left out when the pocket's lowest stage is taken.
  b.Item(5).ClearData();
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(b.Item(5).ImageIndex(), 9) << "no record";
  EXPECT_EQ(b.ImageIndex(), 1) << "a node without record does not lower its pocket";

  // While a calculation runs on pocket b, its icon and the part's come from the chosen detail
  // instead of the stages. Detail 2 gives 4, detail 1 gives 3, and both 0 and 3 give 5, while
  // pocket a keeps its stage icon 0.
  f.Calculating = true;
  f.CalculatingPocket = wb::PocketTree::PocketOf(b);
  for (const auto& [detail, icon] : {std::pair{2, 4}, {1, 3}, {0, 5}, {3, 5}}) {
    f.CalcDetailCombo.SetItemIndex(detail);
    rig.browser.UpdatePocketTreeIcons();
    EXPECT_EQ(b.ImageIndex(), icon) << "detail " << detail;
    EXPECT_EQ(part.ImageIndex(), icon) << "detail " << detail;
    EXPECT_EQ(a.ImageIndex(), 0) << "a pocket not in calculation keeps its stage";
  }
  f.Calculating = false;
}

// An empty tree is handled. A part with no pocket shows 10, the same icon as a fully computed
// pocket, and a pocket with its strategies freed shows 0 and pulls the part down to 0.
TEST(TreeIcons, PocketWithoutStrategiesAndEmptyTree) {
  BrowserRig rig;
  rig.browser.UpdatePocketTreeIcons();  // nothing to do, nothing breaks
  vcl::TreeNode& part = rig.areas.Pockets.AppendPartNode("Деталь");
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(part.ImageIndex(), 10) << "no pocket keeps nothing back";
  vcl::TreeNode& a = rig.AddPocket("Карман 1");
  rig.areas.Pockets.FreePocketOperations(a);
  rig.browser.UpdatePocketTreeIcons();
  EXPECT_EQ(a.ImageIndex(), 0);
  EXPECT_EQ(part.ImageIndex(), 0);
}

// Only row 3 gets a status, with every other row at 0. One strategy reaching the detail's stage is
// therefore enough to turn Рассчитать into Пересчитать for both the pocket and the part (detail 2:
// status 1 versus 2).
TEST(StartKey, CaptionAndHintByNodeDetailAndStage) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  vcl::TreeNode& part = areas.Pockets.AppendPartNode("Деталь");
  vcl::TreeNode& pocket = rig.AddPocket("Карман 1");
  struct Case {
    vcl::TreeNode* node;
    int detail;
    std::uint32_t status;
    const char* caption;
    const char* hint;
  };
  const Case cases[] = {
      {&pocket, 2, 1, "Рассчитать силы резания кармана",
       "Начать расчет сил резания для траекторий кармана"},
      {&pocket, 2, 2, "Пересчитать силы резания кармана",
       "Начать перерасчет сил резания для траекторий кармана"},
      {&pocket, 0, 0, "Рассчитать карман",
       "Удалить старые значения и начать полный расчет кармана"},
      {&pocket, 3, 2, "Рассчитать прогибы кармана",
       "Начать расчет значений прогиба инструмента для траекторий кармана"},
      {&part, 2, 2, "Пересчитать силы резания детали",
       "Начать перерасчет сил резания для траекторий всех карманов детали"},
      {&part, 1, 0, "Рассчитать траектории детали",
       "Начать расчет траекторий всех карманов детали"},
      {&pocket.Item(3), 3, 3, "Пересчитать прогиб для метода",
       "Начать перерасчет значений прогиба инструмента для метода обработки кармана"},
      {&pocket.Item(3), 1, 0x11, "Пересчитать траекторию метода",
       "Начать перерасчет траектории метода обработки кармана"},
  };
  for (const Case& c : cases) {
    SetAll(pocket, 0);
    BrowserRig::Op(pocket, 3).Status = c.status;
    f.CalcDetailCombo.SetItemIndex(c.detail);
    // The selection is cleared first so that each click lands on a new node, since the node
    // already on show is not shown again and its texts would stay stale.
    f.PocketTreeView.SetSelected(nullptr);
    rig.Click(*c.node);
    EXPECT_EQ(f.StartCalcPocketKey.Caption(), c.caption);
    EXPECT_EQ(f.StartCalcPocketKey.Hint(), c.hint);
  }
}

// With the pocket at stage 2, the part's entries read Пересчитать up to the forces and Рассчитать
// for the deflections, and the chosen detail index survives the new entries.
TEST(StartKey, DetailEntriesAndPopupCaptionsFollowTheNodeShown) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  vcl::TreeNode& part = areas.Pockets.AppendPartNode("Деталь");
  vcl::TreeNode& pocket = rig.AddPocket("Карман 1");
  SetAll(pocket, 2);
  f.CalcDetailCombo.SetItemIndex(3);
  rig.Click(part);
  const std::vector<std::string> want{"Пересчитать деталь", "Пересчитать траектории детали",
                                      "пересчитать силы резания детали",
                                      "Рассчитать прогибы детали"};
  EXPECT_EQ(f.CalcDetailCombo.Items(), want);
  EXPECT_EQ(f.CalcDetailCombo.ItemIndex(), 3) << "the chosen detail stays";
  // Popup items 3 and 4 take the texts of detail entries 2 and 3.
  EXPECT_EQ(f.PocketPopupMenuItem3.Caption(), "пересчитать силы резания детали");
  EXPECT_EQ(f.PocketPopupMenuItem4.Caption(), "Рассчитать прогибы детали");
  // For a part the parameters panel is hidden, and the geometry title sums its pockets' areas and
  // volumes.
  EXPECT_FALSE(f.ParametersPanel2.Visible());
  ASSERT_EQ(f.GeometryChart.Title().lines.size(), 1u);
  EXPECT_EQ(f.GeometryChart.Title().lines[0],
            "Суммарная площадь карманов: 25.0 см кв., суммарный объем: 50.0 см куб.");

  // The node on show is not shown again: texts changed meanwhile stay.
  f.StartCalcPocketKey.SetCaption("x");
  f.PocketTreeView.OnClick(f.PocketTreeView);
  EXPECT_EQ(f.StartCalcPocketKey.Caption(), "x");
  EXPECT_EQ(f.ShownNode, &part);
  // No node: nothing on show, nothing else changes.
  f.PocketTreeView.SetSelected(nullptr);
  EXPECT_EQ(f.ShownNode, nullptr);
  EXPECT_EQ(f.StartCalcPocketKey.Caption(), "x");
  EXPECT_EQ(rig.ui.CursorHistory().back(), vcl::Cursor::kDefault);
}

// Tool stress 313, spindle power 20 and efficiency 85 are filled in so both force limits can be
// computed. Row 1 sits at stage 3 with a duration and a 0.01 mm deflection, so every result page
// has data.
class StrategyView : public ::testing::Test {
 protected:
  void SetUp() override {
    f.ToolMaterialLimitStressEdit.SetText("313");
    f.SpindelPowerEdit.SetText("20");
    f.SpindelEfficiencySpin.SetValue(85);
    pocket = &rig.AddPocket("Карман 1");
    op = &BrowserRig::Op(*pocket, 1);
    op->Status = 3;
    op->Duration = 100;
    op->MaxDeflection = 0.01;
  }
  void TearDown() override { EXPECT_TRUE(rig.ui.Failures().empty()); }

  // Each (time, force) pair is encoded as one force record and the records are concatenated. cut
  // drops that many bytes from the end, leaving the last record partial.
  void Samples(std::initializer_list<std::pair<float, float>> timeForce, std::size_t cut = 0) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [t, force] : timeForce) {
      const auto s = wb::EncodeForceSample({force, 0, t});
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    bytes.resize(bytes.size() - cut);
    Put(*op->ForceSampleStream, bytes);
  }
  // Row 0 is selected first and row 1 is then clicked, so row 1 counts as a new node and its
  // stored results are read again.
  void Show() {
    f.PocketTreeView.SetSelected(&pocket->Item(0));
    rig.Click(pocket->Item(1));
  }

  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  vcl::TreeNode* pocket = nullptr;
  wb::TOperationData* op = nullptr;
};

// Without motion records both export entries stay disabled, and two line moves are enough to
// enable them and draw a path.
TEST_F(StrategyView, CncExportOnlyWithAPath) {
  Show();
  EXPECT_FALSE(f.PocketPopupMenuItem5.Enabled());
  EXPECT_FALSE(f.CNCExportKey.Enabled());
  wb::WriteLineMotion(*op, 600, 0, 0, 0);
  wb::WriteLineMotion(*op, 600, 10, 0, 0);
  Show();
  EXPECT_TRUE(f.PocketPopupMenuItem5.Enabled());
  EXPECT_TRUE(f.CNCExportKey.Enabled());
  EXPECT_TRUE(f.PathSeries->Active());
  EXPECT_GT(f.PathSeries->Count(), 0u);
  rig.Click(*pocket);
  EXPECT_FALSE(f.PocketPopupMenuItem5.Enabled()) << "a pocket node never exports";
  EXPECT_EQ(f.ShownPocket, wb::PocketTree::PocketOf(*pocket));
}

TEST_F(StrategyView, ForceChartWithTheBindingLimitAndTheOtherWhereReached) {
  // Tool D 10, V 100: the tool's strength limit (313) binds below the spindle's (20 kW).
  const double toolLimit =
      wb::ForceLimit(op->Pocket, areas.Parameters.ReadMachineLimits(), wb::ForceLimitKind::Tool)
          .Limit;
  const double spindleLimit =
      wb::ForceLimit(op->Pocket, areas.Parameters.ReadMachineLimits(), wb::ForceLimitKind::Spindel)
          .Limit;
  ASSERT_LT(toolLimit, spindleLimit);
  // Cutting 4 bytes leaves the third record incomplete, so only the two samples ending at time 1
  // are drawn.
  Samples({{0, 10}, {1, 20}, {2.5f, 15}}, 4);  // the cut record is left out
  Show();
  ASSERT_EQ(f.ForceSeries->Count(), 2u);
  EXPECT_TRUE(f.ForceSeries->Active());
  EXPECT_TRUE(f.ForceToolLimitSeries->Active());
  // The spindle line stays hidden while no force reaches it, and the binding tool limit is shown.
  EXPECT_FALSE(f.ForceSpindelLimitSeries->Active());
  EXPECT_DOUBLE_EQ(f.ForceToolLimitSeries->X(1), 1.0) << "the limit spans the force's time";
  EXPECT_FALSE(f.ForceChart.Title().lines.empty());

  // A force one above the spindle limit brings the spindle line in.
  Samples({{0, 10}, {1, static_cast<float>(spindleLimit + 1)}});
  Show();
  EXPECT_TRUE(f.ForceSpindelLimitSeries->Active()) << "reached by the force";

  // With both limit inputs empty, neither limit can be computed and both lines go.
  f.SpindelPowerEdit.SetText("");
  f.ToolMaterialLimitStressEdit.SetText("");
  Show();
  EXPECT_FALSE(f.ForceToolLimitSeries->Active());
  EXPECT_FALSE(f.ForceSpindelLimitSeries->Active());

  // One sample less one byte holds no whole record, so the series is empty and inactive and the
  // title is cleared.
  Samples({{0, 10}}, 1);
  Show();
  EXPECT_EQ(f.ForceSeries->Count(), 0u);
  EXPECT_FALSE(f.ForceSeries->Active());
  EXPECT_TRUE(f.ForceChart.Title().lines.empty());

  std::string legend = "ForceToolLimitSeries";
  f.ForceChart.OnGetLegendText(chart::LegendStyle::Series, 1, legend);
  EXPECT_EQ(legend, "Граница перегрузки инструмента");
}

TEST_F(StrategyView, SpectrogramOnlyFromAWholeGrid) {
  // Builds a 32-byte little-endian header with four int32 fields at offsets 0 to 12, the second
  // checked as points per decade and the last two as the grid sizes, followed by two doubles at 16
  // and 24.
  auto header = [](std::int32_t nx, std::int32_t nz) {
    std::vector<std::uint8_t> b(32);
    wb::PutLE(std::span(b), 0, std::int32_t{-1});
    wb::PutLE(std::span(b), 4, std::int32_t{8});
    wb::PutLE(std::span(b), 8, nx);
    wb::PutLE(std::span(b), 12, nz);
    wb::PutLE(std::span(b), 16, 0.0);
    wb::PutLE(std::span(b), 24, 0.001);
    return b;
  };
  op->WindowShift = 0.5;
  // A 1 by 1 grid with no cell byte after the header is not drawn, yet the window shift is still
  // taken from the record.
  Put(*op->SpectrumGridStream, header(1, 1));  // the header alone
  Show();
  EXPECT_FALSE(f.FreqSeries->Active());
  EXPECT_TRUE(f.FreqChart.Title().lines.empty());
  EXPECT_DOUBLE_EQ(f.SpectrumWindowShift, 0.5);

  // 65536 × 65536 cells do not fit in 32 bits and far exceed the 168 bytes after the header. The
  // grid is refused, but the header's points per decade, 8, is still read.
  std::vector<std::uint8_t> huge = header(65536, 65536);
  huge.resize(200, 3);
  Put(*op->SpectrumGridStream, huge);
  Show();
  EXPECT_FALSE(f.FreqSeries->Active());
  EXPECT_EQ(f.FreqSeries->Count(), 0u);
  EXPECT_EQ(f.SpectrumPointsPerDecade, 8);

  std::vector<std::uint8_t> whole = header(2, 2);
  // Four cell bytes fill the 2 by 2 grid exactly. The largest, 200, times the 0.001 at offset 24
  // gives the 0.200000 mm in the title, not the record's 0.01.
  for (std::uint8_t v : {1, 2, 3, 200}) whole.push_back(v);
  Put(*op->SpectrumGridStream, whole);
  // Gamma entry 4 is expected to select the rainbow palette.
  f.SpectrGammaCombo.SetItemIndex(4);
  Show();
  EXPECT_TRUE(f.FreqSeries->Active());
  EXPECT_EQ(f.FreqSeries->GetPaletteStyle(), chart::PaletteStyle::Rainbow);
  ASSERT_EQ(f.FreqChart.Title().lines.size(), 2u);
  EXPECT_NE(f.FreqChart.Title().lines[1].find("макс. прогиб: 0.200000 мм"), std::string::npos);
}

TEST_F(StrategyView, PictureShownFittedOrHiddenWhenMalformed) {
  // The 403-pixel panel is wider than the 200-pixel picture, so fitting scales the picture up to
  // the panel's client width.
  f.EmulationPanel.SetBounds(0, 0, 403, 200);
  avi::Dib dib(200, 100, avi::PixelFormat::Bits24);
  const std::vector<std::uint8_t> bmp = dib.ToBmp();
  Put(*op->EmulationImageStream, bmp);
  Show();
  EXPECT_TRUE(f.EmulationImage.Visible());
  EXPECT_EQ(f.EmulationImage.Picture().width, f.EmulationPanel.ClientWidth());

  std::vector<std::uint8_t> broken = bmp;
  // Offset 18 of a BMP is the width field of its info header. A width of 2^30 pixels cannot fit in
  // the stored bytes, so the picture is hidden and the cursor is put back to default.
  wb::PutLE(std::span(broken), 18, std::int32_t{1 << 30});  // width beyond the bytes
  Put(*op->EmulationImageStream, broken);
  Show();
  EXPECT_FALSE(f.EmulationImage.Visible());
  EXPECT_EQ(rig.ui.CursorHistory().back(), vcl::Cursor::kDefault);
}

}  // namespace
