// The recommendation radios, the pocket radios and the propagation of a changed
// recommendation into the pockets that follow it.

#include <cmath>

#include "app/pages/parameters_page.h"
#include "app/pages/parameters_texts.h"
#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/shared_services.h"
#include "app/window/form1.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

// ---- Recommendation radios ---------------------------------------------------------------------

void ParametersPage::CutSpeedRecommendationRadioClick(vcl::Component& /*sender*/) {
  const TMaterialConst* m = FindMaterial(f_.MaterialCombo.ItemIndex());
  if (!m) {
    f_.CutSpeedRecommendationManualRadio.SetChecked(true);
    return;
  }
  if (f_.CutSpeedRecommendationAutoRadio.Checked()) {
    f_.CutSpeedRecommendationEdit.SetColor(vcl::clBtnFace);
    f_.CutSpeedRecommendationEdit.SetText(text::Format("%g", m->CutSpeed));
    PropagateRecommendation(f_.CutSpeedRecommendationEdit);
  } else {
    f_.CutSpeedRecommendationEdit.SetColor(vcl::clWindow);
  }
}

void ParametersPage::CutDepthRecommendationRadioClick(vcl::Component& /*sender*/) {
  const TMaterialConst* m = FindMaterial(f_.MaterialCombo.ItemIndex());
  if (!m) {
    f_.CutDepthRecommendationManualRadio.SetChecked(true);
    return;
  }
  if (f_.CutDepthRecommendationAutoRadio.Checked()) {
    f_.CutDepthRecommendationSpin.SetColor(vcl::clBtnFace);
    f_.CutDepthRecommendationSpin.SetValue(m->CutDepth);
    PropagateRecommendation(f_.CutDepthRecommendationSpin);
  } else {
    f_.CutDepthRecommendationSpin.SetColor(vcl::clWindow);
  }
}

void ParametersPage::StepRecommendationRadioClick(vcl::Component& /*sender*/) {
  const TMaterialConst* m = FindMaterial(f_.MaterialCombo.ItemIndex());
  if (!m) {
    f_.CutStepRecommendationManualRadio.SetChecked(true);
    return;
  }
  vcl::SpinEdit& spin = f_.CutStepRecommendationSpin;
  if (f_.CutStepRecommendationAutoRadio.Checked()) {
    // Each pocket takes its own automatic step: the number here means nothing.
    spin.SetColor(vcl::clBtnFace);
    spin.SetFontColor(vcl::clBtnFace);
    spin.SetValue(m->CutStep);
  } else {
    spin.SetColor(vcl::clWindow);
    spin.SetFontColor(vcl::clWindowText);
  }
  PropagateRecommendation(spin);
}

void ParametersPage::SafetyDistanceRecommendationRadioClick(vcl::Component& /*sender*/) {
  if (f_.SafetyDistanceRecommendationAutoRadio.Checked()) {
    f_.SafetyDistanceRecommendationEdit.SetColor(vcl::clBtnFace);
    f_.SafetyDistanceRecommendationEdit.SetText(text::Format("%g", 3.0));
    PropagateRecommendation(f_.SafetyDistanceRecommendationEdit);
  } else {
    f_.SafetyDistanceRecommendationEdit.SetColor(vcl::clWindow);
  }
}

void ParametersPage::EngagesRecommendationRadioClick(vcl::Component& /*sender*/) {
  if (f_.EngagesRecommendationAutoRadio.Checked()) {
    f_.EngagesTypeRecommendationCombo.SetColor(vcl::clBtnFace);
    f_.EngagesTypeRecommendationCombo.SetItemIndex(2);
    PropagateRecommendation(f_.EngagesTypeRecommendationCombo);
    f_.EngagesAngleRecommendationSpin.SetColor(vcl::clBtnFace);
    f_.EngagesAngleRecommendationSpin.SetValue(5);
    PropagateRecommendation(f_.EngagesAngleRecommendationSpin);
    f_.EngagesSpiralRecommendationSpin.SetColor(vcl::clBtnFace);
    f_.EngagesSpiralRecommendationSpin.SetValue(90);
    PropagateRecommendation(f_.EngagesSpiralRecommendationSpin);
  } else {
    for (vcl::Control* c : {static_cast<vcl::Control*>(&f_.EngagesTypeRecommendationCombo),
                            static_cast<vcl::Control*>(&f_.EngagesAngleRecommendationSpin),
                            static_cast<vcl::Control*>(&f_.EngagesSpiralRecommendationSpin)}) {
      c->SetColor(vcl::clWindow);
    }
  }
}

