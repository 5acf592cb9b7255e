// The Parameters page on the control models with scripted ports: validation while typing and
// on exit, filling from a pocket, the material, the propagation of recommendations with its
// question, and the buffer against pockets with results (yellow, Apply, single tool).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../window/window_rig.h"
#include "app/pages/parameters_texts.h"
#include "app/pages/result_browser.h"
#include "model/results/results_file.h"
#include "model/tables.h"
#include "platform/text/loose_number.h"
#include "platform/text/ui_locale.h"
#include "tests/results/results_fixture.h"

namespace {

using vcl::ModalResult;

class ParametersPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::UiLocale::SetDecimalSeparator(',');
    f.UnitsFactor = 1.0;
    f.FormCreate(f);
    f.PageControl1.SetActivePage(&f.AnalysisPage);
    f.PageControl2.SetActivePage(&f.ParametersPage);
    f.ToolMaterialLimitStressEdit.SetText("313");
    f.SpindelPowerEdit.SetText("20");
    f.SpindelEfficiencySpin.SetValue(85);
    f.MaterialCombo.SetItemIndex(0);
    f.CutSpeedRecommendationManualRadio.SetChecked(true);
    f.CutSpeedRecommendationEdit.SetText("100");
    // Left by the user, with no pocket yet to carry it into.
    areas.Parameters.PropagateRecommendation(f.CutSpeedRecommendationEdit);
    f.SafetyDistanceRecommendationEdit.SetText("3");
    f.FilletsRadiusRecommendationEdit.SetText("8");
    f.RapidEdit.SetText("15000");
    f.ToolMaterialYoungEdit.SetText("31600");
  }
  void TearDown() override {
    EXPECT_TRUE(rig.ui.Failures().empty());
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    text::UiLocale::SetDecimalSeparator('.');
  }

  // A rectangular pocket: D 10 (corner radius 15), area 2500 mm², depth 20 mm.
  wb::TPocketData* AddPocket(std::int32_t kind = 1) {
    wb::THostPocketData h{};
    h.Kind = kind;
    h.Area = 2500;
    h.Depth = 20;
    h.CornerRadius = 15;
    return areas.Pockets.AddPocketToTree(h);
  }
  // Gives a pocket nine operations at a stage and the flags of the results it has.
  void GiveResults(wb::TPocketData* p, std::uint32_t status, std::int32_t flags) {
    vcl::TreeNode* node = areas.Pockets.FindPocketNode(p);
    for (int row = 0; row < wb::kOperationCount; ++row) {
      auto op = wb::NewOperation(p, row);
      op->Status = status;
      areas.Pockets.AppendOperationNode(*node, "op", std::move(op));
    }
    p->Flags = flags;
  }
  void GiveHostPaths(wb::TPocketData* p) { GiveResults(p, 1, 1); }
  std::uint32_t StatusOf(wb::TPocketData* p, int row) {
    return wb::PocketTree::OperationOf(areas.Pockets.FindPocketNode(p)->Item(row))->Status;
  }
  void Show(wb::TPocketData* p) { areas.Parameters.ShowPocketParameters(p); }
  // Typing: the control has the focus, then its text changes.
  void Type(vcl::Edit& edit, std::string text) {
    ASSERT_TRUE(edit.SetFocus());
    edit.UserSetText(std::move(text));
  }

  WindowRig rig{false};
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
};

TEST_F(ParametersPageTest, CornerRadiusValidWhileTypingAndReportedOnceOnLeaving) {
  Show(AddPocket());
  Type(f.ToolDEdit, "10");
  Type(f.ToolR1Edit, "5");
  EXPECT_EQ(f.ToolR1Edit.Color(), vcl::clWindow);
  EXPECT_EQ(f.ToolR1Label.Caption(), "мм");
  EXPECT_EQ(f.ShownPocketCopy.ToolR1, 5);

  f.ToolR1Edit.UserSetText("5,001");
  EXPECT_EQ(f.ToolR1Edit.Color(), vcl::clRed);
  EXPECT_EQ(f.ToolR1Label.Caption(), "");
  EXPECT_EQ(f.ShownPocketCopy.ToolR1, 5);

  rig.ui.ExpectBox(
      "Введено некорректное значение радиуса концевой части фрезы.\nРадиус не может быть больше "
      "половины диаметра инструмента (5 мм).",
      ModalResult::kOk);
  f.ToolLEdit.SetFocus();
  ASSERT_EQ(rig.ui.Boxes().size(), 1u);
  EXPECT_FALSE(rig.ui.Boxes()[0].beepBefore);
  EXPECT_EQ(rig.ui.BeepCount(), 0);
  EXPECT_TRUE(f.ToolR1Edit.Focused());
  EXPECT_EQ(f.ToolR1Edit.SelLength(), 5);

  // A diameter that shrinks under the radius makes the pair invalid and stores neither.
  f.ToolR1Edit.UserSetText("4");
  f.ToolDEdit.SetText("6");
  EXPECT_EQ(f.ToolR1Edit.Color(), vcl::clRed);
  EXPECT_EQ(f.ShownPocketCopy.ToolD, 10);
  EXPECT_EQ(f.ShownPocketCopy.ToolR1, 4);
}

