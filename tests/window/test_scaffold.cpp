// The frame of the window on its models: toolbar binding and buttons, Reload and the chart
// export as the window's areas wire them, the network switches, the resize rules and the
// memory label.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/plots/chart_colors.h"
#include "app/plots/chart_schemes.h"
#include "model/records.h"
#include "model/tables.h"
#include "platform/text/ui_locale.h"
#include "window_rig.h"

namespace {

using wb::TForm1;

// Each test gets a fresh rig; f and areas are references into it, which works only because rig is
// declared before them and members are initialised in declaration order.
class Scaffold : public ::testing::Test {
 protected:
  WindowRig rig;
  TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;

  // The user's tab click on a page of PageControl2 (PageControl3 first for the network).
  void ShowPage(vcl::TabSheet& page, vcl::TabSheet* networkPage = nullptr) {
    // The network sub-page is chosen first, so when the PageControl2 change handler runs it
    // already sees the sub-page whose chart it should bind.
    if (networkPage != nullptr) f.PageControl3.SetActivePage(networkPage);
    f.PageControl2.SetActivePage(&page);
    // The change handler is called explicitly after the page is set, and the tests check what it
    // binds.
    f.PageControl2Change(&f.PageControl2);
  }
  // Not the negation of ButtonsDisabled: this needs all three buttons on and that needs all three
  // off, so a mixed state fails both.
  bool ButtonsEnabled() const {
    return f.ButtonOptimize.Enabled() && f.ButtonBW.Enabled() && f.ButtonExport.Enabled();
  }
  bool ButtonsDisabled() const {
    return !f.ButtonOptimize.Enabled() && !f.ButtonBW.Enabled() && !f.ButtonExport.Enabled();
  }
};

// ---- Toolbar binding -------------------------------------------------------------------------

TEST_F(Scaffold, EachPageBindsItsChartAndTheParametersPageNone) {
  struct Case {
    vcl::TabSheet* page;
    vcl::TabSheet* networkPage;
    chart::Chart* bound;
  };
  // The parameters page has no chart, so it binds nothing and leaves the buttons off; the network
  // page appears three times, once per sub-page, each binding its own chart.
  const Case cases[] = {
      {&f.GeometryPage, nullptr, &f.GeometryChart},
      {&f.ParametersPage, nullptr, nullptr},
      {&f.SynapPage, &f.SynapChartPage, &f.SynapChart},
      {&f.SynapPage, &f.PerimeterPage, &f.PerimeterChart},
      {&f.SynapPage, &f.NonLinearPage, &f.NonLinearChart},
      {&f.ForcePage, nullptr, &f.ForceChart},
      {&f.FreqPage, nullptr, &f.FreqChart},
      {&f.RatingPage, nullptr, &f.RatingChart},
      {&f.CNCPage, nullptr, &f.CNCChart},
  };
  for (const Case& c : cases) {
    // The trace reads e.g. "SynapPage/PerimeterPage", or just the page name when no sub-page is
    // given.
    SCOPED_TRACE(c.page->Name() + (c.networkPage ? "/" + c.networkPage->Name() : ""));
    ShowPage(*c.page, c.networkPage);
    EXPECT_EQ(f.TeeCommander.Panel(), c.bound);
    if (c.bound != nullptr) {
      EXPECT_TRUE(ButtonsEnabled());
    } else {
      EXPECT_TRUE(ButtonsDisabled());
    }
  }
}

// Changing the sub-page while the parameters page is shown still rebinds the toolbar, but the
// buttons stay as the parameters page left them.
TEST_F(Scaffold, NetworkSubPageRebindsWithoutTouchingTheButtons) {
  ShowPage(f.ParametersPage);
  ASSERT_TRUE(ButtonsDisabled());
  f.PageControl3.SetActivePage(&f.PerimeterPage);
  f.PageControl3Change(&f.PageControl3);
  EXPECT_EQ(f.TeeCommander.Panel(), &f.PerimeterChart);
  EXPECT_TRUE(ButtonsDisabled());
}

// The black-and-white state is kept per chart in its Tag, so the toggle's Down state follows the
// chart that is bound, not the last click.
TEST_F(Scaffold, BlackWhiteStateComesBackWithItsChart) {
  ShowPage(f.FreqPage);
  f.ButtonBW.UserClick();
  EXPECT_EQ(f.FreqChart.Tag(), wb::kBlackWhiteScheme);
  ShowPage(f.ForcePage);
  EXPECT_FALSE(f.ButtonBW.Down());
  EXPECT_EQ(f.ForceChart.Tag(), wb::kDarkScheme);
  ShowPage(f.FreqPage);
  EXPECT_TRUE(f.ButtonBW.Down());
  f.ButtonBW.UserClick();
  EXPECT_EQ(f.FreqChart.Tag(), wb::kDarkScheme);
  EXPECT_EQ(f.FreqChart.Background(), chart::colors::kBlack);
}

// In black and white the legend turns white with black text, yet the two limit lines keep red and
// green; the force line loses its yellow until the scheme is switched back.
TEST_F(Scaffold, BlackWhiteForceChartKeepsItsLimitLinesColoured) {
  ShowPage(f.ForcePage);
  f.ButtonBW.UserClick();
  const chart::Chart& force = f.ForceChart;
  EXPECT_EQ(force.GetLegend().background.color, chart::colors::kWhite);
  EXPECT_EQ(force.GetLegend().font.color, chart::colors::kBlack);
  EXPECT_EQ(f.ForceToolLimitSeries->SeriesColor(), chart::colors::kRed);
  EXPECT_EQ(f.ForceSpindelLimitSeries->SeriesColor(), chart::colors::kGreen);
  EXPECT_NE(f.ForceSeries->SeriesColor(), chart::colors::kYellow);
  f.ButtonBW.UserClick();
  EXPECT_EQ(force.GetLegend().background.color, chart::colors::kBlack);
  EXPECT_EQ(force.GetLegend().font.color, chart::colors::kYellow);
  EXPECT_EQ(f.ForceSeries->SeriesColor(), chart::colors::kYellow);
}

// Beyond the chart, the scheme also recolours the panel around it and the font of its axis switch.
TEST_F(Scaffold, BlackWhiteCncChartRecoloursItsPanel) {
  ShowPage(f.CNCPage);
  f.ButtonBW.UserClick();
  EXPECT_EQ(f.CNCPanel.Color(), vcl::clWhite);
  EXPECT_EQ(f.CNCAxisCheck.FontColor(), vcl::clBlack);
  EXPECT_EQ(static_cast<const chart::Chart&>(f.CNCChart).GetLegend().frame.color,
            chart::colors::kBlack);
  f.ButtonBW.UserClick();
  EXPECT_EQ(f.CNCPanel.Color(), vcl::clBlack);
  EXPECT_EQ(f.CNCAxisCheck.FontColor(), vcl::clYellow);
  EXPECT_EQ(static_cast<const chart::Chart&>(f.CNCChart).GetLegend().frame.color,
            chart::colors::kWhite);
}

// The view and axes are pushed away from their defaults and the toolbar label filled, so each
// value checked below shows the reset.
TEST_F(Scaffold, OptimizeResetsTheViewAndRescales) {
  ShowPage(f.ForcePage);
  f.ForceChart.View().rotation = 30;
  f.ForceChart.View().zoom = 250;
  f.ForceChart.LeftAxis().SetMinMax(0, 5);
  f.ForceChart.BottomAxis().SetMinMax(0, 5);
  f.TeeCommander.SetLabelText("30°");
  f.ButtonOptimize.UserClick();
  const chart::View3D& view = static_cast<const chart::Chart&>(f.ForceChart).View();
  EXPECT_EQ(view.rotation, 0);
  EXPECT_EQ(view.elevation, 360);
  EXPECT_EQ(view.zoom, 100);
  EXPECT_EQ(view.orthoAngle, 0);
  EXPECT_TRUE(f.ForceChart.LeftAxis().Automatic());
  EXPECT_TRUE(f.ForceChart.BottomAxis().Automatic());
  EXPECT_EQ(f.TeeCommander.LabelText(), "");
}

// The grid spans 0 to 9 on both X and Z and the chart is twice as wide as tall; with one scale for
// both axes the bottom axis must cover more range than the left.
TEST_F(Scaffold, OptimizeGivesTheNetworkChartEqualScales) {
  f.SynapChart.SetSize(600, 300);
  f.SynapColorGrid->AddXYZ(0, 1, 0);
  f.SynapColorGrid->AddXYZ(9, 1, 9);
  ShowPage(f.SynapPage, &f.SynapChartPage);
  f.ButtonOptimize.UserClick();
  const chart::Axis& left = f.SynapChart.LeftAxis();
  const chart::Axis& bottom = f.SynapChart.BottomAxis();
  ASSERT_FALSE(left.Automatic());
  ASSERT_FALSE(bottom.Automatic());
  // One scale: the wide chart shows more of X than of Y.
  EXPECT_GT(bottom.Maximum() - bottom.Minimum(), left.Maximum() - left.Minimum());
}

// The label is cleared only when a toolbar is passed and the chart is the one it is bound to:
// FreqChart is not bound, a null toolbar changes nothing, a null chart must simply not fail, and
// only ForceChart with the toolbar clears it.
TEST_F(Scaffold, ResetChartViewEmptiesTheLabelOnlyForTheBoundChart) {
  ShowPage(f.ForcePage);
  f.TeeCommander.SetLabelText("x");
  f.ResetChartView(&f.FreqChart, &f.TeeCommander);
  EXPECT_EQ(f.TeeCommander.LabelText(), "x");
  f.ResetChartView(&f.ForceChart, nullptr);
  EXPECT_EQ(f.TeeCommander.LabelText(), "x");
  f.ResetChartView(nullptr, &f.TeeCommander);
  f.ResetChartView(&f.ForceChart, &f.TeeCommander);
  EXPECT_EQ(f.TeeCommander.LabelText(), "");
}

TEST_F(Scaffold, ExportShowsTheDialogForTheBoundChartOnly) {
  std::vector<chart::Chart*> shown;
  // Export is routed through the rig, which records each chart it is asked to export.
  rig.exportChart = [&shown](chart::Chart& c) { shown.push_back(&c); };
  ShowPage(f.RatingPage);
  f.ButtonExport.UserClick();
  ShowPage(f.ParametersPage);
  // Calling the handler directly with no chart bound must still not export anything, so only the
  // rating chart is recorded.
  areas.ButtonExportClick(f.ButtonExport);  // even in code: no chart, no dialog
  EXPECT_EQ(shown, std::vector<chart::Chart*>{&f.RatingChart});
}

// ---- Tree, Reload, switches ------------------------------------------------------------------

TEST_F(Scaffold, TreeChangeShowsTheNodeUnlessCalculating) {
  // Counts OnClick calls, which the tree's change is expected to make only outside a calculation.
  int shown = 0;
  f.PocketTreeView.OnClick = [&](vcl::Component&) { ++shown; };
  vcl::TreeNode& node = f.PocketTreeView.AddChild(nullptr, "Карман 1");
  f.PocketTreeView.UserSelect(&node);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(f.PocketPopupMenu.AutoPopup());
  // While calculating, selection changes do not reach OnClick and the pocket menu no longer pops
  // up by itself.
  f.SetCalculating(true);
  f.PocketTreeView.UserSelect(nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(f.PocketPopupMenu.AutoPopup());
}

// Reload tests start on the force page, so a reload is seen as the switch to the geometry page;
// reloads counts the calls into the rig's callback.
class Reload : public Scaffold {
 protected:
  void SetUp() override {
    f.PageControl2.SetActivePage(&f.ForcePage);
    // The change handler is called with a null sender, so it must not depend on the sender.
    f.PageControl2Change(nullptr);
    rig.reloadGeometry = [this] { ++reloads; };
  }
  // A strategy with a path that has not been saved: the guard asks before anything goes.
  void UnsavedPath() {
    // Builds a pocket node with one operation node whose Status is 1, and marks the results
    // unsaved, which is what makes the reload ask first.
    auto pocket = std::make_unique<wb::TPocketData>();
    pocket->Kind = 1;
    pocket->GeometrySeries = &areas.Pockets.NewContourSeries();
    wb::TPocketData* raw = pocket.get();
    vcl::TreeNode& node = areas.Pockets.AppendPocketNode("Карман 1", std::move(pocket));
    auto op = wb::NewOperation(raw, wb::OperationTable[0].Id);
    op->Status = 1;
    areas.Pockets.AppendOperationNode(node, std::string(wb::OperationTable[0].Name), std::move(op));
    f.ResultsSaved = false;
  }
  static constexpr const char* kUnsaved =
      "Вы имеете несохраненные данные предыдущих расчетов\nВы желаете их сохранить?";
  int reloads = 0;
};

TEST_F(Reload, ShowsTheGeometryPageAndCallsTheHost) {
  f.ReloadKey.UserClick();
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.GeometryPage);
  EXPECT_EQ(f.TeeCommander.Panel(), &f.GeometryChart);
}

TEST_F(Reload, WithoutACallbackOnlyShowsTheGeometryPage) {
  rig.reloadGeometry = nullptr;
  f.ReloadKey.UserClick();
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.GeometryPage);
}

