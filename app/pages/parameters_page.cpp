#include "app/pages/parameters_page.h"

#include <algorithm>
#include <cmath>

#include "app/pockets/pocket_intake.h"
#include "app/services/shared_services.h"
#include "app/window/form1.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

namespace {

constexpr std::string_view kInvalidValue = "Введено некорректное значение ";
constexpr std::string_view kR1Name = "радиуса концевой части фрезы";
constexpr std::string_view kR1TooLarge =
    "радиуса концевой части фрезы.\nРадиус не может быть больше половины диаметра инструмента (";
constexpr std::string_view kFLName = "длины режущей части инструмента";
constexpr std::string_view kFLTooLong =
    "длины режущей части инструмента.\nДлина режущей части инструмента не может быть больше "
    "общей его длины (";
constexpr std::string_view kMm = "мм";

std::string Shown(double value) { return text::FormatFloat("0.######", value); }

}  // namespace

ParametersPage::ParametersPage(TForm1& form) : f_(form) {
  using P = TPocketData;
  auto store = [](vcl::Control& c, vcl::Label& l, std::string_view unit, double P::*field,
                  std::string_view name) {
    return Row{&c, Check::kStore, &l, unit, field, nullptr, name};
  };
  auto update = [](vcl::Control& c, vcl::Label& l, std::string_view unit, std::string_view name) {
    return Row{&c, Check::kUpdate, &l, unit, nullptr, nullptr, name};
  };
  auto spin = [](vcl::Control& c, std::int32_t P::*field) {
    return Row{&c, field ? Check::kSpin : Check::kNone, nullptr, {}, nullptr, field, {}};
  };
  auto combo = [](vcl::Control& c, std::int32_t P::*field) {
    return Row{&c, field ? Check::kCombo : Check::kNone, nullptr, {}, nullptr, field, {}};
  };
  rows_ = {
      store(f_.RapidEdit, f_.RapidLabel, "мм/мин", &P::Rapid, "скорости быстрого хода"),
      update(f_.MaxFeedAccelerationEdit, f_.AccelerationLabel, "м/(с кв.)",
             "максимального ускорения приводов подач"),
      update(f_.SpindelPowerEdit, f_.SpindelPowerLabel, "кВт", "мощности привода шпинделя"),
      spin(f_.SpindelEfficiencySpin, nullptr),
      store(f_.SpindelFreqEdit, f_.SpindelFreqLabel, "Гц", &P::SpindelFreq,
            "собственной частоты шпиндельного узла"),
      store(f_.SpindelFrictEdit, f_.SpindelFrictLabel, "Кгс/с", &P::SpindelFrict,
            "коэффициента трения шпиндельного узла"),
      store(f_.BlankFreqEdit, f_.BlankFreqLabel, "Гц", &P::BlankFreq,
            "собственной частоты заготовки"),
      store(f_.BlankFrictEdit, f_.BlankFrictLabel, "Кгс/с", &P::BlankFrict,
            "коэффициента трения заготовки"),
      store(f_.ToolMaterialYoungEdit, f_.ToolMaterialYoungLabel, "Кгс/(мм кв.)",
            &P::ToolMaterialYoung, "модуля упругости материала инструмента"),
      update(f_.ToolMaterialLimitStressEdit, f_.ToolMaterialLimitStressLabel, "Кгс/(мм кв.)",
             "предела хрупкой прочности материала инструмента"),
      update(f_.CutSpeedRecommendationEdit, f_.CutSpeedRecommendationLabel, "м/мин",
             "рекомендуемой скорости резания"),
      spin(f_.CutDepthRecommendationSpin, nullptr),
      spin(f_.CutStepRecommendationSpin, nullptr),
      update(f_.SafetyDistanceRecommendationEdit, f_.SafetyDistanceRecommendationLabel, kMm,
             "рекомендуемого расстояния до заготовки"),
      combo(f_.EngagesTypeRecommendationCombo, nullptr),
      spin(f_.EngagesAngleRecommendationSpin, nullptr),
      spin(f_.EngagesSpiralRecommendationSpin, nullptr),
      combo(f_.FilletsTypeRecommendationCombo, nullptr),
      Row{&f_.FilletsRadiusRecommendationEdit, Check::kNonNegative,
          &f_.FilletsRadiusRecommendationLabel, kMm, nullptr, nullptr,
          "рекомендуемого радиуса скругления изломов траектории инструмента"},
      store(f_.ToolDEdit, f_.ToolDLabel, kMm, &P::ToolD, "диаметра режущего инструмента"),
      Row{&f_.ToolR1Edit, Check::kR1, &f_.ToolR1Label, kMm, &P::ToolR1, nullptr, kR1Name},
      store(f_.ToolLEdit, f_.ToolLLabel, kMm, &P::ToolL, "длины режущего инструмента"),
      Row{&f_.ToolFLEdit, Check::kFL, &f_.ToolFlLabel, kMm, &P::ToolFL, nullptr, kFLName},
      spin(f_.ToolZSpin, &P::ToolZ),
      store(f_.CutSpeedEdit, f_.CutSpeedLabel, "м/мин", &P::CutSpeed, "скорости резания"),
      store(f_.ToothFeedEdit, f_.ToothFeedLabel, kMm, &P::ToothFeed, "подачи на зуб инструмента"),
      spin(f_.CutDepthSpin, &P::CutDepth),
      spin(f_.CutStepSpin, &P::CutStep),
      store(f_.SafetyDistanceEdit, f_.SafetyDistanceLabel, kMm, &P::SafetyDistance,
            "расстояния безопасности"),
      combo(f_.EngagesTypeCombo, &P::EngagesType),
      spin(f_.EngagesAngleSpin, &P::EngagesAngle),
      spin(f_.EngagesSpiralSpin, &P::EngagesSpiral),
      combo(f_.FilletsTypeCombo, &P::FilletsType),
      store(f_.FilletsRadiusEdit, f_.FilletsRadiusLabel, kMm, &P::FilletsRadius,
            "радиуса скруглений изломов траектории"),
  };
}