TEST_F(ParametersPageTest, FluteLengthAndPositiveChecksOnExit) {
  Show(AddPocket());
  Type(f.ToolLEdit, "40");
  Type(f.ToolFLEdit, "40");
  EXPECT_EQ(f.ToolFLEdit.Color(), vcl::clWindow);
  f.ToolFLEdit.UserSetText("40,5");
  EXPECT_EQ(f.ShownPocketCopy.ToolFL, 40);
  rig.ui.ExpectBox(
      "Введено некорректное значение длины режущей части инструмента.\nДлина режущей части "
      "инструмента не может быть больше общей его длины (40 мм).",
      ModalResult::kOk);
  f.ToolZSpin.SetFocus();
  EXPECT_TRUE(f.ToolFLEdit.Focused());
  f.ToolFLEdit.UserSetText("30");

  // The recommended fillet radius takes 0 while typed but not on leaving.
  Type(f.FilletsRadiusRecommendationEdit, "0");
  EXPECT_EQ(f.FilletsRadiusRecommendationLabel.Caption(), "мм");
  rig.ui.ExpectBox(
      "Введено некорректное значение рекомендуемого радиуса скругления изломов траектории "
      "инструмента.",
      ModalResult::kOk);
  f.ToolZSpin.SetFocus();
}

TEST_F(ParametersPageTest, ShowingAPocketFillsTheGeometryAndStoresNothingThroughTheEdits) {
  wb::TPocketData* p = AddPocket();
  p->Flags = 0;
  Show(p);
  EXPECT_EQ(f.PocketSEdit.Text(), "25");
  EXPECT_EQ(f.PocketVEdit.Text(), "50");
  ASSERT_EQ(f.GeometryChart.Title().lines.size(), 1u);
  EXPECT_EQ(f.GeometryChart.Title().lines[0], "Площадь кармана: 25,0 см кв., объем: 50,0 см куб.");
  EXPECT_EQ(f.ToolDEdit.Text(), "10");
  EXPECT_EQ(f.ShownPocketCopy.Flags, 16);
  EXPECT_TRUE(f.ParametersPanel2.Visible());
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
  EXPECT_EQ(f.MaterialHBEdit.Text(), "125");

  // After a red value and another pocket, the buffer holds the new pocket's value.
  Type(f.ToothFeedEdit, "x");
  wb::TPocketData* q = AddPocket();
  q->ToothFeed = 0.03;
  Show(q);
  EXPECT_EQ(f.ShownPocketCopy.ToothFeed, 0.03);
  EXPECT_EQ(f.ToothFeedEdit.Text(), "0,03");
  EXPECT_NE(f.ToothFeedEdit.Color(), vcl::clRed);
  EXPECT_EQ(f.ToothFeedLabel.Caption(), "мм");
}

TEST_F(ParametersPageTest, MaterialRowShowsItsConstants) {
  f.MaterialCombo.UserSelect(16);
  EXPECT_EQ(f.MaterialHBEdit.Text(), "90");
  EXPECT_EQ(f.MaterialKc1Edit.Text(), "700");
  EXPECT_EQ(f.MaterialMcEdit.Text(), "0,25");
  f.MaterialCombo.SetItemIndex(-1);
  areas.Parameters.MaterialComboChange(f.MaterialCombo);
  EXPECT_EQ(f.MaterialHBEdit.Text(), "");
  EXPECT_EQ(f.MaterialKc1Edit.Text(), "");
  EXPECT_EQ(f.MaterialMcEdit.Text(), "");
  EXPECT_EQ(f.ShownPocketCopy.MaterialIndex, 0);
  // Without a material the depth and step recommendations cannot stay automatic.
  EXPECT_TRUE(f.CutDepthRecommendationManualRadio.Checked());
  EXPECT_TRUE(f.CutStepRecommendationManualRadio.Checked());
}

TEST_F(ParametersPageTest, DiameterGoesStraightIntoAPocketWithoutResults) {
  wb::TPocketData* p = AddPocket();
  Show(p);
  Type(f.ToolDEdit, "12");
  EXPECT_EQ(p->ToolD, 12);
  EXPECT_NEAR(p->TableFeed, wb::CalcTableFeed(p->ToolZ, 12, p->CutSpeed, p->ToothFeed), 1e-9);
  EXPECT_EQ(f.ToolDEdit.Color(), vcl::clWindow);
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
}

