// The Setup page on the control models: checked edits with their unit labels and exit notes,
// plural unit forms, the layer sizes, the clip options, the line widths for clips and the
// snapshot of the Setup values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../window/window_rig.h"
#include "app/pages/setup_page.h"
#include "app/window/settings_binding.h"
#include "platform/text/ui_locale.h"

namespace {

using vcl::ModalResult;

// Each test runs with ',' as the decimal separator on a created form showing the Setup page;
// TearDown requires that the scripted UI recorded no failures and used every expected box, and
// puts '.' back.
class SetupPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::UiLocale::SetDecimalSeparator(',');
    f.FormCreate(f);
    f.PageControl1.SetActivePage(&f.SetupPage);
  }
  void TearDown() override {
    EXPECT_TRUE(rig.ui.Failures().empty());
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    areas.FormDestroy();
    text::UiLocale::SetDecimalSeparator('.');
  }

  // f and areas are declared after rig, so they bind to members of a rig already built.
  WindowRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
};

TEST_F(SetupPageTest, EpsilonTakesEitherSeparatorAndKeepsTheLastValidValue) {
  f.EpsilonEdit.SetText("0,05");
  EXPECT_DOUBLE_EQ(f.Epsilon, 0.05);
  f.EpsilonEdit.SetText("0.2");
  EXPECT_DOUBLE_EQ(f.Epsilon, 0.2);
  f.EpsilonEdit.SetText("0.05");
  EXPECT_DOUBLE_EQ(f.Epsilon, 0.05);
  EXPECT_EQ(f.EpsilonEdit.Color(), vcl::clWindow);
  EXPECT_EQ(f.EpsilonLabel.Caption(), "мм");

  f.EpsilonEdit.SetText("0,001");  // the least the program can use
  EXPECT_DOUBLE_EQ(f.Epsilon, 0.001);
  // A known last valid value, which every bad text below must leave in place.
  f.EpsilonEdit.SetText("0.05");
  // 0,001 is the least value accepted; 0,0009 and 1e-300 are numbers yet are rejected like text:
  // the edit turns red, the unit label empties and Epsilon keeps 0.05.
  for (const char* bad : {"0", "-1", "abc", "", "0,0009", "1e-300"}) {
    f.EpsilonEdit.SetText(bad);
    EXPECT_EQ(f.EpsilonEdit.Color(), vcl::clRed) << bad;
    EXPECT_EQ(f.EpsilonLabel.Caption(), "") << bad;
    EXPECT_DOUBLE_EQ(f.Epsilon, 0.05) << bad;
  }
}

TEST_F(SetupPageTest, LeavingAnInvalidEditNotesItWithoutBeepAndBringsTheFocusBack) {
  struct Case {
    vcl::Edit& edit;
    const char* message;
  };
  const Case cases[] = {
      {f.EpsilonEdit, "Введено некорректное значение погрешности аппроксимации"},
      {f.DynamicWindowWidthEdit, "Введено некорректное значение ширины окна динамического анализа"},
      {f.DynamicWindowShiftEdit,
       "Введено некорректное значение шага сдвига окна динамического анализа"},
      {f.MaxFreqEdit,
       "Введено некорректное значение верхней границы анализируемой частотной полосы"},
  };
  // The manual radio enables MaxFreqEdit, which could not take the focus otherwise.
  f.MaxFreqManualRadio.SetChecked(true);
  for (const Case& c : cases) {
    ASSERT_TRUE(c.edit.SetFocus()) << c.message;
    c.edit.SetText("0");
    rig.ui.ExpectBox(c.message, ModalResult::kOk);
    // Leaving the edit raises the note; the focus and the Setup page come back, with the
    // one-character text selected.
    f.ZigCheck.SetFocus();
    ASSERT_FALSE(rig.ui.Boxes().empty());
    EXPECT_FALSE(rig.ui.Boxes().back().beepBefore) << c.message;
    EXPECT_EQ(f.PageControl1.ActivePage(), &f.SetupPage);
    EXPECT_TRUE(c.edit.Focused()) << c.message;
    EXPECT_EQ(c.edit.SelLength(), 1) << c.message;
    // A valid value before the next case, so moving the focus on raises no second note for this
    // edit.
    c.edit.SetText("1");
  }
  // A valid value leaves without a note.
  f.EpsilonEdit.SetFocus();
  f.ZigCheck.SetFocus();

  // A tolerance below a micrometre is a number, but one the program cannot use: the note says
  // which is the least.
  ASSERT_TRUE(f.EpsilonEdit.SetFocus());
  // The longer note names the least value in the comma form set in SetUp.
  f.EpsilonEdit.SetText("1e-300");
  rig.ui.ExpectBox(
      "Введено некорректное значение погрешности аппроксимации.\nПогрешность аппроксимации не "
      "может быть меньше 0,001 мм",
      ModalResult::kOk);
  f.ZigCheck.SetFocus();
  EXPECT_TRUE(f.EpsilonEdit.Focused());
  f.EpsilonEdit.SetText("1");
}