TEST_F(Reload, CancelInTheUnsavedResultsGuardChangesNothing) {
  UnsavedPath();
  // Cancel leaves both the page and the reload count untouched.
  rig.ui.ExpectBox(kUnsaved, vcl::ModalResult::kCancel);
  f.ReloadKey.UserClick();
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.ForcePage);
  // Both expected boxes must have been shown, one per click.
  rig.ui.ExpectBox(kUnsaved, vcl::ModalResult::kNo);  // given up: the host reloads
  f.ReloadKey.UserClick();
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
}

TEST_F(Reload, DoesNothingWhileACalculationRuns) {
  UnsavedPath();
  f.SetCalculating(true);
  EXPECT_FALSE(f.ReloadKey.Enabled());
  // The handler itself checks the calculation flag: no box, no reload and no page change even when
  // it is reached with the key disabled.
  areas.ReloadKeyClick(f.ReloadKey);  // a click that reaches the handler anyway
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(rig.ui.Boxes().empty());
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.ForcePage);
  f.SetCalculating(false);
  EXPECT_TRUE(f.ReloadKey.Enabled());
  rig.ui.ExpectBox(kUnsaved, vcl::ModalResult::kNo);
  f.ReloadKey.UserClick();
  EXPECT_EQ(reloads, 1);
}