TEST_F(ParametersPageTest, DiameterOfAPocketWithHostPathsWaitsForApply) {
  wb::TPocketData* p = AddPocket();
  GiveHostPaths(p);
  Show(p);
  Type(f.ToolDEdit, "12");
  EXPECT_EQ(f.ToolDEdit.Color(), vcl::clYellow);
  EXPECT_TRUE(f.ApplyParametersKey.Enabled());
  EXPECT_EQ(p->ToolD, 10);

  rig.ui.ExpectBox(ModalResult::kCancel);
  f.ApplyParametersKey.Click();
  EXPECT_EQ(f.ToolDEdit.Text(), "10");
  EXPECT_EQ(p->ToolD, 10);
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());

  Type(f.ToolDEdit, "12");
  rig.ui.ExpectBox(
      "Параметры обработки прямоугольного кармана №1 были изменены. Принять изменения?\nЕсли Вы "
      "нажмете кнопку «OK», то изменения вступят в силу и некоторые предыдущие расчеты для этого "
      "кармана будут уничтожены.\nЕсли Вы нажмете кнопку «Cancel», то параметры обработки кармана "
      "останутся без изменений.",
      ModalResult::kOk);
  f.ApplyParametersKey.Click();
  EXPECT_EQ(p->ToolD, 12);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(StatusOf(p, row), 0u) << row;
  EXPECT_EQ(StatusOf(p, 6), 1u);
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
  EXPECT_EQ(f.ToolDEdit.Color(), vcl::clWindow);
}

TEST_F(ParametersPageTest, CountTextEndings) {
  const std::pair<int, const char*> cases[] = {
      {1, "1 кармана"},    {21, "21 кармана"},  {101, "101 кармана"}, {5, "5 карманов"},
      {11, "11 карманов"}, {12, "12 карманов"}, {111, "111 карманов"}};
  for (const auto& [n, phrase] : cases) EXPECT_EQ(wb::PocketCountPhrase(n), phrase) << n;
}

class SpeedPropagation : public ParametersPageTest {
 protected:
  void SetUp() override {
    ParametersPageTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      wb::TPocketData* p = AddPocket();
      p->ToolZ = 2;
      p->ToothFeed = 0.05;
      pockets[i] = p;
    }
    pockets[1]->CutSpeedAuto = 0;  // set by hand: does not follow
  }
  void LeaveSpeedWith(std::string text) {
    Type(f.CutSpeedRecommendationEdit, std::move(text));
    f.RapidEdit.SetFocus();
  }
  wb::TPocketData* pockets[3] = {};
};

