// The recommendation radios, the pocket radios and the propagation of a changed
// recommendation into the pockets that follow it.

#include <cmath>

#include "app/pages/parameters_page.h"
#include "app/pages/parameters_texts.h"
#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

// ---- Recommendation radios ---------------------------------------------------------------------

void ParametersPage::RecommendationRadioClick(RadioGroup& group) {
  const TMaterialConst* m = FindMaterial(c_.MaterialCombo.ItemIndex());
  const bool on = group.automatic->Checked();
  for (const Field& field : fields_) {
    if (field.group != &group || !field.carriesTo) continue;
    // A value taken from the material cannot be automatic without one.
    if (field.fromMaterial && !m) {
      group.manual->SetChecked(true);
      return;
    }
    field.control->SetColor(on ? vcl::clBtnFace : vcl::clWindow);
    if (field.perPocket) field.control->SetFontColor(on ? vcl::clBtnFace : vcl::clWindowText);
    if (on) {
      const double automatic = field.fromMaterial ? field.fromMaterial(*m) : field.fixed;
      if (field.kind == Kind::kText) {
        static_cast<vcl::Edit*>(field.control)->SetText(text::Format("%g", automatic));
      } else {
        SetValue(field, automatic, {});
      }
    }
    if (on || field.perPocket) PropagateRecommendation(*field.control);
  }
}

void ParametersPage::CutSpeedRecommendationRadioClick(vcl::Component& /*sender*/) {
  RecommendationRadioClick(cutSpeedRec_);
}
void ParametersPage::CutDepthRecommendationRadioClick(vcl::Component& /*sender*/) {
  RecommendationRadioClick(cutDepthRec_);
}
void ParametersPage::StepRecommendationRadioClick(vcl::Component& /*sender*/) {
  RecommendationRadioClick(cutStepRec_);
}

// ---- Pocket radios ----------------------------------------------------------------------------

void ParametersPage::PocketRadioClick(RadioGroup& group) {
  const bool on = group.automatic->Checked();
  for (const Field& field : fields_) {
    if (field.group == &group) field.control->SetColor(on ? vcl::clBtnFace : vcl::clWindow);
  }
  for (const Field& field : fields_) {
    if (field.group != &group || !on) continue;
    switch (field.automatic) {
      case Automatic::kRecommendation:
        for (const Field& recommendation : fields_) {
          if (recommendation.carriesTo == field.control) CopyValue(recommendation, field);
        }
        break;
      case Automatic::kToothFeedByDiameter:
        SetValue(field, ToothFeedByDiameter(b_.ShownPocketCopy.ToolD), "0.####");
        break;
      case Automatic::kAutoRadialStep:
        if (b_.ShownPocket) {
          SetValue(field, AutoRadialStep(b_.ShownPocket, ReadMachineLimits()), {});
        }
        break;
    }
  }
  b_.ShownPocketCopy.*(group.flag) = on ? 1 : 0;
}