TEST_F(Reload, TheTimerCatchesUpWithTheRunningFlag) {
  // System memory is set so the timer's tick can read a status.
  rig.memory.SetSystemMemory(vcl::MemoryStatus{1, 1, 2, 2});
  f.Calculating = true;  // set directly, as the calculation does
  // The tick reads the flag again and sets the reload key's state from it in both directions.
  f.ShowMemTimer.Tick();
  EXPECT_FALSE(f.ReloadKey.Enabled());
  f.Calculating = false;
  f.ShowMemTimer.Tick();
  EXPECT_TRUE(f.ReloadKey.Enabled());
}

TEST_F(Scaffold, NetworkSwitchesFollowTheStrategiesAndClips) {
  struct Case {
    // The first three fields are the strategies, the next two the extremum and spiral display
    // ticks, and clip is the animation tick.
    bool spiral1, spiral2, offset, extremum, spiralShow, clip;
    // visualisation, extremum, full extremum, spiral, wave, connecting
    bool enabled[6];
  };
  // No strategy disables all six switches. The full extremum switch needs the extremum switch
  // ticked (third row). The wave switch is on with the first spiral strategy, or with the second
  // only while the clip is on; with the offset strategy it stays off even with the clip.
  const Case cases[] = {
      {false, false, false, true, true, true, {false, false, false, false, false, false}},
      {false, false, true, true, true, false, {true, true, true, true, false, true}},
      {false, false, true, false, true, false, {true, true, false, true, false, true}},
      {false, false, true, false, true, true, {true, true, true, true, false, true}},
      {true, false, false, true, true, false, {true, true, true, true, true, true}},
      {false, true, false, true, false, false, {true, true, true, true, false, true}},
      {false, true, false, true, false, true, {true, true, true, true, true, true}},
  };
  vcl::CheckBox* switches[] = {&f.SynapVisualizationCheck,
                               &f.SynapExtremumVisualizationCheck,
                               &f.SynapFullExtremumVisualizationCheck,
                               &f.SynapSpiralVisualizationCheck,
                               &f.SynapWaveExpansionVisualizationCheck,
                               &f.SynapConnectingVisualizationCheck};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    f.SynapExtremumVisualizationCheck.SetChecked(c.extremum);
    f.SynapSpiralVisualizationCheck.SetChecked(c.spiralShow);
    f.AnimationCheck.SetChecked(c.clip);
    f.SynapSpiral1Check.SetChecked(c.spiral1);
    f.SynapSpiral2Check.SetChecked(c.spiral2);
    f.SynapOffsetCheck.SetChecked(c.offset);
    // The click handler is called once after all the states are set, so each row is judged on its
    // full set of ticks.
    f.SynapSpiralCheckClick(f);
    // The toolpath and no-sound switches stay enabled in every row.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(switches[k]->Enabled(), c.enabled[k]) << k;
    EXPECT_TRUE(f.ToolPathVisualizationCheck.Enabled());
    EXPECT_TRUE(f.NoSoundCheck.Enabled());
  }
}

