// The window's controls as the rest of the workbench finds them: names, kinds, pages, lists,
// ranges and texts, a layout without overlaps, and the tree icons.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/controls/tree_icons.h"
#include "window_rig.h"

namespace {

using wb::TForm1;

// Visits the control itself before its children, depth first, so a parent is always seen before
// anything it holds; the form passed in is visited too.
void Walk(vcl::Control& c, const std::function<void(vcl::Control&)>& visit) {
  visit(c);
  for (vcl::Control* child : c.Children()) Walk(*child, visit);
}

std::map<std::string, vcl::Control*> ControlsByName(TForm1& f, std::vector<std::string>* dupes) {
  std::map<std::string, vcl::Control*> byName;
  Walk(f, [&](vcl::Control& c) {
    // emplace keeps the first control met under a name and refuses later ones, so each extra
    // control with a taken name is pushed to dupes; a name used three times appears there twice.
    // The map always points at the earliest control in the walk's order.
    if (!byName.emplace(c.Name(), &c).second && dupes != nullptr) dupes->push_back(c.Name());
  });
  return byName;
}

TEST(Inventory, EveryControlSitsInTheWindowUnderAUniqueName) {
  WindowRig rig;
  std::vector<std::string> dupes;
  const auto byName = ControlsByName(rig.form, &dupes);
  // The streamed message is only built when the check fails, so front() is read only when dupes
  // holds at least one name.
  EXPECT_TRUE(dupes.empty()) << dupes.front();
  // Controls the other areas look for, with their kind.
  const std::pair<const char*, const char*> expected[] = {
      {"LogMemo", "TMemo"},
      {"PocketTreeView", "TTreeView"},
      {"CalcDetailCombo", "TComboBox"},
      {"PauseKey", "TSpeedButton"},
      {"ProgressBar", "TProgressBar"},
      {"MemLabel", "TLabel"},
      {"ReloadKey", "TButton"},
      {"ApplyParametersKey", "TButton"},
      {"SpindelEfficiencySpin", "TSpinEdit"},
      {"MaterialCombo", "TComboBox"},
      {"MinFreqManualRadio", "TRadioButton"},
      {"EmulationImage", "TImage"},
      {"ToolShape", "TShape"},
      {"CNCDriveCombo", "TDriveComboBox"},
      {"CNCDirectoryList", "TDirectoryListBox"},
      {"CNCFileList", "TFileListBox"},
      {"CNCFilterCombo", "TFilterComboBox"},
      {"IdentToolCheck", "TCheckBox"},
      {"ParametersBevel2", "TBevel"},
      {"SetupScrollBox2", "TScrollBox"},
      {"Label53", "TLabel"},
  };
  // ASSERT_TRUE ends the whole test at the first missing name, so the class and form checks below
  // never read a missing map entry.
  for (const auto& [name, kind] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(byName.count(name));
    EXPECT_STREQ(byName.at(name)->ClassName(), kind);
    EXPECT_EQ(byName.at(name)->ParentForm(), &rig.form);
  }
  // Each chart sits in its own host control whose name is the chart's name with "Host" added, e.g.
  // "ForceChart" gives "ForceChartHost", and that host must also be reachable by the walk.
  for (wb::ChartHost* host : rig.form.ChartHosts()) {
    EXPECT_EQ(host->host.Name(), host->chart.Name() + "Host");
    EXPECT_TRUE(byName.count(host->host.Name()));
  }
}

TEST(Inventory, PagesInTheirOrderWithTheirCaptions) {
  WindowRig rig;
  TForm1& f = rig.form;
  // Joins each tab's name and caption with one space, so a renamed tab and a recaptioned tab both
  // break the comparison.
  auto captions = [](const vcl::PageControl& pc) {
    std::vector<std::string> list;
    for (const vcl::TabSheet* p : pc.Pages()) list.push_back(p->Name() + " " + p->Caption());
    return list;
  };
  EXPECT_EQ(captions(f.PageControl1),
            (std::vector<std::string>{"LogPage Журнал", "AnalysisPage Анализ",
                                      "SetupPage Настройки", "AboutPage О программе"}));
  EXPECT_EQ(captions(f.PageControl2),
            (std::vector<std::string>{"GeometryPage Геометрия", "ParametersPage Параметры",
                                      "SynapPage Нейросеть", "ForcePage Сила резания",
                                      "FreqPage Прогиб инструмента", "RatingPage Сравнение",
                                      "CNCPage ЧПУ"}));
  EXPECT_EQ(captions(f.PageControl3),
            (std::vector<std::string>{"SynapChartPage Выходы нейросети", "PerimeterPage Периметр",
                                      "NonLinearPage Нелинейность"}));
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.AnalysisPage);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.GeometryPage);
}