void ParametersPage::FilletsRecommendationRadioClick(vcl::Component& /*sender*/) {
  if (f_.FilletsRecommendationAutoRadio.Checked()) {
    f_.FilletsTypeRecommendationCombo.SetColor(vcl::clBtnFace);
    f_.FilletsTypeRecommendationCombo.SetItemIndex(0);
    PropagateRecommendation(f_.FilletsTypeRecommendationCombo);
    f_.FilletsRadiusRecommendationEdit.SetColor(vcl::clBtnFace);
    f_.FilletsRadiusRecommendationEdit.SetText(text::Format("%g", 8.0));
    PropagateRecommendation(f_.FilletsRadiusRecommendationEdit);
  } else {
    f_.FilletsTypeRecommendationCombo.SetColor(vcl::clWindow);
    f_.FilletsRadiusRecommendationEdit.SetColor(vcl::clWindow);
  }
}

// ---- Pocket radios ----------------------------------------------------------------------------

void ParametersPage::CutSpeedRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.CutSpeedAutoRadio.Checked();
  f_.CutSpeedEdit.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on) f_.CutSpeedEdit.SetText(f_.CutSpeedRecommendationEdit.Text());
  f_.ShownPocketCopy.CutSpeedAuto = on ? 1 : 0;
}

void ParametersPage::ToothFeedRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.ToothFeedAutoRadio.Checked();
  f_.ToothFeedEdit.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on) {
    f_.ToothFeedEdit.SetText(
        text::FormatFloat("0.####", ToothFeedByDiameter(f_.ShownPocketCopy.ToolD)));
  }
  f_.ShownPocketCopy.ToothFeedAuto = on ? 1 : 0;
}

void ParametersPage::CutDepthRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.CutDepthAutoRadio.Checked();
  f_.CutDepthSpin.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on) f_.CutDepthSpin.SetValue(f_.CutDepthRecommendationSpin.Value());
  f_.ShownPocketCopy.CutDepthAuto = on ? 1 : 0;
}

void ParametersPage::CutStepRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.CutStepAutoRadio.Checked();
  f_.CutStepSpin.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on && f_.ShownPocket) {
    f_.CutStepSpin.SetValue(AutoRadialStep(f_.ShownPocket, ReadMachineLimits()));
  }
  f_.ShownPocketCopy.CutStepAuto = on ? 1 : 0;
}

void ParametersPage::SafetyDistanceRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.SafetyDistanceAutoRadio.Checked();
  f_.SafetyDistanceEdit.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on) f_.SafetyDistanceEdit.SetText(f_.SafetyDistanceRecommendationEdit.Text());
  f_.ShownPocketCopy.SafetyDistanceAuto = on ? 1 : 0;
}

void ParametersPage::EngagesTypeRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.EngagesTypeAutoRadio.Checked();
  for (vcl::Control* c : {static_cast<vcl::Control*>(&f_.EngagesTypeCombo),
                          static_cast<vcl::Control*>(&f_.EngagesAngleSpin),
                          static_cast<vcl::Control*>(&f_.EngagesSpiralSpin)}) {
    c->SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  }
  if (on) {
    SetEngagesTypeCombo(f_.EngagesTypeRecommendationCombo.ItemIndex());
    f_.EngagesAngleSpin.SetValue(f_.EngagesAngleRecommendationSpin.Value());
    f_.EngagesSpiralSpin.SetValue(f_.EngagesSpiralRecommendationSpin.Value());
  }
  f_.ShownPocketCopy.EngagesTypeAuto = on ? 1 : 0;
}