// Setting a strategy's state alone re-evaluates the switches; disabling a switch does not untick
// it.
TEST_F(Scaffold, ChangingAStrategyReevaluatesTheSwitchesAndKeepsTheirStates) {
  for (vcl::CheckBox* c : {&f.SynapSpiral1Check, &f.SynapSpiral2Check, &f.SynapOffsetCheck}) {
    c->SetChecked(false);
  }
  EXPECT_FALSE(f.SynapVisualizationCheck.Enabled());
  EXPECT_TRUE(f.SynapConnectingVisualizationCheck.Checked());
  f.SynapOffsetCheck.SetChecked(true);
  EXPECT_TRUE(f.SynapVisualizationCheck.Enabled());
  EXPECT_FALSE(f.SynapWaveExpansionVisualizationCheck.Enabled());
}

TEST_F(Scaffold, ConnectingSwitchShowsTheConnectingLines) {
  // The connecting switch starts ticked, so the first click hides the connecting spiral series and
  // the second shows it again.
  f.SynapConnectingVisualizationCheck.UserClick();
  EXPECT_FALSE(f.SpiralSeries3->Active());
  f.SynapConnectingVisualizationCheck.UserClick();
  EXPECT_TRUE(f.SpiralSeries3->Active());
}

TEST_F(Scaffold, ExitKeyExplainsHowToUnload) {
  rig.ui.ExpectBox(
      "Эта функция пока не реализована.\nИспользуйте меню Unigraphics: «Файл->Утилиты->Выгрузка "
      "динамической библиотеки...»",
      vcl::ModalResult::kOk);
  f.ExitKeyClick(f);
  // Exactly one box is shown, with no icon and no beep.
  ASSERT_EQ(rig.ui.Boxes().size(), 1u);
  EXPECT_EQ(rig.ui.Boxes()[0].request.icon, vcl::MsgIcon::kNone);
  EXPECT_EQ(rig.ui.BeepCount(), 0);
}