TEST(Inventory, ListsAndRangesAsTheWindowOffersThem) {
  WindowRig rig;
  TForm1& f = rig.form;
  struct List {
    vcl::ComboBox& combo;
    int count;
    const char* first;
    const char* last;
  };
  const List lists[] = {
      {f.CalcDetailCombo, 4, "Полный расчет", "Прогиб инструмента"},
      {f.SynapLayer1SizeCombo, 7, "64 Х 64", "4096 Х 4096"},
      {f.SynapLayer2SizeCombo, 5, "256 Х 256", "4096 Х 4096"},
      {f.AnimationPixelFormatCombo, 8, "Как на экране", "32 бита на пиксел"},
      {f.SpectrGammaCombo, 5, "Цветная неконтрастная", "Радужная"},
      {f.DynamicWindowSizeCombo, 18, "1", "131072"},
      {f.WindowMethodCombo, 9, "нет предварительной обработки", "треугольное окно (Triangle)"},
      {f.EngagesTypeCombo, 3, "По прямым", "По спирали"},
      {f.EngagesTypeRecommendationCombo, 3, "По прямым", "По спирали"},
      {f.FilletsTypeCombo, 3, "Нет скруглений", "Все проходы"},
      {f.FilletsTypeRecommendationCombo, 3, "Нет скруглений", "Все проходы"},
      {f.CNCFilterCombo, 5, "Все поддерживаемые", "Все файлы"},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.combo.Name());
    // The count is asserted before front() and back() are read, so a combo with no items stops
    // here instead of reading an empty list.
    ASSERT_EQ(l.combo.Count(), l.count);
    EXPECT_EQ(l.combo.Items().front(), l.first);
    EXPECT_EQ(l.combo.Items().back(), l.last);
  }
  // The layer sizes are written with the Cyrillic letter Х (D0 A5).
  EXPECT_EQ(f.SynapLayer1SizeCombo.Items()[0], "64 \xD0\xA5 64");

  struct Range {
    vcl::SpinEdit& spin;
    int min, max;
  };
  const Range ranges[] = {
      {f.ToolZSpin, 1, 1024},
      {f.CutDepthSpin, 1, 99999},
      {f.CutDepthRecommendationSpin, 1, 99999},
      {f.CutStepSpin, 1, 100},
      {f.CutStepRecommendationSpin, 1, 100},
      {f.EngagesSpiralSpin, 1, 100},
      {f.EngagesSpiralRecommendationSpin, 1, 100},
      {f.SpindelEfficiencySpin, 1, 100},
      {f.EngagesAngleSpin, 0, 90},
      {f.EngagesAngleRecommendationSpin, 0, 90},
      {f.EmulationArraySizeSpin, 1, 128},
      {f.SpectrDiscrSpin, 1, 1024},
  };
  // Each spin edit's lower and upper limits are checked separately, so a swapped pair fails on
  // both.
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.spin.Name());
    EXPECT_EQ(r.spin.MinValue(), r.min);
    EXPECT_EQ(r.spin.MaxValue(), r.max);
  }
  EXPECT_EQ(f.CNCFileList.Mask(), "*.drl;*.stp;*.cls");
}

TEST(Inventory, TextsThatMixLettersKeepTheirBytes) {
  WindowRig rig;
  TForm1& f = rig.form;
  // "c" in the two spiral strategies is the Latin letter; "Нейросмещение" is all Cyrillic.
  EXPECT_EQ(f.SynapSpiral1Check.Caption(),
            "\xD0\x9D\xD0\xB5\xD0\xB9\xD1\x80\xD0\xBE\xD1\x81\xD0\xBF\xD0\xB8\xD1\x80\xD0\xB0"
            "\xD0\xBB\xD1\x8C c \xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB5\xD0\xB9\xD0\xBD\xD1\x8B\xD0\xBC "
            "\xD1\x88\xD0\xB0\xD0\xB3\xD0\xBE\xD0\xBC");
  // Searches for the letter with a space on each side, so a c inside a word does not satisfy it.
  EXPECT_NE(f.SynapSpiral2Check.Caption().find(" c "), std::string::npos);
  EXPECT_EQ(f.SynapOffsetCheck.Caption().find('c'), std::string::npos);
  EXPECT_EQ(f.PocketPopupMenuItem2.Caption(), "Расчет трактории");
  EXPECT_EQ(f.CNCConvertKey.Caption(), "Конвертирова в другой формат");
}