void ParametersPage::HookEvents() {
  auto bind = [this](void (ParametersPage::*handler)(vcl::Component&)) {
    return [this, handler](vcl::Component& sender) { (this->*handler)(sender); };
  };
  for (const Row& row : rows_) row.control->OnChange.Add(bind(&ParametersPage::EditParametr));
  vcl::Control* exits[] = {&f_.RapidEdit,
                           &f_.MaxFeedAccelerationEdit,
                           &f_.SpindelPowerEdit,
                           &f_.SpindelFreqEdit,
                           &f_.SpindelFrictEdit,
                           &f_.BlankFreqEdit,
                           &f_.BlankFrictEdit,
                           &f_.ToolMaterialYoungEdit,
                           &f_.ToolMaterialLimitStressEdit,
                           &f_.CutSpeedRecommendationEdit,
                           &f_.CutDepthRecommendationSpin,
                           &f_.CutStepRecommendationSpin,
                           &f_.SafetyDistanceRecommendationEdit,
                           &f_.EngagesTypeRecommendationCombo,
                           &f_.EngagesAngleRecommendationSpin,
                           &f_.EngagesSpiralRecommendationSpin,
                           &f_.FilletsTypeRecommendationCombo,
                           &f_.FilletsRadiusRecommendationEdit,
                           &f_.ToolDEdit,
                           &f_.ToolR1Edit,
                           &f_.ToolLEdit,
                           &f_.ToolFLEdit,
                           &f_.CutSpeedEdit,
                           &f_.ToothFeedEdit,
                           &f_.SafetyDistanceEdit,
                           &f_.FilletsRadiusEdit};
  for (vcl::Control* c : exits) c->OnExit.Add(bind(&ParametersPage::EndOfEditParametr));
  f_.SpindelCheck.OnClick.Add(bind(&ParametersPage::SpindelCheckClick));
  f_.BlankCheck.OnClick.Add(bind(&ParametersPage::BlankCheckClick));
  f_.MaterialCombo.OnChange.Add(bind(&ParametersPage::MaterialComboChange));
  struct Pair {
    vcl::RadioButton& a;
    vcl::RadioButton& b;
    void (ParametersPage::*handler)(vcl::Component&);
  };
  const Pair pairs[] = {
      {f_.CutSpeedRecommendationAutoRadio, f_.CutSpeedRecommendationManualRadio,
       &ParametersPage::CutSpeedRecommendationRadioClick},
      {f_.CutDepthRecommendationAutoRadio, f_.CutDepthRecommendationManualRadio,
       &ParametersPage::CutDepthRecommendationRadioClick},
      {f_.CutStepRecommendationAutoRadio, f_.CutStepRecommendationManualRadio,
       &ParametersPage::StepRecommendationRadioClick},
      {f_.SafetyDistanceRecommendationAutoRadio, f_.SafetyDistanceRecommendationManualRadio,
       &ParametersPage::SafetyDistanceRecommendationRadioClick},
      {f_.EngagesRecommendationAutoRadio, f_.EngagesRecommendationManualRadio,
       &ParametersPage::EngagesRecommendationRadioClick},
      {f_.FilletsRecommendationAutoRadio, f_.FilletsRecommendationManualRadio,
       &ParametersPage::FilletsRecommendationRadioClick},
      {f_.CutSpeedAutoRadio, f_.CutSpeedManualRadio, &ParametersPage::CutSpeedRadioClick},
      {f_.ToothFeedAutoRadio, f_.ToothFeedManualRadio, &ParametersPage::ToothFeedRadioClick},
      {f_.CutDepthAutoRadio, f_.CutDepthManualRadio, &ParametersPage::CutDepthRadioClick},
      {f_.CutStepAutoRadio, f_.CutStepManualRadio, &ParametersPage::CutStepRadioClick},
      {f_.SafetyDistanceAutoRadio, f_.SafetyDistanceManualRadio,
       &ParametersPage::SafetyDistanceRadioClick},
      {f_.EngagesTypeAutoRadio, f_.EngagesTypeManualRadio, &ParametersPage::EngagesTypeRadioClick},
      {f_.FilletsTypeAutoRadio, f_.FilletsTypeManualRadio, &ParametersPage::FilletsTypeRadioClick},
  };
  for (const Pair& p : pairs) {
    p.a.OnClick.Add(bind(p.handler));
    p.b.OnClick.Add(bind(p.handler));
  }
  f_.ParametersPage.OnExit.Add(bind(&ParametersPage::ParametersPageExit));
  f_.ApplyParametersKey.OnClick.Add(bind(&ParametersPage::ApplyParameters));
  f_.IdentToolCheck.OnClick.Add(bind(&ParametersPage::IdentToolCheckClick));
}