// ---- Resize rules ----------------------------------------------------------------------------

vcl::Rect BoundsOf(const vcl::Control& c) { return c.Bounds(); }

TEST_F(Scaffold, PanelsPlaceTheirBevelAndScrollBox) {
  struct Case {
    vcl::Panel* panel;
    vcl::Bevel* bevel;
    vcl::ScrollBox* box;
    vcl::Rect bevelBounds, boxBounds;
  };
  // Rects are left, top, width, height: in a 400 by 500 panel the bevel is 397 wide and 496 high,
  // and the scroll box sits 4 in from the bevel's left edge; the third panel has everything
  // shifted right by 2.
  const Case cases[] = {
      {&f.ParametersPanel1,
       &f.ParametersBevel1,
       &f.ParametersScrollBox1,
       {0, 2, 397, 496},
       {4, 4, 388, 490}},
      {&f.SetupPanel1, &f.SetupBevel1, &f.SetupScrollBox1, {0, 2, 397, 496}, {4, 4, 388, 490}},
      {&f.SetupPanel2, &f.SetupBevel2, &f.SetupScrollBox2, {2, 2, 398, 496}, {6, 4, 389, 490}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel->Name());
    c.panel->SetAlign(vcl::Align::kNone);  // a free panel of exactly 400 x 500
    c.panel->SetBounds(0, 0, 400, 500);
    EXPECT_EQ(BoundsOf(*c.bevel), c.bevelBounds);
    EXPECT_EQ(BoundsOf(*c.box), c.boxBounds);
  }
}