TEST_F(SetupPageTest, UnitLabelsTakeThePluralFormByTheRule) {
  // Russian plural rule by the last digits: 1 but not 11 takes the singular, 2 to 4 but not 12 to
  // 14 the few-form, the rest the many-form; so 21 and 101 give «секунда», 111 «секунд», 2,5
  // «секунды», and an invalid 0 empties the label.
  const std::pair<const char*, const char*> seconds[] = {
      {"1", "секунда"},  {"2", "секунды"},   {"5", "секунд"},  {"11", "секунд"},
      {"21", "секунда"}, {"22", "секунды"},  {"12", "секунд"}, {"2,5", "секунды"},
      {"111", "секунд"}, {"101", "секунда"}, {"0", ""},
  };
  for (const auto& [typed, form] : seconds) {
    f.DynamicWindowWidthEdit.SetText(typed);
    EXPECT_EQ(f.DynamicWindowWidthLabel.Caption(), form) << typed;
    f.DynamicWindowShiftEdit.SetText(typed);
    EXPECT_EQ(f.DynamicWindowShiftLabel.Caption(), form) << typed;
  }
  // Counts end the same way here: 1024 ends in 4 and takes «отсчета», while 128 ends in 8.
  const std::pair<int, const char*> spins[] = {
      {1, "отсчет"}, {3, "отсчета"}, {11, "осчетов"}, {128, "осчетов"}, {1024, "отсчета"}};
  for (const auto& [n, form] : spins) {
    f.SpectrDiscrSpin.SetValue(n);
    EXPECT_EQ(f.SpectrDiscrLabel.Caption(), form) << n;
  }
  // Labels follow the count behind each combo index; index 11 is 2048, as the snapshot test reads,
  // so it takes the many-form.
  const std::pair<int, const char*> sizes[] = {{0, "отсчет"},   {1, "отсчета"},  {3, "осчетов"},
                                               {10, "отсчета"}, {11, "осчетов"}, {17, "отсчета"}};
  for (const auto& [index, form] : sizes) {
    f.DynamicWindowSizeCombo.UserSelect(index);
    EXPECT_EQ(f.DynamicWindowSizeLabel.Caption(), form) << index;
  }
}

TEST_F(SetupPageTest, FrequencyEditsFollowTheirRadiosAndAreCheckedWhenDisabled) {
  // As after loading the settings: automatic limit, edit disabled, yet in the window colour.
  EXPECT_TRUE(f.MinFreqAutoRadio.Checked());
  EXPECT_FALSE(f.MinFreqEdit.Enabled());
  EXPECT_EQ(f.MinFreqEdit.Color(), vcl::clWindow);
  // Though disabled, the edit is still checked as typed: red with no unit for "x", and the unit
  // back for "0,5".
  f.MinFreqEdit.SetText("x");
  EXPECT_EQ(f.MinFreqEdit.Color(), vcl::clRed);
  EXPECT_EQ(f.MinFreqLabel.Caption(), "");
  f.MinFreqEdit.SetText("0,5");
  EXPECT_EQ(f.MinFreqLabel.Caption(), "Гц");

  f.MinFreqManualRadio.SetChecked(true);
  EXPECT_TRUE(f.MinFreqEdit.Enabled());
  EXPECT_TRUE(f.MinFreqLabel.Enabled());
  EXPECT_EQ(f.MinFreqEdit.Color(), vcl::clWindow);
  // Back on automatic, the edit is disabled and painted clBtnFace instead of the window colour.
  f.MinFreqAutoRadio.SetChecked(true);
  EXPECT_FALSE(f.MinFreqEdit.Enabled());
  EXPECT_EQ(f.MinFreqEdit.Color(), vcl::clBtnFace);

  f.MaxFreqManualRadio.SetChecked(true);
  EXPECT_TRUE(f.MaxFreqEdit.Enabled());
  f.MaxFreqManualRadio.SetEnabled(false);
  f.MaxFreqManualRadio.OnClick(f.MaxFreqManualRadio);
  EXPECT_FALSE(f.MaxFreqEdit.Enabled()) << "a disabled manual radio counts as unchecked";
}

TEST_F(SetupPageTest, LayerTwoNeverHasFewerCellsThanLayerOne) {
  // Layer 2 starts at its lowest index; here the least it may hold is two indices below layer 1:
  // selecting 6 raises it to 4, and with layer 1 at 4 a pick of 1 comes back as 2.
  f.SynapLayer2SizeCombo.SetItemIndex(0);
  f.SynapLayer1SizeCombo.UserSelect(6);
  EXPECT_EQ(f.SynapLayer2SizeCombo.ItemIndex(), 4);
  f.SynapLayer1SizeCombo.UserSelect(0);
  EXPECT_EQ(f.SynapLayer2SizeCombo.ItemIndex(), 4) << "lowering layer 1 never lowers layer 2";
  f.SynapLayer1SizeCombo.UserSelect(4);
  f.SynapLayer2SizeCombo.UserSelect(1);
  EXPECT_EQ(f.SynapLayer2SizeCombo.ItemIndex(), 2);
}