TEST_F(SpeedPropagation, WithoutResultsEveryFollowingPocketTakesTheValueUnasked) {
  LeaveSpeedWith("150");
  EXPECT_EQ(pockets[0]->CutSpeed, 150);
  EXPECT_NEAR(pockets[0]->TableFeed, 477.46, 0.005);
  EXPECT_EQ(pockets[2]->CutSpeed, 150);
  EXPECT_EQ(pockets[1]->CutSpeed, 100);
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

TEST_F(SpeedPropagation, APocketWithHostPathsIsAskedAbout) {
  GiveHostPaths(pockets[2]);
  const std::string question =
      "Рекомендуемый параметр обработки «Скорость резания» был изменен. Это изменение повлияло на "
      "параметры обработки 1 кармана. Принять изменения?\nЕсли Вы нажмете кнопку «Yes», то "
      "изменения вступят в силу и некоторые предыдущие расчеты для 1 кармана будут уничтожены.\n"
      "Если Вы нажмете кнопку «N\xD0\xBE», то параметры обработки 1 кармана останутся без "
      "изменений, но перестанут быть рекомендуемыми\nЕсли Вы нажмете кнопку «Cancel», то "
      "изменение рекомендуемых параметров будет отменено";

  // Cancel: the listed pocket keeps its value, the one without a path has taken the new one,
  // and the stored recommendation comes back.
  rig.ui.ExpectBox(question, ModalResult::kCancel);
  LeaveSpeedWith("150");
  EXPECT_TRUE(rig.ui.Boxes()[0].beepBefore);
  EXPECT_EQ(pockets[0]->CutSpeed, 150);
  EXPECT_EQ(pockets[2]->CutSpeed, 100);
  EXPECT_EQ(f.CutSpeedRecommendationEdit.Text(), "100");

  // No: the listed pocket stops following, the others take the value.
  rig.ui.ExpectBox(question, ModalResult::kNo);
  rig.ui.ExpectBox(
      "Для 1 кармана значения параметров «Скорость резания» перестали быть рекомендуемыми.",
      ModalResult::kOk);
  LeaveSpeedWith("150");
  EXPECT_EQ(pockets[2]->CutSpeedAuto, 0);
  EXPECT_EQ(pockets[2]->CutSpeed, 100);
  EXPECT_EQ(pockets[0]->CutSpeed, 150);
  EXPECT_TRUE(f.CutSpeedManualRadio.Checked());
}

TEST_F(SpeedPropagation, YesInvalidatesTheListedPocketAndWritesTheValue) {
  GiveHostPaths(pockets[2]);
  for (int row = 0; row < wb::kOperationCount; ++row) {
    wb::PocketTree::OperationOf(areas.Pockets.FindPocketNode(pockets[2])->Item(row))->Status = 2;
  }
  rig.ui.ExpectBox(ModalResult::kYes);
  rig.ui.ExpectBox("Частично удалены расчеты для 1 кармана", ModalResult::kOk);
  LeaveSpeedWith("150");
  EXPECT_EQ(pockets[2]->CutSpeed, 150);
  EXPECT_EQ(StatusOf(pockets[2], 0), 1u);  // the emulation is gone, the path stays
  EXPECT_EQ(pockets[0]->CutSpeed, 150);
}

TEST_F(ParametersPageTest, AutomaticStepOfTheShownPocket) {
  wb::TPocketData* p = AddPocket();
  p->ToolD = 10;
  p->ToolL = 60;
  p->ToolFL = 30;
  p->ToothFeed = 0.05;
  p->CutDepth = 100;
  p->MaterialIndex = 0;
  p->CutSpeed = 100;
  p->CutStepAuto = 0;
  Show(p);
  f.CutStepAutoRadio.SetChecked(true);
  EXPECT_EQ(f.CutStepSpin.Value(), 28);
  EXPECT_EQ(f.ShownPocketCopy.CutStepAuto, 1);
}

// A value typed into a pocket's control is the pocket's own from then on: its group turns
// manual in the pocket record, and a later recommendation passes it by.
TEST_F(ParametersPageTest, ATypedValueIsNotOverwrittenByTheNextRecommendation) {
  struct Case {
    const char* name;
    vcl::Edit& typed;
    const char* value;
    vcl::RadioButton& manual;
    vcl::Edit& recommendation;
    const char* recommended;
    double wb::TPocketData::*doubleField;
    std::int32_t wb::TPocketData::*intField;
    std::int32_t wb::TPocketData::*flag;
  };
  const Case cases[] = {
      {"speed", f.CutSpeedEdit, "123", f.CutSpeedManualRadio, f.CutSpeedRecommendationEdit, "150",
       &wb::TPocketData::CutSpeed, nullptr, &wb::TPocketData::CutSpeedAuto},
      {"safety distance", f.SafetyDistanceEdit, "4", f.SafetyDistanceManualRadio,
       f.SafetyDistanceRecommendationEdit, "6", &wb::TPocketData::SafetyDistance, nullptr,
       &wb::TPocketData::SafetyDistanceAuto},
      {"fillet radius", f.FilletsRadiusEdit, "5", f.FilletsTypeManualRadio,
       f.FilletsRadiusRecommendationEdit, "9", &wb::TPocketData::FilletsRadius, nullptr,
       &wb::TPocketData::FilletsTypeAuto},
      {"depth", f.CutDepthSpin, "50", f.CutDepthManualRadio, f.CutDepthRecommendationSpin, "70",
       nullptr, &wb::TPocketData::CutDepth, &wb::TPocketData::CutDepthAuto},
      {"step", f.CutStepSpin, "20", f.CutStepManualRadio, f.CutStepRecommendationSpin, "30",
       nullptr, &wb::TPocketData::CutStep, &wb::TPocketData::CutStepAuto},
  };
  // The fillet radius reaches pockets only while fillets are recommended.
  f.FilletsRecommendationManualRadio.SetChecked(true);
  f.FilletsTypeRecommendationCombo.SetItemIndex(1);
  areas.Parameters.PropagateRecommendation(f.FilletsTypeRecommendationCombo);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wb::TPocketData* p = AddPocket();
    p->ToolD = 10;
    p->ToolZ = 2;
    p->ToothFeed = 0.05;
    p->FilletsType = 1;
    Show(p);
    ASSERT_EQ(p->*c.flag, 1);
    Type(c.typed, c.value);
    EXPECT_TRUE(c.manual.Checked());
    EXPECT_EQ(p->*c.flag, 0);
    const auto pocketValue = [&] {
      return c.doubleField ? p->*c.doubleField : static_cast<double>(p->*c.intField);
    };
    EXPECT_EQ(pocketValue(), std::stod(c.value));

    Type(c.recommendation, c.recommended);
    f.RapidEdit.SetFocus();  // leaving it propagates
    EXPECT_EQ(pocketValue(), std::stod(c.value));
    EXPECT_EQ(c.typed.Text(), c.value);
    EXPECT_TRUE(c.manual.Checked());
  }
}