const ParametersPage::Row* ParametersPage::FindRow(const vcl::Component& sender) const {
  for (const Row& row : rows_) {
    if (row.control == &sender) return &row;
  }
  return nullptr;
}

void ParametersPage::ShowValidity(vcl::Edit& edit, vcl::Label* label, std::string_view unit,
                                  bool valid) {
  if (label) label->SetCaption(valid ? std::string(unit) : std::string());
  edit.SetColor(valid ? vcl::clWindow : vcl::clRed);
}

void ParametersPage::RefreshApplyKey() {
  f_.ApplyParametersKey.SetEnabled(HasParameterConflicts());
}

// ---- Filling the page ------------------------------------------------------------------------

void ParametersPage::SetRadioPair(vcl::RadioButton& automatic, vcl::RadioButton& manual, bool on) {
  automatic.SetChecked(on);
  manual.SetChecked(!on);
}

void ParametersPage::SetEngagesTypeCombo(int index) {
  f_.EngagesTypeCombo.SetItemIndex(index);
  f_.ShownPocketCopy.EngagesType = f_.EngagesTypeCombo.ItemIndex();
}

void ParametersPage::SetFilletsTypeCombo(int index) {
  f_.FilletsTypeCombo.SetItemIndex(index);
  f_.ShownPocketCopy.FilletsType = f_.FilletsTypeCombo.ItemIndex();
}