TEST_F(Scaffold, ParametersPanel2StandsTheKeyUnderTheBox) {
  f.ParametersPanel2.SetAlign(vcl::Align::kNone);
  f.ApplyParametersKey.SetBounds(0, 0, 75, 25);
  f.ParametersPanel2.SetBounds(0, 0, 301, 400);
  // The key is centred, (301 - 75) / 2 = 113, and its top is 400 - 25 - 2 = 373; the bevel ends 4
  // pixels above it, at 2 + 367 = 369.
  EXPECT_EQ(BoundsOf(f.ApplyParametersKey), (vcl::Rect{113, 373, 75, 25}));
  EXPECT_EQ(BoundsOf(f.ParametersBevel2), (vcl::Rect{2, 2, 299, 367}));
  EXPECT_EQ(BoundsOf(f.ParametersScrollBox2), (vcl::Rect{6, 4, 290, 362}));
}

TEST_F(Scaffold, PagesSplitIntoTwoEqualColumns) {
  f.ParametersPage.SetAlign(vcl::Align::kNone);
  f.ParametersPage.SetBounds(0, 0, 605, 300);
  // Integer division gives the first column the smaller half of an odd remainder; the second
  // column takes the rest, as the Setup check shows.
  EXPECT_EQ(f.ParametersPanel1.Width(), (605 - f.ParametersSplitter.Width()) / 2);
  f.SetupPage.SetAlign(vcl::Align::kNone);
  f.SetupPage.SetBounds(0, 0, 1001, 300);
  EXPECT_EQ(f.SetupPanel1.Width(), (1001 - f.SetupSplitter.Width()) / 2);
  EXPECT_EQ(f.SetupPanel2.Width(), 1001 - f.SetupPanel1.Width() - f.SetupSplitter.Width());
}

TEST_F(Scaffold, ColumnGroupsFollowTheBoxDownToTheirMinimum) {
  struct Case {
    vcl::ScrollBox* box;
    int width;
    vcl::Control* group;
    int expected;
  };
  // A group takes the box's width but never goes under its own minimum: MachineGroup stays 290 for
  // a box of 250, and takes 291 for 291.
  const Case cases[] = {
      {&f.ParametersScrollBox1, 250, &f.MachineGroup, 290},
      {&f.ParametersScrollBox1, 291, &f.MachineGroup, 291},
      {&f.ParametersScrollBox1, 290, &f.MachineGroup, 290},
      {&f.ParametersScrollBox2, 200, &f.PocketGroup, 310},
      {&f.ParametersScrollBox2, 420, &f.PocketGroup, 420},
      {&f.SetupScrollBox1, 300, &f.AccuracyGroup, 395},
      {&f.SetupScrollBox1, 500, &f.PresentationGroup, 500},
      {&f.SetupScrollBox2, 100, &f.EmulationGroup, 305},
      {&f.SetupScrollBox2, 333, &f.SpectrGroup, 333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->Name() + " " + std::to_string(c.width));
    c.box->SetBounds(c.box->Left(), c.box->Top(), c.width, 200);
    EXPECT_EQ(c.group->Width(), c.expected);
  }
}

TEST_F(Scaffold, InnerGroupsKeepTheirMarginsInsideTheirColumn) {
  f.ParametersScrollBox1.SetBounds(4, 4, 400, 300);
  // Inside a 400-wide column the spindle resonance group is 8 narrower, the blank group takes the
  // full width, and the fillet group keeps 4 pixels free on the right of its left offset.
  EXPECT_EQ(f.SpindelResonanceGroup.Width(), 392);
  EXPECT_EQ(f.BlankGroup.Width(), 400);
  EXPECT_EQ(f.FilletsRecommendationGroup.Width(), 400 - f.FilletsRecommendationGroup.Left() - 4);
  f.ParametersScrollBox2.SetBounds(4, 4, 500, 300);
  EXPECT_EQ(f.OperationGroup.Width(), 500);
  EXPECT_EQ(f.EngagesGroup.Width(), 500 - f.EngagesGroup.Left() - 4);
  // The forecast group keeps the same 4-pixel right margin, but inside the cut step group instead
  // of the column.
  EXPECT_EQ(f.ForecastGroup.Width(), f.CutStepGroup.Width() - f.ForecastGroup.Left() - 4);
}