void ParametersPage::FilletsTypeRadioClick(vcl::Component& /*sender*/) {
  const bool on = f_.FilletsTypeAutoRadio.Checked();
  f_.FilletsTypeCombo.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  f_.FilletsRadiusEdit.SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  if (on) {
    SetFilletsTypeCombo(f_.FilletsTypeRecommendationCombo.ItemIndex());
    f_.FilletsRadiusEdit.SetText(f_.FilletsRadiusRecommendationEdit.Text());
  }
  f_.ShownPocketCopy.FilletsTypeAuto = on ? 1 : 0;
}

// ---- Propagation
// ---------------------------------------------------------------------------------

std::string PocketCountPhrase(int n) {
  const bool one = n % 10 == 1 && n % 100 != 11;
  return std::to_string(n) + (one ? " кармана" : " карманов");
}

std::string PropagationQuestion(std::string_view name, int n) {
  const std::string count = PocketCountPhrase(n);
  return std::string(parameters_texts::kQuestion1) + std::string(name) +
         std::string(parameters_texts::kQuestion3) + count +
         std::string(parameters_texts::kQuestion5) + std::string(parameters_texts::kQuestion6) +
         count + std::string(parameters_texts::kQuestion8) +
         std::string(parameters_texts::kQuestion9) + count +
         std::string(parameters_texts::kQuestion11) + std::string(parameters_texts::kQuestion12);
}