void ParametersPage::ShowPocketParameters(TPocketData* pocket) {
  f_.FillingParameters = true;
  f_.ShownPocket = pocket;
  if (!pocket) {
    f_.ParametersPanel2.SetVisible(false);
    f_.FillingParameters = false;
    return;
  }
  TPocketData& b = f_.ShownPocketCopy;
  const TPocketData& p = *pocket;
  b.Flags = 16;
  b.ToolD = p.ToolD;
  b.ToolL = p.ToolL;
  b.ToolFL = p.ToolFL;
  b.ToolR1 = p.ToolR1;
  b.ToolZ = p.ToolZ;
  b.CutSpeedAuto = p.CutSpeedAuto;
  b.CutSpeed = p.CutSpeed;
  b.ToothFeedAuto = p.ToothFeedAuto;
  b.ToothFeed = p.ToothFeed;
  b.CutDepthAuto = p.CutDepthAuto;
  b.CutDepth = p.CutDepth;
  b.CutStepAuto = p.CutStepAuto;
  b.CutStep = p.CutStep;
  b.SafetyDistanceAuto = p.SafetyDistanceAuto;
  b.SafetyDistance = p.SafetyDistance;
  b.EngagesTypeAuto = p.EngagesTypeAuto;
  b.EngagesType = p.EngagesType;
  b.EngagesAngle = p.EngagesAngle;
  b.EngagesSpiral = p.EngagesSpiral;
  b.FilletsTypeAuto = p.FilletsTypeAuto;
  b.FilletsType = p.FilletsType;
  b.FilletsRadius = p.FilletsRadius;
  b.MaterialIndex = p.MaterialIndex;
  b.Rapid = p.Rapid;
  b.SpindelResonance = p.SpindelResonance;
  b.SpindelFreq = p.SpindelFreq;
  b.SpindelFrict = p.SpindelFrict;
  b.BlankResonance = p.BlankResonance;
  b.BlankFreq = p.BlankFreq;
  b.BlankFrict = p.BlankFrict;
  b.ToolMaterialYoung = p.ToolMaterialYoung;

  const double s = p.Area * 0.01;
  const double v = p.Area * p.Depth * 0.001;
  f_.PocketSEdit.SetText(Shown(s));
  f_.PocketHEdit.SetText(Shown(p.Depth));
  f_.PocketVEdit.SetText(Shown(v));
  f_.PocketRcEdit.SetText(Shown(p.CornerRadius));
  f_.PocketRfEdit.SetText(Shown(p.FloorRadius));
  f_.GeometryChart.Title().lines = {
      text::Format("Площадь кармана: %.1f см кв., объем: %.1f см куб.", s, v)};

  // Every edit written here starts valid: its own colour and its unit back.
  auto write = [this](vcl::Edit& edit, std::string text, const vcl::RadioButton* automatic) {
    edit.SetText(std::move(text));
    if (const Row* row = FindRow(edit); row && row->unitLabel) {
      row->unitLabel->SetCaption(std::string(row->unit));
    }
    edit.SetColor(automatic && automatic->Checked() ? vcl::clBtnFace : vcl::clWindow);
  };
  write(f_.ToolDEdit, Shown(p.ToolD), nullptr);
  write(f_.ToolR1Edit, Shown(p.ToolR1), nullptr);
  write(f_.ToolLEdit, Shown(p.ToolL), nullptr);
  write(f_.ToolFLEdit, Shown(p.ToolFL), nullptr);
  f_.ToolZSpin.SetValue(p.ToolZ);

  SetRadioPair(f_.CutSpeedAutoRadio, f_.CutSpeedManualRadio, p.CutSpeedAuto != 0);
  write(f_.CutSpeedEdit, Shown(p.CutSpeed), &f_.CutSpeedAutoRadio);
  SetRadioPair(f_.ToothFeedAutoRadio, f_.ToothFeedManualRadio, p.ToothFeedAuto != 0);
  write(f_.ToothFeedEdit, Shown(p.ToothFeed), &f_.ToothFeedAutoRadio);
  SetRadioPair(f_.CutDepthAutoRadio, f_.CutDepthManualRadio, p.CutDepthAuto != 0);
  f_.CutDepthSpin.SetValue(p.CutDepth);
  SetRadioPair(f_.CutStepAutoRadio, f_.CutStepManualRadio, p.CutStepAuto != 0);
  f_.CutStepSpin.SetValue(p.CutStep);
  SetRadioPair(f_.SafetyDistanceAutoRadio, f_.SafetyDistanceManualRadio, p.SafetyDistanceAuto != 0);
  write(f_.SafetyDistanceEdit, Shown(p.SafetyDistance), &f_.SafetyDistanceAutoRadio);
  SetRadioPair(f_.EngagesTypeAutoRadio, f_.EngagesTypeManualRadio, p.EngagesTypeAuto != 0);
  SetEngagesTypeCombo(p.EngagesType);
  f_.EngagesAngleSpin.SetValue(p.EngagesAngle);
  f_.EngagesSpiralSpin.SetValue(p.EngagesSpiral);
  SetRadioPair(f_.FilletsTypeAutoRadio, f_.FilletsTypeManualRadio, p.FilletsTypeAuto != 0);
  SetFilletsTypeCombo(p.FilletsType);
  write(f_.FilletsRadiusEdit, text::FormatFloat("0.###", p.FilletsRadius),
        &f_.FilletsTypeAutoRadio);
  // The radio handlers above may have written the buffer from the recommendation.
  b.EngagesType = p.EngagesType;
  b.FilletsType = p.FilletsType;

  f_.MaterialCombo.SetItemIndex(p.MaterialIndex);
  ShowMaterialConstants();
  write(f_.RapidEdit, Shown(p.Rapid), nullptr);
  f_.SpindelCheck.SetChecked(p.SpindelResonance != 0);
  write(f_.SpindelFreqEdit, Shown(p.SpindelFreq), nullptr);
  write(f_.SpindelFrictEdit, Shown(p.SpindelFrict), nullptr);
  f_.BlankCheck.SetChecked(p.BlankResonance != 0);
  write(f_.BlankFreqEdit, Shown(p.BlankFreq), nullptr);
  write(f_.BlankFrictEdit, Shown(p.BlankFrict), nullptr);
  write(f_.ToolMaterialYoungEdit, Shown(p.ToolMaterialYoung), nullptr);
  // A switched-off resonance keeps its edits greyed.
  SpindelCheckClick(f_.SpindelCheck);
  BlankCheckClick(f_.BlankCheck);
  b.SpindelResonance = p.SpindelResonance;
  b.BlankResonance = p.BlankResonance;

  f_.ParametersPanel2.SetVisible(true);
  ShowToolCompliance();
  ShowSpindleSpeed();
  ShowTableFeed();
  ShowAxialDepth();
  ShowRadialStep();
  UpdateForecast();
  RefreshApplyKey();
  f_.FillingParameters = false;
}

// ---- Checking while typing -----------------------------------------------------------------

bool ParametersPage::CheckR1() {
  const double r1 = text::StrToFloatLoose(f_.ToolR1Edit.Text());
  const double d = text::StrToFloatLoose(f_.ToolDEdit.Text());
  const bool valid =
      r1 == 0 || (text::IsPositiveValue(r1) && text::IsPositiveValue(d) && r1 <= d / 2);
  ShowValidity(f_.ToolR1Edit, &f_.ToolR1Label, kMm, valid);
  return valid;
}