TEST(Inventory, SwitchesStartAsTheFormHoldsThem) {
  WindowRig rig;
  TForm1& f = rig.form;
  for (vcl::Control* c : f.VisualizationGroup.Children()) {
    // Any child of the group that is not a check box ends the test here; the count of ten is then
    // checked after the loop.
    auto* check = dynamic_cast<vcl::CheckBox*>(c);
    ASSERT_NE(check, nullptr);
    // The expected state is computed per box: every check box is ticked except NoSoundCheck, which
    // starts unticked.
    EXPECT_EQ(check->Checked(), check != &f.NoSoundCheck) << check->Name();
    EXPECT_FALSE(check->Hint().empty()) << check->Name();
  }
  EXPECT_EQ(f.VisualizationGroup.Children().size(), 10u);
  for (vcl::Control* c : f.StrategyGroup.Children()) {
    // The reference cast throws if a strategy group child is not a check box, which gtest reports
    // as a failure.
    EXPECT_TRUE(dynamic_cast<vcl::CheckBox&>(*c).Checked()) << c->Name();
  }
  EXPECT_TRUE(f.AnimationMediumRadio.Checked());
  EXPECT_TRUE(f.MinFreqAutoRadio.Checked());
  EXPECT_TRUE(f.MaxFreqAutoRadio.Checked());  // the two pairs do not exclude each other
  EXPECT_FALSE(f.ToolShape.Visible());
  EXPECT_TRUE(f.ButtonBW.Toggle());
  EXPECT_TRUE(f.PauseKey.Toggle());
}

TEST(Inventory, ChartsCarryTheirSeries) {
  WindowRig rig;
  TForm1& f = rig.form;
  auto names = [](const chart::Chart& c) {
    std::vector<std::string> list;
    for (const chart::Series* s : c.SeriesList()) list.push_back(s->Name());
    return list;
  };
  EXPECT_EQ(names(f.GeometryChart), std::vector<std::string>{"PathSeries"});
  EXPECT_EQ(names(f.SynapChart),
            (std::vector<std::string>{"SynapColorGrid", "ContourSeries", "ExtremumSeries0a",
                                      "ExtremumSeries0b", "ExtremumSeries1", "ExtremumSeries2a",
                                      "ExtremumSeries2b", "ExtremumSeries2c", "EngageLineSeries",
                                      "SpiralSeries1", "SpiralSeries2", "SpiralSeries3"}));
  EXPECT_EQ(names(f.ForceChart), (std::vector<std::string>{"ForceSeries", "ForceToolLimitSeries",
                                                           "ForceSpindelLimitSeries"}));
  EXPECT_EQ(names(f.RatingChart), (std::vector<std::string>{"RatingSeries1", "RatingSeries2"}));
  EXPECT_EQ(names(f.CNCChart), (std::vector<std::string>{"CNCMillingSeries", "CNCRapidSeries"}));
  EXPECT_TRUE(f.ForceSeries->Stairs());
  EXPECT_EQ(f.FreqSeries->PaletteSteps(), 16);
  EXPECT_TRUE(f.RatingChart.BottomAxis().Inverted());
  // The colour memory holds each series' own colour (0xBBGGRR).
  EXPECT_EQ(f.PathSeries->Tag(), 0x00FFFF);
  EXPECT_EQ(f.ForceToolLimitSeries->Tag(), 0x0000FF);
  EXPECT_EQ(f.CNCRapidSeries->Tag(), 0xFFFFFF);
}

TEST(Inventory, PopupMenuItemsAndTheirPictures) {
  WindowRig rig;
  const auto& items = rig.form.PocketPopupMenu.Items();
  ASSERT_EQ(items.size(), 5u);
  // Picture numbers are matched to the menu items by position, first item first.
  const int pictures[] = {10, 3, 4, 5, 38};
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->ImageIndex(), pictures[i]);
  EXPECT_EQ(rig.form.PocketTreeView.GetPopupMenu(), &rig.form.PocketPopupMenu);
  EXPECT_EQ(rig.form.PocketTreeView.Images(), &rig.form.ImageList1);
}