TEST_F(Scaffold, BottomRowsKeepTheirRightKeysAtTheEdge) {
  f.AnalysisBottomPanel.SetAlign(vcl::Align::kNone);
  f.AnalysisBottomPanel.SetBounds(0, 0, 1000, 34);
  // The reload key keeps 4 pixels to the right edge, and the memory label ends 3 pixels before the
  // key.
  EXPECT_EQ(f.ReloadKey.Left(), 1000 - f.ReloadKey.Width() - 4);
  EXPECT_EQ(f.MemLabel.Left() + f.MemLabel.Width() + 3, f.ReloadKey.Left());
  f.LogBottomPanel.SetAlign(vcl::Align::kNone);
  f.LogBottomPanel.SetBounds(0, 0, 640, 34);
  EXPECT_EQ(f.ClearLogMemoKey.Left(), 640 - f.ClearLogMemoKey.Width() - 4);
}

// ---- Memory label ----------------------------------------------------------------------------

TEST_F(Scaffold, MemoryLabelShowsOwnUseAndTheSystemsFreeShare) {
  // The decimal separator is a comma for this scope only, which the expected caption depends on.
  const text::ScopedDecimalSeparator comma(',');
  const std::uint64_t mb = 1048576;
  // free = 3000 + 500.25 MB of 8000 + 2000 MB: 35 % (35.0025 rounded)
  rig.memory.SetSystemMemory(vcl::MemoryStatus{3000 * mb, 500 * mb + mb / 4, 8000 * mb, 2000 * mb});
  rig.memory.SetProcessMemoryInUse(123 * mb + mb / 2);
  // Use shows 123.5 MB; the free 3500.25 MB is shown with one decimal as 3500,3.
  f.ShowMemTimer.Tick();
  EXPECT_EQ(f.MemLabel.Caption(), "Используется 123,5 Мб, свободно 3500,3 Мб (35%) памяти");
}

TEST_F(Scaffold, MemoryLabelReportsAFailedStatusAtEveryTick) {
  // An absent status and an all-zero status both count as failures.
  for (const std::optional<vcl::MemoryStatus>& status :
       {std::optional<vcl::MemoryStatus>{},
        std::optional<vcl::MemoryStatus>{vcl::MemoryStatus{}}}) {
    rig.memory.SetSystemMemory(status);
    // The caption is set to something else first, so each pass proves the label is written again.
    f.MemLabel.SetCaption("old");
    f.UpdateMemoryLabel();
    EXPECT_EQ(f.MemLabel.Caption(), "Ошибка! Невозможно определить размер свободной памяти");
  }
}

TEST_F(Scaffold, MemoryTimerTicksEveryTenthOfASecond) {
  // The interval is in milliseconds.
  EXPECT_EQ(f.ShowMemTimer.Interval(), 100);
  EXPECT_TRUE(f.ShowMemTimer.Enabled());
}

// ---- Log page ----------------------------------------------------------------------------------

TEST_F(Scaffold, LogKeysClearAndSaveTheLog) {
  f.PageControl1.SetActivePage(&f.LogPage);
  areas.Log.AppendLogLine("one");
  // Answering No keeps the single line.
  rig.ui.ExpectBox("Вы действительно хотите очистить журнал событий ?", vcl::ModalResult::kNo);
  f.ClearLogMemoKey.UserClick();
  EXPECT_EQ(f.LogMemo.Lines().size(), 1u);
  // The save dialog is cancelled, so no file is written.
  rig.ui.ExpectSaveDialog(std::nullopt);  // cancelled: nothing written
  f.SaveLogKey.UserClick();
  // Yes on the confirmation box empties the log; the one dialog recorded is the save dialog, with
  // its title.
  rig.ui.ExpectBox(vcl::ModalResult::kYes);
  f.ClearLogMemoKey.UserClick();
  EXPECT_TRUE(f.LogMemo.Lines().empty());
  ASSERT_EQ(rig.ui.Dialogs().size(), 1u);
  EXPECT_EQ(rig.ui.Dialogs()[0].request.title, "Сохранение результатов журнала");
  EXPECT_TRUE(rig.ui.AllExpectationsUsed());
}

}  // namespace