// A results file made without the window's defaults: values that are no numbers or out of
// their range never reach a control (nor so the settings file); each is named in the log.
TEST_F(ParametersPageTest, ValuesOfAResultsFileThePageWouldRefuseStayOut) {
  wb::ResultsDocument doc = wb::testing::OnePocket(0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  doc.SettingsBlock = {nan, nan, 0, nan, false};
  wb::TPocketData& saved = *doc.Nodes[0].Pocket;
  saved.CutDepth = 0;
  saved.CutStep = 0;
  saved.SafetyDistance = 0;
  saved.ToolMaterialYoung = 0;
  saved.CutSpeed = std::numeric_limits<double>::infinity();
  saved.Depth = nan;
  saved.MaterialIndex = 1000;
  const auto file = wb::testing::ScratchDir("poisoned") / "poisoned.syp";
  ASSERT_EQ(wb::WriteResultsFile(file, doc.SettingsBlock, doc.Saved()).Code,
            wb::ResultsFileCode::kOk);
  f.MaxFeedAccelerationEdit.SetText("8");

  areas.ResultsFile.LoadResultsFile(file.string());
  ASSERT_EQ(f.PocketTreeView.TopCount(), 1);
  const wb::TPocketData& p = *wb::PocketTree::PocketOf(f.PocketTreeView.TopItem(0));
  EXPECT_EQ(f.MaxFeedAccelerationEdit.Text(), "8");
  EXPECT_EQ(f.SpindelPowerEdit.Text(), "20");
  EXPECT_EQ(f.SpindelEfficiencySpin.Value(), 85);
  EXPECT_EQ(f.SafetyDistanceRecommendationEdit.Text(), "3");
  EXPECT_EQ(p.CutDepth, f.CutDepthRecommendationSpin.Value());
  EXPECT_GE(p.CutStep, 1);
  EXPECT_EQ(p.SafetyDistance, 3);
  EXPECT_EQ(p.ToolMaterialYoung, 31600);
  EXPECT_EQ(p.CutSpeed, 100);
  EXPECT_EQ(p.Depth, 0);
  EXPECT_EQ(p.MaterialIndex, 0);
  EXPECT_EQ(p.ToolD, 8);  // a valid value stays as saved

  // One line per refused value, naming it.
  std::string log;
  for (const std::string& line : f.LogMemo.Lines()) log += line + "\n";
  for (const char* named :
       {"некорректное значение максимального ускорения приводов подач (NAN); оставлено значение 8.",
        "некорректное значение мощности привода шпинделя (NAN)",
        "некорректное значение коэффициента полезного действия привода шпинделя (0)",
        "некорректное значение рекомендуемого расстояния до заготовки (NAN)",
        "некорректное значение осевой глубины резания (0) для прямоугольного кармана №1",
        "некорректное значение перемещения по шагу (0)",
        "некорректное значение расстояния безопасности (0)",
        "некорректное значение модуля упругости материала инструмента (0)",
        "некорректное значение скорости резания (INF)",
        "некорректное значение глубины кармана (NAN)",
        "некорректное значение обрабатываемого материала (1000)"}) {
    EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
  }
  // The page shows the loaded pocket with numbers only.
  areas.Parameters.ShowPocketParameters(wb::PocketTree::PocketOf(f.PocketTreeView.TopItem(0)));
  for (vcl::Edit* edit :
       {&f.CutSpeedEdit, &f.SafetyDistanceEdit, &f.ToolMaterialYoungEdit, &f.PocketHEdit,
        &f.MaxFeedAccelerationEdit, &f.SpindelPowerEdit, &f.SafetyDistanceRecommendationEdit}) {
    const double shown = text::StrToFloatLoose(edit->Text());
    EXPECT_TRUE(std::isfinite(shown)) << edit->Name() << " " << edit->Text();
  }
}

TEST_F(ParametersPageTest, SingleToolCarriesThePageIntoEveryPocketAndAsksAboutConflicts) {
  wb::TPocketData* a = AddPocket(1);
  wb::TPocketData* b = AddPocket(2);
  wb::TPocketData* c = AddPocket(3);
  GiveHostPaths(b);
  EXPECT_EQ(areas.Parameters.GetPocketName(b), "цилиндрического кармана №2");
  Show(a);
  Type(f.ToolDEdit, "12");
  rig.ui.ExpectBox(
      "Вы действительно хотите использовать единый инструмент для обработки всех карманов?",
      ModalResult::kYes);
  rig.ui.ExpectBox(ModalResult::kOk);
  ASSERT_TRUE(f.IdentToolCheck.SetFocus());
  f.IdentToolCheck.UserClick();
  ASSERT_EQ(rig.ui.Boxes().size(), 2u);
  EXPECT_EQ(rig.ui.Boxes()[1].request.text.rfind(wb::parameters_texts::kIdentToolHead, 0), 0u);
  EXPECT_NE(rig.ui.Boxes()[1].request.text.find("цилиндрического кармана №2 были"),
            std::string::npos);
  EXPECT_EQ(a->ToolD, 12);
  EXPECT_EQ(b->ToolD, 12);
  EXPECT_EQ(c->ToolD, 12);
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
}

// Cancel in the single-tool question leaves that pocket in conflict; each later leave of the
// page, by another page's tab or by another node of the tree, asks about it once (the scripted
// port fails the test on a box it does not expect).
TEST_F(ParametersPageTest, EachLeaveAsksOnceAboutAPocketLeftInConflict) {
  wb::ResultBrowser browser(wb::BrowserBindingOf(f, areas));
  browser.HookEvents();
  wb::TPocketData* a = AddPocket(1);
  wb::TPocketData* b = AddPocket(2);
  wb::TPocketData* c = AddPocket(3);
  GiveHostPaths(b);
  vcl::TreeNode* nodeA = areas.Pockets.FindPocketNode(a);
  vcl::TreeNode* nodeC = areas.Pockets.FindPocketNode(c);
  f.PocketTreeView.SetSelected(nodeA);
  f.PocketTreeView.OnClick(f.PocketTreeView);
  ASSERT_EQ(f.ShownPocket, a);
  f.IdentToolCheck.SetChecked(true);
  const std::string aboutB = std::string(wb::parameters_texts::kIdentToolHead) +
                             "цилиндрического кармана №2" +
                             std::string(wb::parameters_texts::kApplyTail);

  struct Leave {
    const char* name;
    std::function<void()> leave;
  };
  const Leave leaves[] = {
      {"another page's tab",
       [&] {
         f.PageControl2.UserSelectPage(0);
         EXPECT_NE(f.PageControl2.ActivePage(), &f.ParametersPage);
         f.PageControl2.SetActivePage(&f.ParametersPage);
       }},
      {"another node of the tree",
       [&] {
         ASSERT_TRUE(f.PocketTreeView.SetFocus());
         f.PocketTreeView.UserSelect(f.PocketTreeView.Selected() == nodeA ? nodeC : nodeA);
       }},
  };
  std::string typed = "12";
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.name);
    // A new diameter on the page, carried into every pocket but the one with results.
    Type(f.ToolDEdit, typed);
    rig.ui.ExpectBox(aboutB, ModalResult::kCancel);
    f.ApplyParametersKey.Click();
    ASSERT_TRUE(rig.ui.AllExpectationsUsed());
    ASSERT_TRUE(f.ApplyParametersKey.Enabled());
    EXPECT_EQ(b->ToolD, 10);

    ASSERT_TRUE(f.ToolDEdit.SetFocus());
    rig.ui.ExpectBox(aboutB, ModalResult::kCancel);
    l.leave();
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    EXPECT_EQ(b->ToolD, 10);
    EXPECT_TRUE(rig.ui.Failures().empty()) << rig.ui.Failures().front();
    typed = typed == "12" ? "14" : "12";
  }
  // OK at the next leave frees the pocket: it takes the page's values.
  ASSERT_TRUE(f.ToolDEdit.SetFocus());
  rig.ui.ExpectBox(aboutB, ModalResult::kOk);
  f.PageControl2.UserSelectPage(0);
  EXPECT_EQ(b->ToolD, text::StrToFloatLoose(f.ToolDEdit.Text()));
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
}