bool ParametersPage::CheckFL() {
  const double fl = text::StrToFloatLoose(f_.ToolFLEdit.Text());
  const double l = text::StrToFloatLoose(f_.ToolLEdit.Text());
  const bool valid = text::IsPositiveValue(fl) && text::IsPositiveValue(l) && fl <= l;
  ShowValidity(f_.ToolFLEdit, &f_.ToolFlLabel, kMm, valid);
  return valid;
}

void ParametersPage::SelectManualWhenTyped(vcl::Control& control) {
  const std::pair<vcl::Control*, vcl::RadioButton*> groups[] = {
      {&f_.CutSpeedEdit, &f_.CutSpeedManualRadio},
      {&f_.ToothFeedEdit, &f_.ToothFeedManualRadio},
      {&f_.CutDepthSpin, &f_.CutDepthManualRadio},
      {&f_.CutStepSpin, &f_.CutStepManualRadio},
      {&f_.SafetyDistanceEdit, &f_.SafetyDistanceManualRadio},
      {&f_.FilletsRadiusEdit, &f_.FilletsTypeManualRadio},
      {&f_.EngagesAngleSpin, &f_.EngagesTypeManualRadio},
      {&f_.EngagesSpiralSpin, &f_.EngagesTypeManualRadio},
  };
  if (!control.Focused()) return;  // a value set by program leaves the radios alone
  for (const auto& [typed, manual] : groups) {
    if (typed == &control) manual->SetChecked(true);
  }
}