void ParametersPage::PropagateRecommendation(vcl::Component& sender) {
  using P = TPocketData;
  struct Rule {
    vcl::Control* control;
    std::int32_t P::*follows;
    double P::*doubleField;
    std::int32_t P::*intField;
    std::string_view name;
    std::int32_t mask;
    vcl::Control* shown;
    std::string_view pattern;  // for edits
    vcl::RadioButton* manual;
    void (ParametersPage::*radioHandler)(vcl::Component&);
  };
  const Rule rules[] = {
      {&f_.CutSpeedRecommendationEdit, &P::CutSpeedAuto, &P::CutSpeed, nullptr, "Скорость резания",
       4, &f_.CutSpeedEdit, "0.######", &f_.CutSpeedManualRadio,
       &ParametersPage::CutSpeedRecommendationRadioClick},
      {&f_.CutDepthRecommendationSpin,
       &P::CutDepthAuto,
       nullptr,
       &P::CutDepth,
       "Осевая глубина резания",
       3,
       &f_.CutDepthSpin,
       {},
       &f_.CutDepthManualRadio,
       &ParametersPage::CutDepthRecommendationRadioClick},
      {&f_.CutStepRecommendationSpin,
       &P::CutStepAuto,
       nullptr,
       &P::CutStep,
       "Перемещение по шагу",
       3,
       &f_.CutStepSpin,
       {},
       &f_.CutStepManualRadio,
       &ParametersPage::StepRecommendationRadioClick},
      {&f_.SafetyDistanceRecommendationEdit, &P::SafetyDistanceAuto, &P::SafetyDistance, nullptr,
       "Расстояние до заготовки", 3, &f_.SafetyDistanceEdit, "0.######",
       &f_.SafetyDistanceManualRadio, &ParametersPage::SafetyDistanceRecommendationRadioClick},
      {&f_.EngagesTypeRecommendationCombo,
       &P::EngagesTypeAuto,
       nullptr,
       &P::EngagesType,
       "Способ врезания",
       1,
       &f_.EngagesTypeCombo,
       {},
       &f_.EngagesTypeManualRadio,
       &ParametersPage::EngagesRecommendationRadioClick},
      {&f_.EngagesAngleRecommendationSpin,
       &P::EngagesTypeAuto,
       nullptr,
       &P::EngagesAngle,
       "Угол погружения при врезании",
       3,
       &f_.EngagesAngleSpin,
       {},
       &f_.EngagesTypeManualRadio,
       &ParametersPage::EngagesRecommendationRadioClick},
      {&f_.EngagesSpiralRecommendationSpin,
       &P::EngagesTypeAuto,
       nullptr,
       &P::EngagesSpiral,
       "Диаметр спирали при спиральном врезании",
       1,
       &f_.EngagesSpiralSpin,
       {},
       &f_.EngagesTypeManualRadio,
       &ParametersPage::EngagesRecommendationRadioClick},
      {&f_.FilletsTypeRecommendationCombo,
       &P::FilletsTypeAuto,
       nullptr,
       &P::FilletsType,
       "Способ скругления изломов траектории",
       1,
       &f_.FilletsTypeCombo,
       {},
       &f_.FilletsTypeManualRadio,
       &ParametersPage::FilletsRecommendationRadioClick},
      {&f_.FilletsRadiusRecommendationEdit, &P::FilletsTypeAuto, &P::FilletsRadius, nullptr,
       "Радиус скругления изломов траектории", 1, &f_.FilletsRadiusEdit, "0.###",
       &f_.FilletsTypeManualRadio, &ParametersPage::FilletsRecommendationRadioClick},
  };
  const Rule* rule = nullptr;
  for (const Rule& r : rules) {
    if (r.control == &sender) rule = &r;
  }
  if (!rule) return;
  if (rule->control == &f_.EngagesSpiralRecommendationSpin &&
      f_.EngagesTypeRecommendationCombo.ItemIndex() != 1) {
    return;
  }
  if (rule->control == &f_.FilletsRadiusRecommendationEdit &&
      f_.FilletsTypeRecommendationCombo.ItemIndex() <= 0) {
    return;
  }

  // The new value as the control holds it; a recommendation text that is no number (the
  // exit check has just reported it) reaches no pocket.
  double value = 0;
  if (auto* spin = dynamic_cast<vcl::SpinEdit*>(rule->control)) {
    value = spin->Value();
  } else if (auto* edit = dynamic_cast<vcl::Edit*>(rule->control)) {
    value = text::StrToFloatLoose(edit->Text());
    const bool ok = rule->control == &f_.FilletsRadiusRecommendationEdit
                        ? text::IsNonNegativeValue(value)
                        : text::IsPositiveValue(value);
    if (!ok) return;
  } else if (auto* combo = dynamic_cast<vcl::ComboBox*>(rule->control)) {
    value = combo->ItemIndex();
  }
  const bool autoStep =
      rule->control == &f_.CutStepRecommendationSpin && f_.CutStepRecommendationAutoRadio.Checked();
  const MachineLimits limits = ReadMachineLimits();
  auto valueFor = [&](const TPocketData& p) {
    return autoStep ? static_cast<double>(AutoRadialStep(&p, limits)) : value;
  };
  auto current = [&](const TPocketData& p) {
    return rule->doubleField ? p.*(rule->doubleField) : static_cast<double>(p.*(rule->intField));
  };
  auto write = [&](TPocketData& p) {
    const double v = valueFor(p);
    if (rule->doubleField) {
      p.*(rule->doubleField) = v;
    } else {
      p.*(rule->intField) = static_cast<std::int32_t>(v);
    }
    p.TableFeed = CalcTableFeed(p.ToolZ, p.ToolD, p.CutSpeed, p.ToothFeed);
    if (&p != f_.ShownPocket) return;
    if (auto* spin = dynamic_cast<vcl::SpinEdit*>(rule->shown)) {
      spin->SetValue(static_cast<int>(v));
    } else if (auto* edit = dynamic_cast<vcl::Edit*>(rule->shown)) {
      edit->SetText(text::FormatFloat(rule->pattern, v));
    } else if (rule->shown == &f_.EngagesTypeCombo) {
      SetEngagesTypeCombo(static_cast<int>(v));
    } else if (rule->shown == &f_.FilletsTypeCombo) {
      SetFilletsTypeCombo(static_cast<int>(v));
    }
  };

  std::vector<TPocketData*> listed;
  std::vector<TPocketData*> unlisted;
  vcl::TreeView& tree = f_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    TPocketData* p = PocketTree::PocketOf(tree.TopItem(i));
    if (!p || p->*(rule->follows) == 0) continue;
    const bool hasResults = (p->Flags & 1) != 0 || (p->Flags & rule->mask) != 0;
    if (!hasResults) {
      unlisted.push_back(p);
    } else if (autoStep || current(*p) != valueFor(*p)) {
      listed.push_back(p);
    }
  }

  // The stored recommendation follows every completed propagation.
  auto remember = [&] {
    if (rule->control == &f_.CutSpeedRecommendationEdit) {
      f_.CutSpeedRecommendation = value;
      f_.CutSpeedRecommendationAuto = f_.CutSpeedRecommendationAutoRadio.Checked();
    } else if (rule->control == &f_.CutDepthRecommendationSpin) {
      f_.CutDepthRecommendation = static_cast<std::int32_t>(value);
      f_.CutDepthRecommendationAuto = f_.CutDepthRecommendationAutoRadio.Checked();
    } else if (rule->control == &f_.CutStepRecommendationSpin) {
      f_.CutStepRecommendation = static_cast<std::int32_t>(value);
      f_.CutStepRecommendationAuto = f_.CutStepRecommendationAutoRadio.Checked();
    } else if (rule->control == &f_.SafetyDistanceRecommendationEdit) {
      f_.SafetyDistanceRecommendation = value;
      f_.SafetyDistanceRecommendationAuto = f_.SafetyDistanceRecommendationAutoRadio.Checked();
    } else if (rule->control == &f_.EngagesTypeRecommendationCombo) {
      f_.EngagesTypeRecommendation = static_cast<std::int32_t>(value);
    } else if (rule->control == &f_.EngagesAngleRecommendationSpin) {
      f_.EngagesAngleRecommendation = static_cast<std::int32_t>(value);
    } else if (rule->control == &f_.EngagesSpiralRecommendationSpin) {
      f_.EngagesSpiralRecommendation = static_cast<std::int32_t>(value);
    } else if (rule->control == &f_.FilletsTypeRecommendationCombo) {
      f_.FilletsTypeRecommendation = static_cast<std::int32_t>(value);
    } else if (rule->control == &f_.FilletsRadiusRecommendationEdit) {
      f_.FilletsRadiusRecommendation = value;
    }
    if (rule->follows == &P::EngagesTypeAuto) {
      f_.EngagesRecommendationAuto = f_.EngagesRecommendationAutoRadio.Checked();
    } else if (rule->follows == &P::FilletsTypeAuto) {
      f_.FilletsRecommendationAuto = f_.FilletsRecommendationAutoRadio.Checked();
    }
  };

  if (listed.empty()) {
    for (TPocketData* p : unlisted) write(*p);
    remember();
    return;
  }
  const int n = static_cast<int>(listed.size());
  f_.Services.BeepUnlessSilent();
  const vcl::ModalResult answer = f_.Ports().boxes.ShowMessage({PropagationQuestion(rule->name, n),
                                                                {},
                                                                vcl::MsgIcon::kConfirmation,
                                                                vcl::MsgButtons::kYesNoCancel});
  auto plain = [this](std::string message) {
    f_.Ports().boxes.ShowMessage(
        {std::move(message), {}, vcl::MsgIcon::kNone, vcl::MsgButtons::kOk});
  };
  if (answer == vcl::ModalResult::kYes) {
    for (TPocketData* p : unlisted) write(*p);
    for (TPocketData* p : listed) f_.Pockets.InvalidatePocketResults(p, rule->mask);
    UpdatePocketTreeIcons();
    ProcessMessages();
    for (TPocketData* p : listed) write(*p);
    remember();
    (this->*(rule->radioHandler))(sender);
    RefreshApplyKey();
    plain("Частично удалены расчеты для " + PocketCountPhrase(n));
    f_.PocketTreeView.OnClick(f_.PocketTreeView);
  } else if (answer == vcl::ModalResult::kNo) {
    for (TPocketData* p : unlisted) write(*p);
    for (TPocketData* p : listed) p->*(rule->follows) = 0;
    remember();
    rule->manual->SetChecked(true);
    plain("Для " + PocketCountPhrase(n) + " значения параметров «" + std::string(rule->name) +
          "» перестали быть рекомендуемыми.");
  } else {
    // Back to the recommendation read at start; no pocket changes.
    auto restoreAuto = [&](bool stored, double materialValue, double storedValue) {
      return stored && FindMaterial(f_.MaterialCombo.ItemIndex()) ? materialValue == storedValue
                                                                  : stored;
    };
    const TMaterialConst* m = FindMaterial(f_.MaterialCombo.ItemIndex());
    if (rule->control == &f_.CutSpeedRecommendationEdit) {
      f_.CutSpeedRecommendationEdit.SetText(text::Format("%g", f_.CutSpeedRecommendation));
      SetRadioPair(f_.CutSpeedRecommendationAutoRadio, f_.CutSpeedRecommendationManualRadio,
                   restoreAuto(f_.CutSpeedRecommendationAuto, m ? m->CutSpeed : 0,
                               f_.CutSpeedRecommendation));
    } else if (rule->control == &f_.CutDepthRecommendationSpin) {
      f_.CutDepthRecommendationSpin.SetValue(f_.CutDepthRecommendation);
      SetRadioPair(f_.CutDepthRecommendationAutoRadio, f_.CutDepthRecommendationManualRadio,
                   restoreAuto(f_.CutDepthRecommendationAuto, m ? m->CutDepth : 0,
                               f_.CutDepthRecommendation));
    } else if (rule->control == &f_.CutStepRecommendationSpin) {
      f_.CutStepRecommendationSpin.SetValue(f_.CutStepRecommendation);
      SetRadioPair(
          f_.CutStepRecommendationAutoRadio, f_.CutStepRecommendationManualRadio,
          restoreAuto(f_.CutStepRecommendationAuto, m ? m->CutStep : 0, f_.CutStepRecommendation));
    } else if (rule->control == &f_.SafetyDistanceRecommendationEdit) {
      f_.SafetyDistanceRecommendationEdit.SetText(
          text::Format("%g", f_.SafetyDistanceRecommendation));
      SetRadioPair(f_.SafetyDistanceRecommendationAutoRadio,
                   f_.SafetyDistanceRecommendationManualRadio, f_.SafetyDistanceRecommendationAuto);
    } else if (rule->follows == &P::EngagesTypeAuto) {
      if (rule->control == &f_.EngagesTypeRecommendationCombo) {
        f_.EngagesTypeRecommendationCombo.SetItemIndex(f_.EngagesTypeRecommendation);
      } else if (rule->control == &f_.EngagesAngleRecommendationSpin) {
        f_.EngagesAngleRecommendationSpin.SetValue(f_.EngagesAngleRecommendation);
      } else {
        f_.EngagesSpiralRecommendationSpin.SetValue(f_.EngagesSpiralRecommendation);
      }
      SetRadioPair(f_.EngagesRecommendationAutoRadio, f_.EngagesRecommendationManualRadio,
                   f_.EngagesRecommendationAuto);
    } else {
      if (rule->control == &f_.FilletsTypeRecommendationCombo) {
        f_.FilletsTypeRecommendationCombo.SetItemIndex(f_.FilletsTypeRecommendation);
      } else {
        f_.FilletsRadiusRecommendationEdit.SetText(
            text::Format("%g", f_.FilletsRadiusRecommendation));
      }
      SetRadioPair(f_.FilletsRecommendationAutoRadio, f_.FilletsRecommendationManualRadio,
                   f_.FilletsRecommendationAuto);
    }
  }
}

}  // namespace wb