// The resonance switches enable their group's captions and edits and go into the pocket.
TEST_F(ParametersPageTest, ResonanceSwitchesOpenTheirGroups) {
  struct Case {
    const char* name;
    vcl::CheckBox& check;
    std::vector<vcl::Control*> group;  // captions, unit labels and the two edits
    std::int32_t wb::TPocketData::*field;
  };
  const Case cases[] = {
      {"spindle",
       f.SpindelCheck,
       {&f.Label46, &f.SpindelFreqLabel, &f.Label48, &f.SpindelFrictLabel, &f.SpindelFreqEdit,
        &f.SpindelFrictEdit},
       &wb::TPocketData::SpindelResonance},
      {"blank",
       f.BlankCheck,
       {&f.Label49, &f.BlankFreqLabel, &f.Label53, &f.BlankFrictLabel, &f.BlankFreqEdit,
        &f.BlankFrictEdit},
       &wb::TPocketData::BlankResonance},
  };
  wb::TPocketData* p = AddPocket();
  Show(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool on : {true, false, true}) {
      ASSERT_TRUE(c.check.SetFocus());
      if (c.check.Checked() != on) c.check.UserClick();
      for (vcl::Control* control : c.group) {
        EXPECT_EQ(control->Enabled(), on) << control->Name();
      }
      // A pocket without results takes the switch at once.
      EXPECT_EQ(p->*c.field, on ? 1 : 0);
      EXPECT_FALSE(f.ApplyParametersKey.Enabled());
    }
  }
  // Filling the page from a pocket sets the switches and their groups from it.
  wb::TPocketData* q = AddPocket();
  q->SpindelResonance = 0;
  q->BlankResonance = 1;
  Show(q);
  EXPECT_FALSE(f.SpindelCheck.Checked());
  EXPECT_FALSE(f.SpindelFreqEdit.Enabled());
  EXPECT_TRUE(f.BlankCheck.Checked());
  EXPECT_TRUE(f.BlankFrictEdit.Enabled());
}