void ParametersPage::EditParametr(vcl::Component& sender) {
  if (f_.FillingParameters) return;
  const Row* row = FindRow(sender);
  if (!row) return;
  TPocketData& b = f_.ShownPocketCopy;
  auto* edit = dynamic_cast<vcl::Edit*>(row->control);
  const auto value = [&] { return text::StrToFloatLoose(edit->Text()); };
  // A value typed into a pocket's control switches its group to manual before the value is
  // stored, so the pocket takes the manual flag with it and a later recommendation leaves it.
  SelectManualWhenTyped(*row->control);

  switch (row->check) {
    case Check::kStore:
    case Check::kUpdate: {
      const bool valid = text::IsPositiveValue(value());
      ShowValidity(*edit, row->unitLabel, row->unit, valid);
      if (!valid || row->check == Check::kUpdate) break;
      // The diameter with its corner radius, the length with its flutes: a pair is stored
      // only when it fits together.
      if (row->control == &f_.ToolDEdit) {
        if (CheckR1()) {
          b.ToolD = value();
          b.ToolR1 = text::StrToFloatLoose(f_.ToolR1Edit.Text());
        }
      } else if (row->control == &f_.ToolLEdit) {
        if (CheckFL()) {
          b.ToolL = value();
          b.ToolFL = text::StrToFloatLoose(f_.ToolFLEdit.Text());
        }
      } else {
        b.*(row->doubleField) = value();
      }
      RefreshApplyKey();
      break;
    }
    case Check::kR1:
      if (CheckR1()) {
        b.ToolR1 = value();
        const double d = text::StrToFloatLoose(f_.ToolDEdit.Text());
        if (text::IsPositiveValue(d)) b.ToolD = d;
        RefreshApplyKey();
      }
      break;
    case Check::kFL:
      if (CheckFL()) {
        b.ToolFL = value();
        b.ToolL = text::StrToFloatLoose(f_.ToolLEdit.Text());
        RefreshApplyKey();
      }
      ShowToolCompliance();
      UpdateForecast();
      break;
    case Check::kNonNegative:
      ShowValidity(*edit, row->unitLabel, row->unit, text::IsNonNegativeValue(value()));
      break;
    case Check::kSpin:
      b.*(row->intField) = static_cast<vcl::SpinEdit*>(row->control)->Value();
      break;
    case Check::kCombo:
      b.*(row->intField) = static_cast<vcl::ComboBox*>(row->control)->ItemIndex();
      break;
    case Check::kNone:
      break;
  }
  if (row->check == Check::kStore &&
      (row->control == &f_.ToolDEdit || row->control == &f_.ToolLEdit)) {
    // A changed partner decides its pair's validity again.
    if (row->control == &f_.ToolDEdit && !text::IsPositiveValue(value())) CheckR1();
    if (row->control == &f_.ToolLEdit && !text::IsPositiveValue(value())) CheckFL();
  }

  vcl::Component* s = &sender;
  auto focused = [](vcl::Control& c) { return c.Focused(); };
  if (s == &f_.SpindelPowerEdit || s == &f_.SpindelEfficiencySpin ||
      s == &f_.ToolMaterialLimitStressEdit) {
    UpdateForecast();
  } else if (s == &f_.ToolMaterialYoungEdit || s == &f_.ToolLEdit) {
    ShowToolCompliance();
    UpdateForecast();
  } else if (s == &f_.ToolDEdit) {
    ShowToolCompliance();
    ShowSpindleSpeed();
    ShowTableFeed();
    ShowAxialDepth();
    ShowRadialStep();
    UpdateForecast();
  } else if (s == &f_.ToolR1Edit) {
    ShowToolCompliance();
    UpdateForecast();
  } else if (s == &f_.ToolZSpin) {
    RefreshApplyKey();
    ShowTableFeed();
  } else if (s == &f_.CutSpeedEdit) {
    ShowSpindleSpeed();
    ShowTableFeed();
    UpdateForecast();
  } else if (s == &f_.ToothFeedEdit) {
    ShowTableFeed();
    UpdateForecast();
  } else if (s == &f_.CutDepthSpin) {
    ShowAxialDepth();
    UpdateForecast();
    RefreshApplyKey();
  } else if (s == &f_.CutStepSpin) {
    ShowRadialStep();
    UpdateForecast();
    RefreshApplyKey();
  } else if (s == &f_.EngagesTypeCombo) {
    f_.EngagesTypeManualRadio.SetChecked(true);
    RefreshApplyKey();
  } else if (s == &f_.FilletsTypeCombo) {
    f_.FilletsTypeManualRadio.SetChecked(true);
    RefreshApplyKey();
  } else if (s == &f_.EngagesAngleSpin || s == &f_.EngagesSpiralSpin) {
    RefreshApplyKey();
  } else if (s == &f_.CutSpeedRecommendationEdit) {
    if (focused(f_.CutSpeedRecommendationEdit)) {
      f_.CutSpeedRecommendationManualRadio.SetChecked(true);
    }
    if (f_.CutSpeedAutoRadio.Checked())
      f_.CutSpeedEdit.SetText(f_.CutSpeedRecommendationEdit.Text());
  } else if (s == &f_.CutDepthRecommendationSpin) {
    if (focused(f_.CutDepthRecommendationSpin))
      f_.CutDepthRecommendationManualRadio.SetChecked(true);
    if (f_.CutDepthAutoRadio.Checked())
      f_.CutDepthSpin.SetValue(f_.CutDepthRecommendationSpin.Value());
  } else if (s == &f_.CutStepRecommendationSpin) {
    if (focused(f_.CutStepRecommendationSpin)) f_.CutStepRecommendationManualRadio.SetChecked(true);
    if (f_.CutStepAutoRadio.Checked())
      f_.CutStepSpin.SetValue(f_.CutStepRecommendationSpin.Value());
  } else if (s == &f_.SafetyDistanceRecommendationEdit) {
    if (focused(f_.SafetyDistanceRecommendationEdit)) {
      f_.SafetyDistanceRecommendationManualRadio.SetChecked(true);
    }
    if (f_.SafetyDistanceAutoRadio.Checked()) {
      f_.SafetyDistanceEdit.SetText(f_.SafetyDistanceRecommendationEdit.Text());
    }
  } else if (s == &f_.EngagesTypeRecommendationCombo || s == &f_.EngagesAngleRecommendationSpin ||
             s == &f_.EngagesSpiralRecommendationSpin) {
    if (s == &f_.EngagesTypeRecommendationCombo || focused(*static_cast<vcl::Control*>(s))) {
      f_.EngagesRecommendationManualRadio.SetChecked(true);
    }
    if (f_.EngagesTypeAutoRadio.Checked()) {
      if (s == &f_.EngagesTypeRecommendationCombo) {
        SetEngagesTypeCombo(f_.EngagesTypeRecommendationCombo.ItemIndex());
      } else if (s == &f_.EngagesAngleRecommendationSpin) {
        f_.EngagesAngleSpin.SetValue(f_.EngagesAngleRecommendationSpin.Value());
      } else {
        f_.EngagesSpiralSpin.SetValue(f_.EngagesSpiralRecommendationSpin.Value());
      }
    }
  } else if (s == &f_.FilletsTypeRecommendationCombo || s == &f_.FilletsRadiusRecommendationEdit) {
    if (s == &f_.FilletsTypeRecommendationCombo || focused(f_.FilletsRadiusRecommendationEdit)) {
      f_.FilletsRecommendationManualRadio.SetChecked(true);
    }
    if (f_.FilletsTypeAutoRadio.Checked()) {
      if (s == &f_.FilletsTypeRecommendationCombo) {
        SetFilletsTypeCombo(f_.FilletsTypeRecommendationCombo.ItemIndex());
      } else {
        f_.FilletsRadiusEdit.SetText(f_.FilletsRadiusRecommendationEdit.Text());
      }
    }
  }
}

// ---- Checking on exit ------------------------------------------------------------------------

void ParametersPage::ReportInvalidEdit(vcl::Edit& edit, std::string_view name) {
  f_.Ports().boxes.ShowMessage({std::string(kInvalidValue) + std::string(name) + ".",
                                {},
                                vcl::MsgIcon::kNone,
                                vcl::MsgButtons::kOk});
  f_.PageControl1.SetActivePage(&f_.AnalysisPage);
  f_.PageControl2.SetActivePage(&f_.ParametersPage);
  f_.PageControl2Change(&edit);
  edit.SetFocus();
  edit.SelectAll();
}