TEST_F(SetupPageTest, ClipOptionsFollowTheAnimationSwitchAndKeepTheirStates) {
  // Small is chosen first so the test can see the choice kept while the radios are disabled.
  f.AnimationSmallRadio.SetChecked(true);
  f.AnimationCheck.SetChecked(true);
  EXPECT_TRUE(f.AnimationPixelFormatCombo.Enabled());
  EXPECT_EQ(f.AnimationPixelFormatCombo.FontColor(), vcl::clWindowText);
  f.AnimationCheck.SetChecked(false);
  EXPECT_FALSE(f.AnimationPixelFormatCombo.Enabled());
  EXPECT_EQ(f.AnimationPixelFormatCombo.Color(), vcl::clBtnFace);
  EXPECT_EQ(f.AnimationPixelFormatCombo.FontColor(), vcl::clBtnFace);
  for (vcl::Control* c : {static_cast<vcl::Control*>(&f.AnimationAreaLabel),
                          static_cast<vcl::Control*>(&f.AnimationFullRadio),
                          static_cast<vcl::Control*>(&f.AnimationMediumRadio),
                          static_cast<vcl::Control*>(&f.AnimationSmallRadio)}) {
    EXPECT_FALSE(c->Enabled()) << c->Name();
  }
  EXPECT_TRUE(f.AnimationSmallRadio.Checked());
  // The wave switch serves clips too: it follows the animation switch.
  f.SynapSpiral1Check.SetChecked(true);
  f.SynapSpiralVisualizationCheck.SetChecked(false);
  f.AnimationCheck.SetChecked(true);
  EXPECT_TRUE(f.SynapWaveExpansionVisualizationCheck.Enabled());
  f.AnimationCheck.SetChecked(false);
  EXPECT_FALSE(f.SynapWaveExpansionVisualizationCheck.Enabled());
}

TEST_F(SetupPageTest, ThickLinesForClips) {
  // On, the pens thicken and the axis labels turn bold; off, each goes back to its own width,
  // which differs by series (1, 2 or 3).
  f.ChartFitCheck.SetChecked(true);
  EXPECT_EQ(f.ForceSeries->LinePen().width, 3);
  EXPECT_EQ(f.ForceToolLimitSeries->LinePen().width, 4);
  EXPECT_EQ(f.ForceChart.LeftAxis().AxisPen().width, 3);
  EXPECT_TRUE(f.ForceChart.BottomAxis().LabelFont().bold);
  EXPECT_EQ(f.ToolShape.PenWidth(), 3);
  EXPECT_EQ(f.ExtremumSeries1->Pointer().horizSize, 6);
  EXPECT_EQ(f.ExtremumSeries1->Pointer().vertSize, 6);
  EXPECT_EQ(f.CNCRapidSeries->LinePen().width, 4);
  f.ChartFitCheck.SetChecked(false);
  EXPECT_EQ(f.ForceSeries->LinePen().width, 1);
  EXPECT_EQ(f.ForceSpindelLimitSeries->LinePen().width, 3);
  EXPECT_FALSE(f.ForceChart.BottomAxis().LabelFont().bold);
  EXPECT_EQ(f.ToolShape.PenWidth(), 2);
  EXPECT_EQ(f.SpiralSeries2->Pointer().horizSize, 1);
  EXPECT_EQ(f.EngageLineSeries->LinePen().width, 2);
}

TEST_F(SetupPageTest, SnapshotHoldsWhatThePageShows) {
  f.EpsilonEdit.SetText("0,25");
  f.DynamicWindowSizeCombo.UserSelect(11);
  f.DynamicWindowWidthEdit.SetText("1,5");
  f.MinFreqManualRadio.SetChecked(true);
  f.MinFreqEdit.SetText("bad");
  f.SpectrDiscrSpin.SetValue(64);
  f.OverloadProtectionCheck.SetChecked(false);
  f.SynapLayer1SizeCombo.UserSelect(3);
  f.DynamicWindowShiftEdit.SetText("-1");
  // Every control is set through the page, while Epsilon is handed in apart: index 11 gives 2048,
  // text "1,5" gives 1.5, a manual minimum with bad text gives NaN, and layer 1 keeps its index,
  // 3.
  const wb::SetupSnapshot s = wb::ReadSetupSnapshot(f, f.Epsilon);
  EXPECT_DOUBLE_EQ(s.ErrorOfApproximation, 0.25);
  EXPECT_EQ(s.DynamicWindowSize, 2048);
  EXPECT_DOUBLE_EQ(s.DynamicWindowWidth, 1.5);
  EXPECT_DOUBLE_EQ(s.DynamicWindowShiftStep, 1.0);  // the engines' fallback for a bad shift
  EXPECT_FALSE(s.MinimalFrequencyAutoSet);
  EXPECT_TRUE(std::isnan(s.MinimalFrequency));
  EXPECT_EQ(s.LogarithmicSpectrStep, 64);
  EXPECT_FALSE(s.EnableOverloadProtection);
  EXPECT_EQ(s.NeuralNetLayer1Size, 3);
}

}  // namespace