// Siblings of one parent that are not docked must not cover each other (a bevel frames
// what it stands behind), and a group's controls stay inside the group.
TEST(Inventory, NoControlCoversAnother) {
  WindowRig rig;
  TForm1& f = rig.form;
  // The pages are laid out first so that the bounds compared below are the laid-out ones.
  f.LayOutPages();
  // Rects are left, top, width, height; the comparisons are strict, so edges that only touch do
  // not count: a at left 0 width 10 and b at left 10 give 10 < 10 false, no overlap.
  auto overlap = [](const vcl::Rect& a, const vcl::Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
  };
  std::vector<std::string> faults;
  Walk(f, [&](vcl::Control& parent) {
    std::vector<vcl::Control*> placed;
    for (vcl::Control* c : parent.Children()) {
      // Docked controls and bevels are left out of the check entirely, neither tested nor kept as
      // obstacles for later siblings.
      if (c->GetAlign() != vcl::Align::kNone || dynamic_cast<vcl::Bevel*>(c) != nullptr) continue;
      if (c == &f.ToolShape) continue;  // drawn over the emulation picture on purpose
      // Each new sibling is compared with every sibling placed before it, so each overlapping pair
      // is reported once, as later/earlier.
      for (vcl::Control* other : placed) {
        if (overlap(c->Bounds(), other->Bounds()))
          faults.push_back(c->Name() + "/" + other->Name());
      }
      placed.push_back(c);
      // Only the right and bottom edges are compared with the group box's width and height; the
      // check applies only when the parent is a group box.
      if (dynamic_cast<vcl::GroupBox*>(&parent) != nullptr &&
          (c->Left() + c->Width() > parent.Width() || c->Top() + c->Height() > parent.Height())) {
        faults.push_back(c->Name() + " outside " + parent.Name());
      }
    }
  });
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(TreeIcons, ThirtyNineDistinctPictures) {
  vcl::ImageList list("Icons");
  wb::FillTreeIcons(list);
  ASSERT_EQ(list.Count(), wb::kTreeIconCount);
  // The set compares whole pixel vectors, so insert fails only for an icon identical pixel for
  // pixel to an earlier one.
  std::set<std::vector<std::uint32_t>> seen;
  for (int i = 0; i < list.Count(); ++i) {
    const vcl::Bitmap& b = list.Image(i);
    ASSERT_EQ(b.width, 16);
    ASSERT_EQ(b.height, 16);
    ASSERT_EQ(b.argb.size(), 256u);
    int painted = 0;
    // The top byte of each ARGB pixel is its alpha; any non-zero alpha counts as painted, and more
    // than 10 of the 256 pixels must be painted.
    for (std::uint32_t p : b.argb) painted += (p >> 24) != 0;
    EXPECT_GT(painted, 10) << i;
    EXPECT_TRUE(seen.insert(b.argb).second) << "icon " << i << " repeats another";
  }
}

// Stages of one strategy share its glyph; strategies differ in it.
TEST(TreeIcons, GlyphTellsTheStrategyAndDotsTellTheStage) {
  // Keeps the first 12 of the 16 rows, 192 pixels, and drops the bottom four, so icons that differ
  // only there compare equal.
  auto top = [](int index) {
    std::vector<std::uint32_t> rows = wb::TreeIcon(index).argb;
    rows.resize(12 * 16);
    return rows;
  };
  // Row r stands for icons 11+3r, 12+3r and 13+3r, e.g. row 0 is 11, 12, 13 and row 8 is 35, 36,
  // 37; the three must share their upper part.
  for (int row = 0; row < 9; ++row) {
    EXPECT_EQ(top(11 + 3 * row), top(12 + 3 * row)) << row;
    EXPECT_EQ(top(11 + 3 * row), top(13 + 3 * row)) << row;
    if (row > 0) {
      // 8+3r is the first icon of the previous triple, e.g. row 1 compares 14 with 11, so
      // neighbouring triples must differ; row 0 is skipped because 8 starts no triple.
      EXPECT_NE(top(11 + 3 * row), top(8 + 3 * row)) << row;
    }
  }
}

}  // namespace

namespace {

TEST(Dialogs, KeepTheChosenFileAndKeepItOnCancel) {
  WindowRig rig;
  wb::FileDialog& dialog = rig.form.SaveDRLDialog;
  rig.ui.ExpectSaveDialog("/tmp/log.txt");
  EXPECT_TRUE(dialog.Execute(rig.ui));
  // The chosen path is stored in the dialog's request after a confirmed run.
  EXPECT_EQ(dialog.request.fileName, "/tmp/log.txt");
  rig.ui.ExpectSaveDialog(std::nullopt);
  // A cancelled run returns false and, as the next line checks, leaves the earlier file name in
  // place.
  EXPECT_FALSE(dialog.Execute(rig.ui));
  EXPECT_EQ(dialog.request.fileName, "/tmp/log.txt");
  // Both runs are recorded, the confirmed and the cancelled one; the first is checked to have been
  // a save dialog.
  ASSERT_EQ(rig.ui.Dialogs().size(), 2u);
  EXPECT_TRUE(rig.ui.Dialogs()[0].save);
}

}  // namespace