bool ParametersPage::CheckPositiveEdit(vcl::Edit& edit, std::string_view name) {
  if (text::IsPositiveValue(text::StrToFloatLoose(edit.Text()))) return true;
  ReportInvalidEdit(edit, name);
  return false;
}

void ParametersPage::EndOfEditParametr(vcl::Component& sender) {
  const Row* row = FindRow(sender);
  if (!row) return;
  vcl::Component* s = &sender;
  if (s == &f_.ToolR1Edit) {
    const double r1 = text::StrToFloatLoose(f_.ToolR1Edit.Text());
    const double d = text::StrToFloatLoose(f_.ToolDEdit.Text());
    if (!text::IsNonNegativeValue(r1)) {
      ReportInvalidEdit(f_.ToolR1Edit, kR1Name);
    } else if (!std::isnan(d) && r1 > d / 2) {
      ReportInvalidEdit(f_.ToolR1Edit,
                        std::string(kR1TooLarge) + text::FormatFloat("0.###", d / 2) + " мм)");
    }
    return;
  }
  if (s == &f_.ToolFLEdit) {
    const double fl = text::StrToFloatLoose(f_.ToolFLEdit.Text());
    const double l = text::StrToFloatLoose(f_.ToolLEdit.Text());
    if (!text::IsPositiveValue(fl)) {
      ReportInvalidEdit(f_.ToolFLEdit, kFLName);
    } else if (fl > l) {
      ReportInvalidEdit(f_.ToolFLEdit,
                        std::string(kFLTooLong) + text::FormatFloat("0.###", l) + " мм)");
    }
    return;
  }
  struct Group {
    std::vector<vcl::Component*> controls;
    vcl::RadioButton& automatic;
  };
  const Group groups[] = {
      {{&f_.CutSpeedRecommendationEdit}, f_.CutSpeedRecommendationAutoRadio},
      {{&f_.CutDepthRecommendationSpin}, f_.CutDepthRecommendationAutoRadio},
      {{&f_.CutStepRecommendationSpin}, f_.CutStepRecommendationAutoRadio},
      {{&f_.SafetyDistanceRecommendationEdit}, f_.SafetyDistanceRecommendationAutoRadio},
      {{&f_.EngagesTypeRecommendationCombo, &f_.EngagesAngleRecommendationSpin,
        &f_.EngagesSpiralRecommendationSpin},
       f_.EngagesRecommendationAutoRadio},
      {{&f_.FilletsTypeRecommendationCombo, &f_.FilletsRadiusRecommendationEdit},
       f_.FilletsRecommendationAutoRadio},
  };
  for (const Group& g : groups) {
    if (std::find(g.controls.begin(), g.controls.end(), s) == g.controls.end()) continue;
    if (row->unitLabel &&
        !CheckPositiveEdit(*static_cast<vcl::Edit*>(row->control), row->exitName)) {
      return;  // only a value that passes is carried into the pockets
    }
    // The user clicked the automatic radio while leaving: it comes first.
    if (g.automatic.Focused() && !g.automatic.Checked()) g.automatic.SetChecked(true);
    PropagateRecommendation(sender);
    return;
  }
  if (row->exitName.empty()) return;
  CheckPositiveEdit(*static_cast<vcl::Edit*>(row->control), row->exitName);
}

// ---- Resonance and material ------------------------------------------------------------------

void ParametersPage::ResonanceClick(vcl::CheckBox& check, vcl::Control& caption1,
                                    vcl::Control& label1, vcl::Control& caption2,
                                    vcl::Control& label2, vcl::Edit& freq, vcl::Edit& frict,
                                    std::int32_t TPocketData::*flag) {
  const bool on = check.Checked() && check.Enabled();
  for (vcl::Control* c : {&caption1, &label1, &caption2, &label2}) c->SetEnabled(on);
  for (vcl::Edit* e : {&freq, &frict}) {
    e->SetEnabled(on);
    e->SetColor(on ? vcl::clWindow : vcl::clBtnFace);
  }
  f_.ShownPocketCopy.*flag = on ? 1 : 0;
  RefreshApplyKey();
}

void ParametersPage::SpindelCheckClick(vcl::Component& /*sender*/) {
  ResonanceClick(f_.SpindelCheck, f_.Label46, f_.SpindelFreqLabel, f_.Label48, f_.SpindelFrictLabel,
                 f_.SpindelFreqEdit, f_.SpindelFrictEdit, &TPocketData::SpindelResonance);
}

void ParametersPage::BlankCheckClick(vcl::Component& /*sender*/) {
  ResonanceClick(f_.BlankCheck, f_.Label49, f_.BlankFreqLabel, f_.Label53, f_.BlankFrictLabel,
                 f_.BlankFreqEdit, f_.BlankFrictEdit, &TPocketData::BlankResonance);
}