// ---- Propagation -------------------------------------------------------------------------------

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
  const Field* rule = FindField(sender);
  if (!rule || !rule->carriesTo) return;
  if (rule->onlyWhile && !rule->onlyWhileIndex(rule->onlyWhile->ItemIndex())) return;
  const Field& target = *FindField(*rule->carriesTo);
  RadioGroup& recommendation = *rule->group;
  RadioGroup& pocketGroup = *target.group;

  // The new value as the control holds it; a recommendation text that is no number (the
  // exit check has just reported it) reaches no pocket.
  double value = 0;
  switch (rule->kind) {
    case Kind::kSpin:
      value = static_cast<vcl::SpinEdit*>(rule->control)->Value();
      break;
    case Kind::kText:
      value = text::StrToFloatLoose(static_cast<vcl::Edit*>(rule->control)->Text());
      if (!(rule->check == Check::kNonNegative ? text::IsNonNegativeValue(value)
                                               : text::IsPositiveValue(value))) {
        return;
      }
      break;
    case Kind::kCombo:
      value = static_cast<vcl::ComboBox*>(rule->control)->ItemIndex();
      break;
    case Kind::kSwitch:
      break;
  }
  const bool autoStep = rule->perPocket && recommendation.automatic->Checked();
  const MachineLimits limits = ReadMachineLimits();
  auto valueFor = [&](const TPocketData& p) {
    return autoStep ? static_cast<double>(AutoRadialStep(&p, limits)) : value;
  };
  auto current = [&](const TPocketData& p) {
    return target.real ? p.*(target.real) : static_cast<double>(p.*(target.whole));
  };
  auto write = [&](TPocketData& p) {
    const double v = valueFor(p);
    if (target.real) {
      p.*(target.real) = v;
    } else {
      p.*(target.whole) = static_cast<std::int32_t>(v);
    }
    p.TableFeed = CalcTableFeed(p.ToolZ, p.ToolD, p.CutSpeed, p.ToothFeed);
    if (&p == b_.ShownPocket) SetValue(target, v, target.pattern);
  };

  // Pockets without a host tool path take the value as they are visited, whatever the answer
  // to the question below; those with one are listed when their value changes.
  std::vector<TPocketData*> listed;
  vcl::TreeView& tree = b_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    TPocketData* p = PocketTree::PocketOf(tree.TopItem(i));
    if (!p) continue;
    if (p->*(pocketGroup.flag) != 0) {
      // Only a host tool path counts: the other bits may outlive results just removed
      // (invalidation clears only the bits of its own mask).
      if ((p->Flags & kHostPaths) == 0) {
        write(*p);
      } else if (autoStep || current(*p) != valueFor(*p)) {
        listed.push_back(p);
      }
    }
    p->TableFeed = CalcTableFeed(p->ToolZ, p->ToolD, p->CutSpeed, p->ToothFeed);
  }
  if (listed.empty()) return;
  const int n = static_cast<int>(listed.size());
  b_.Services.BeepUnlessSilent();
  const vcl::ModalResult answer =
      b_.Ports.boxes.ShowMessage({PropagationQuestion(rule->question, n),
                                  {},
                                  vcl::MsgIcon::kConfirmation,
                                  vcl::MsgButtons::kYesNoCancel});
  auto plain = [this](std::string message) {
    b_.Ports.boxes.ShowMessage({std::move(message), {}, vcl::MsgIcon::kNone, vcl::MsgButtons::kOk});
  };
  if (answer == vcl::ModalResult::kYes) {
    for (TPocketData* p : listed) b_.Pockets.InvalidatePocketResults(p, rule->invalidates);
    UpdatePocketTreeIcons();
    ProcessMessages();
    for (TPocketData* p : listed) write(*p);
    RecommendationRadioClick(recommendation);
    RefreshApplyKey();
    plain("Частично удалены расчеты для " + PocketCountPhrase(n));
    b_.PocketTreeView.OnClick(b_.PocketTreeView);
  } else if (answer == vcl::ModalResult::kNo) {
    for (TPocketData* p : listed) p->*(pocketGroup.flag) = 0;
    pocketGroup.manual->SetChecked(true);
    plain("Для " + PocketCountPhrase(n) + " значения параметров «" + std::string(rule->question) +
          "» перестали быть рекомендуемыми.");
  } else {
    // Back to the recommendation read when the window was created; the listed pockets keep
    // theirs. One taken from the material stays automatic only while the material still gives
    // the stored value, and that answer is kept for the next Cancel.
    const auto stored = [&] {
      return rule->storedReal ? *rule->storedReal : static_cast<double>(*rule->storedWhole);
    };
    if (rule->kind == Kind::kText) {
      static_cast<vcl::Edit*>(rule->control)->SetText(text::Format("%g", stored()));
    } else {
      SetValue(*rule, stored(), {});
    }
    const TMaterialConst* m = FindMaterial(c_.MaterialCombo.ItemIndex());
    if (*recommendation.stored && m && rule->fromMaterial) {
      *recommendation.stored = rule->fromMaterial(*m) == stored();
    }
    SetRadioPair(*recommendation.automatic, *recommendation.manual, *recommendation.stored);
  }
}

}  // namespace wb