// A pocket with emulation or deflection results: a change of that group waits in yellow (lime
// for a switch) for Apply, which resets just those results; a change of a group the pocket has
// no results of goes into the pocket at once.
TEST_F(ParametersPageTest, EmulationAndDeflectionGroupsWaitForApply) {
  // Recommendations of the user's own, which a material does not change.
  f.CutDepthRecommendationManualRadio.SetChecked(true);
  f.CutStepRecommendationManualRadio.SetChecked(true);
  std::int32_t switchBefore = 0;
  struct Case {
    const char* name;
    std::uint32_t status;  // of the operations
    std::int32_t flags;
    std::function<void()> change;  // of the group that conflicts
    vcl::Control* marked;          // shows the difference
    bool byFont;                   // the switch shows it by its font
    std::function<bool(const wb::TPocketData&)> written;
    std::uint32_t statusAfter;
    std::int32_t flagsAfter;
    std::function<void()> free;  // a change of a group without results, or nothing
    std::function<bool(const wb::TPocketData&)> freeWritten;
  };
  const Case cases[] = {
      {"emulation: material", 2, 1 | 4,
       [&] {
         ASSERT_TRUE(f.MaterialCombo.SetFocus());
         f.MaterialCombo.UserSelect(5);
       },
       &f.MaterialCombo, false, [](const wb::TPocketData& p) { return p.MaterialIndex == 5; }, 1, 1,
       [&] { Type(f.ToolLEdit, "61"); }, [](const wb::TPocketData& p) { return p.ToolL == 61; }},
      {"deflection: spindle resonance", 3, 1 | 4 | 8,
       [&] {
         switchBefore = f.SpindelCheck.Checked() ? 1 : 0;
         ASSERT_TRUE(f.SpindelCheck.SetFocus());
         f.SpindelCheck.UserClick();
       },
       &f.SpindelCheck, true,
       [&](const wb::TPocketData& p) { return p.SpindelResonance == 1 - switchBefore; }, 2, 1 | 4,
       nullptr, nullptr},
      {"deflection: tool material", 3, 1 | 4 | 8, [&] { Type(f.ToolMaterialYoungEdit, "21000"); },
       &f.ToolMaterialYoungEdit, false,
       [](const wb::TPocketData& p) { return p.ToolMaterialYoung == 21000; }, 2, 1 | 4, nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wb::TPocketData* p = AddPocket();
    GiveResults(p, c.status, c.flags);
    Show(p);
    c.change();
    EXPECT_EQ(c.byFont ? c.marked->FontColor() : c.marked->Color(),
              c.byFont ? vcl::clLime : vcl::clYellow);
    EXPECT_TRUE(f.ApplyParametersKey.Enabled());
    EXPECT_FALSE(c.written(*p));
    if (c.free) {
      c.free();
      EXPECT_TRUE(c.freeWritten(*p));
      EXPECT_TRUE(f.ApplyParametersKey.Enabled());
    }

    rig.ui.ExpectBox(ModalResult::kOk);
    f.ApplyParametersKey.Click();
    EXPECT_TRUE(c.written(*p));
    for (int row = 0; row < wb::kOperationCount; ++row) {
      EXPECT_EQ(StatusOf(p, row), c.statusAfter) << row;
    }
    // Only the group that conflicted lost its results.
    EXPECT_EQ(p->Flags, c.flagsAfter);
    EXPECT_FALSE(f.ApplyParametersKey.Enabled());
    EXPECT_EQ(c.byFont ? c.marked->FontColor() : c.marked->Color(),
              c.byFont ? vcl::clWindowText : vcl::clWindow);
  }
}

// Every pocket value against pockets that have results of one group each: it waits in yellow
// (lime for a switch) for Apply exactly when that group's results depend on it; Apply then
// removes that group's results and writes the value. Otherwise the pocket takes it at once.
TEST_F(ParametersPageTest, EachValueWaitsForApplyOnlyWithResultsThatDependOnIt) {
  using P = wb::TPocketData;
  // Recommendations of the user's own, which a material does not change.
  f.CutDepthRecommendationManualRadio.SetChecked(true);
  f.CutStepRecommendationManualRadio.SetChecked(true);
  struct Case {
    vcl::Control& control;
    const char* typed;  // a text, a spin value, a combo index; empty: a switch is clicked
    double P::*real;
    std::int32_t P::*whole;
    std::int32_t dependent;  // the result groups that depend on it
  };
  const Case cases[] = {
      {f.ToolDEdit, "12", &P::ToolD, nullptr, 1 | 2},
      {f.ToolR1Edit, "2", &P::ToolR1, nullptr, 1},
      {f.ToolLEdit, "61", &P::ToolL, nullptr, 8},
      {f.ToolFLEdit, "21", &P::ToolFL, nullptr, 8},
      {f.ToolZSpin, "3", nullptr, &P::ToolZ, 1 | 2},
      {f.CutSpeedEdit, "123", &P::CutSpeed, nullptr, 2 | 4},
      {f.ToothFeedEdit, "0,07", &P::ToothFeed, nullptr, 2},
      {f.CutDepthSpin, "50", nullptr, &P::CutDepth, 1 | 2},
      {f.CutStepSpin, "20", nullptr, &P::CutStep, 1 | 2},
      {f.SafetyDistanceEdit, "4", &P::SafetyDistance, nullptr, 1 | 2},
      {f.EngagesTypeCombo, "0", nullptr, &P::EngagesType, 1},
      {f.EngagesAngleSpin, "7", nullptr, &P::EngagesAngle, 1 | 2},
      {f.EngagesSpiralSpin, "70", nullptr, &P::EngagesSpiral, 1},
      {f.FilletsTypeCombo, "2", nullptr, &P::FilletsType, 1},
      {f.FilletsRadiusEdit, "5", &P::FilletsRadius, nullptr, 1},
      {f.RapidEdit, "12000", &P::Rapid, nullptr, 2 | 4},
      {f.MaterialCombo, "5", nullptr, &P::MaterialIndex, 4},
      {f.SpindelCheck, "", nullptr, &P::SpindelResonance, 8},
      {f.SpindelFreqEdit, "60", &P::SpindelFreq, nullptr, 8},
      {f.SpindelFrictEdit, "9", &P::SpindelFrict, nullptr, 8},
      {f.BlankCheck, "", nullptr, &P::BlankResonance, 8},
      {f.BlankFreqEdit, "4", &P::BlankFreq, nullptr, 8},
      {f.BlankFrictEdit, "2", &P::BlankFrict, nullptr, 8},
      {f.ToolMaterialYoungEdit, "21000", &P::ToolMaterialYoung, nullptr, 8},
  };
  const auto valueOf = [](const Case& c, const P& p) {
    return c.real ? p.*c.real : static_cast<double>(p.*c.whole);
  };
  for (const Case& c : cases) {
    for (std::int32_t group : {1, 2, 4, 8}) {
      SCOPED_TRACE(c.control.Name() + " with results of group " + std::to_string(group));
      wb::TPocketData* p = AddPocket();
      p->EngagesType = 1;  // the spiral's diameter matters to a spiral engage only
      p->FilletsType = 1;  // the radius to fillets only
      p->CutStepAuto = 0;  // a material's step recommendation passes it by
      GiveResults(p, 1, group);
      Show(p);
      const double before = valueOf(c, *p);
      ASSERT_TRUE(c.control.SetFocus());
      auto* spin = dynamic_cast<vcl::SpinEdit*>(&c.control);
      auto* edit = dynamic_cast<vcl::Edit*>(&c.control);
      auto* combo = dynamic_cast<vcl::ComboBox*>(&c.control);
      auto* check = dynamic_cast<vcl::CheckBox*>(&c.control);
      const std::string shownBefore = edit ? edit->Text() : "";
      const int indexBefore = combo ? combo->ItemIndex() : -1;
      if (edit) {
        edit->UserSetText(c.typed);
      } else if (combo) {
        combo->UserSelect(std::stoi(c.typed));
      } else {
        check->UserClick();
      }
      // The machine's values live in their controls: the next pocket takes them back.
      const auto restore = [&] {
        Show(nullptr);
        if (spin) {
          spin->SetValue(std::stoi(shownBefore));
        } else if (edit) {
          edit->SetText(shownBefore);
        } else if (combo) {
          combo->SetItemIndex(indexBefore);
        } else {
          check->SetChecked(!check->Checked());
        }
      };
      const double after = valueOf(c, f.ShownPocketCopy);
      ASSERT_NE(after, before);
      const bool waits = (c.dependent & group) != 0;
      EXPECT_EQ(check ? c.control.FontColor() == vcl::clLime : c.control.Color() == vcl::clYellow,
                waits);
      EXPECT_EQ(f.ApplyParametersKey.Enabled(), waits);
      EXPECT_EQ(valueOf(c, *p), waits ? before : after);
      if (!waits) {
        p->Flags = 0;  // out of the way of the following cases
        restore();
        continue;
      }
      rig.ui.ExpectBox(ModalResult::kOk);
      f.ApplyParametersKey.Click();
      EXPECT_EQ(valueOf(c, *p), after);
      EXPECT_EQ(p->Flags, 0);
      EXPECT_FALSE(f.ApplyParametersKey.Enabled());
      restore();
    }
  }
  // A spiral diameter of another engage, a radius without fillets: nothing waits.
  wb::TPocketData* p = AddPocket();
  p->EngagesType = 0;
  p->FilletsType = 0;
  GiveHostPaths(p);
  Show(p);
  f.EngagesSpiralSpin.SetValue(70);
  f.FilletsRadiusEdit.SetText("5");
  EXPECT_FALSE(f.ApplyParametersKey.Enabled());
  EXPECT_EQ(p->EngagesSpiral, 70);
  EXPECT_EQ(p->FilletsRadius, 5);
}

}  // namespace