void ParametersPage::ShowMaterialConstants() {
  const TMaterialConst* m = FindMaterial(f_.MaterialCombo.ItemIndex());
  f_.MaterialHBEdit.SetText(m ? text::FormatFloat("0.##", m->HB) : std::string());
  f_.MaterialKc1Edit.SetText(m ? text::FormatFloat("0.##", m->Kc1) : std::string());
  f_.MaterialMcEdit.SetText(m ? text::FormatFloat("0.##", m->Mc) : std::string());
}

void ParametersPage::MaterialComboChange(vcl::Component& sender) {
  const int index = f_.MaterialCombo.ItemIndex();
  f_.ShownPocketCopy.MaterialIndex = FindMaterial(index) ? index : 0;
  ShowMaterialConstants();
  CutSpeedRecommendationRadioClick(sender);
  CutDepthRecommendationRadioClick(sender);
  StepRecommendationRadioClick(sender);
  UpdateForecast();
  RefreshApplyKey();
}

// ---- Forecast ----------------------------------------------------------------------------------

MachineLimits ParametersPage::ReadMachineLimits() const {
  return {text::StrToFloatLoose(f_.ToolMaterialLimitStressEdit.Text()),
          text::StrToFloatLoose(f_.SpindelPowerEdit.Text()),
          static_cast<double>(f_.SpindelEfficiencySpin.Value())};
}

ForecastInput ParametersPage::ReadForecastInput() const {
  ForecastInput in;
  in.D = text::StrToFloatLoose(f_.ToolDEdit.Text());
  in.L = text::StrToFloatLoose(f_.ToolLEdit.Text());
  in.FL = text::StrToFloatLoose(f_.ToolFLEdit.Text());
  in.E = text::StrToFloatLoose(f_.ToolMaterialYoungEdit.Text());
  in.Z = f_.ToolZSpin.Value();
  in.V = text::StrToFloatLoose(f_.CutSpeedEdit.Text());
  in.Fz = text::StrToFloatLoose(f_.ToothFeedEdit.Text());
  in.DepthPercent = f_.CutDepthSpin.Value();
  in.StepPercent = f_.CutStepSpin.Value();
  in.MaterialIndex = f_.MaterialCombo.ItemIndex();
  const MachineLimits limits = ReadMachineLimits();
  in.P = limits.SpindlePower;
  in.Efficiency = f_.SpindelEfficiencySpin.Value();
  in.LimitStress = limits.LimitStress;
  in.PocketShown = f_.ShownPocket != nullptr;
  in.PocketDepth = f_.ShownPocket ? f_.ShownPocket->Depth : 0;
  return in;
}

namespace {
void Put(vcl::Edit& edit, vcl::Label& label, const ForecastField& field) {
  edit.SetText(field.Text);
  label.SetCaption(field.Unit);
}
}  // namespace

void ParametersPage::ShowToolCompliance() {
  Put(f_.ToolRgEdit, f_.ToolRgLabel, ForecastToolCompliance(ReadForecastInput()));
}
void ParametersPage::ShowSpindleSpeed() {
  Put(f_.SpindelSpeedEdit, f_.SpindelSpeedLabel, ForecastSpindleSpeed(ReadForecastInput()));
}
void ParametersPage::ShowTableFeed() {
  Put(f_.TableFeedEdit, f_.TableFeedLabel, ForecastTableFeed(ReadForecastInput()));
}
void ParametersPage::ShowAxialDepth() {
  f_.ApLabel.SetCaption(ForecastAxialDepth(ReadForecastInput()));
}
void ParametersPage::ShowRadialStep() {
  f_.AeLabel.SetCaption(ForecastRadialStep(ReadForecastInput()));
}

void ParametersPage::UpdateForecast() {
  const CuttingForecast fc = ForecastCutting(ReadForecastInput());
  Put(f_.CutForceForecastEdit, f_.CutForceForecastLabel, fc.Force);
  Put(f_.CutPowerForecastEdit, f_.CutPowerForecastLabel, fc.Power);
  Put(f_.ToolDeformationForecastEdit, f_.ToolDeformationForecastLabel, fc.Deflection);
  Put(f_.ToolSigmaForecastEdit, f_.ToolSigmaForecastLabel, fc.Sigma);
  Put(f_.ToolTauForecastEdit, f_.ToolTauForecastLabel, fc.Tau);
  Put(f_.ToolMaxSigmaForecastEdit, f_.ToolMaxSigmaForecastLabel, fc.MaxSigma);
  Put(f_.CutForcePersentForecastEdit, f_.CutForcePersentForecastLabel, fc.OptimumShare);
}

void ParametersPage::UpdatePocketTreeIcons() {
  if (const auto& icons = f_.Pockets.Binding().UpdatePocketTreeIcons) icons();
}

void ParametersPage::ProcessMessages() { f_.Ports().pump.ProcessEvents(); }

vcl::TreeNode* ParametersPage::FindPocketNode(const TPocketData* pocket) const {
  return f_.Pockets.FindPocketNode(pocket);
}

}  // namespace wb
