/*
 * Runs the Parameters page's handlers as loops over the field table. ShowPocketParameters copies a
 * pocket into the buffer `ShownPocketCopy` and fills the controls. EditParametr checks each change
 * and stores a value into the buffer only when it is valid, storing a pair only when both members
 * fit. EndOfEditParametr reports a bad text in a message box and carries a recommendation on to
 * the pockets. The shared `FillingParameters` flag silences EditParametr while the page is filled
 * in code, and each stored change refreshes the Apply key and the forecast displays, which are
 * read back from the controls.
 */
#include "app/pages/parameters_page.h"

#include <cmath>

#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

namespace {

// Head of the leave message; the field's genitive name and a period follow it.
constexpr std::string_view kInvalidValue = "Введено некорректное значение ";
// Continues the message after the field's name; the limit, half the diameter, and " мм)" follow.
constexpr std::string_view kR1TooLarge =
    ".\nРадиус не может быть больше половины диаметра инструмента (";
// Continues the message after the field's name; the tool length and " мм)" follow.
constexpr std::string_view kFLTooLong =
    ".\nДлина режущей части инструмента не может быть больше общей его длины (";

// Up to six decimals with no trailing zeros, so 12.5 shows as "12.5" and 3 as "3".
std::string Shown(double value) { return text::FormatFloat("0.######", value); }

}  // namespace

// `c_` is bound to `b_.Controls`, so `b_`, declared first, must be built first; BuildFields needs
// the controls to fill `fields_`.
ParametersPage::ParametersPage(ParametersPageBinding binding)
    : b_(std::move(binding)), c_(b_.Controls) {
  BuildFields();
}

void ParametersPage::HookEvents() {
  // Wraps a member handler in a callable that holds `this`; the page cannot be copied, so every
  // hooked handler reaches this same object.
  auto bind = [this](void (ParametersPage::*handler)(vcl::Component&)) {
    return [this, handler](vcl::Component& sender) { (this->*handler)(sender); };
  };
  for (const Field& field : fields_) {
    // Every typed field, whatever its kind, runs EditParametr on each change.
    if (field.typed) field.control->OnChange.Add(bind(&ParametersPage::EditParametr));
    // Texts are checked on leaving; a recommendation is carried into the pockets.
    if (field.typed && (field.kind == Kind::kText || field.carriesTo)) {
      field.control->OnExit.Add(bind(&ParametersPage::EndOfEditParametr));
    }
  }
  c_.SpindelCheck.OnClick.Add(bind(&ParametersPage::SpindelCheckClick));
  c_.BlankCheck.OnClick.Add(bind(&ParametersPage::BlankCheckClick));
  c_.MaterialCombo.OnChange.Add(bind(&ParametersPage::MaterialComboChange));
  for (RadioGroup* g :
       {&cutSpeed_, &toothFeed_, &cutDepth_, &cutStep_, &safetyDistance_, &engages_, &fillets_}) {
    // Both radios of a pair are hooked, because a click on either changes the group's choice.
    for (vcl::RadioButton* radio : {g->automatic, g->manual}) {
      radio->OnClick.Add([this, g](vcl::Component&) { PocketRadioClick(*g); });
    }
  }
  for (RadioGroup* g : {&cutSpeedRec_, &cutDepthRec_, &cutStepRec_, &safetyDistanceRec_,
                        &engagesRec_, &filletsRec_}) {
    for (vcl::RadioButton* radio : {g->automatic, g->manual}) {
      radio->OnClick.Add([this, g](vcl::Component&) { RecommendationRadioClick(*g); });
    }
  }
  b_.Page.OnExit.Add(bind(&ParametersPage::ParametersPageExit));
  // Coming back to the page starts a new leave, so pockets kept in an earlier one are asked about
  // again.
  b_.Page.OnEnter.Add([this](vcl::Component&) { keptInConflict_.clear(); });
  c_.ApplyParametersKey.OnClick.Add(bind(&ParametersPage::ApplyParameters));
  c_.IdentToolCheck.OnClick.Add(bind(&ParametersPage::IdentToolCheckClick));
}

void ParametersPage::ShowValidity(const Field& field, bool valid) {
  // An invalid value hides its unit and turns red; a valid one gets its unit and the window colour
  // back.
  if (field.unitLabel) field.unitLabel->SetCaption(valid ? std::string(field.unit) : std::string());
  field.control->SetColor(valid ? vcl::clWindow : vcl::clRed);
}

void ParametersPage::RefreshApplyKey() {
  // Apply is enabled only while some result group conflicts with the buffer.
  c_.ApplyParametersKey.SetEnabled(HasParameterConflicts());
}

// `forecasts` is a mask of Forecast bits, so 4|32 refreshes only the table feed and the cutting
// forecast, always in this order.
void ParametersPage::RefreshForecasts(unsigned forecasts) {
  if (forecasts & kCompliance) ShowToolCompliance();
  if (forecasts & kSpindleSpeed) ShowSpindleSpeed();
  if (forecasts & kTableFeedShown) ShowTableFeed();
  if (forecasts & kAxialDepth) ShowAxialDepth();
  if (forecasts & kRadialStep) ShowRadialStep();
  if (forecasts & kCuttingForecast) UpdateForecast();
}

namespace {
double TextValue(const vcl::Control& control) {
  // The control must be an Edit; the text is read with the loose parser.
  return text::StrToFloatLoose(static_cast<const vcl::Edit&>(control).Text());
}
}  // namespace

void ParametersPage::Store(const Field& field) {
  // Writes the buffer, never the pocket. A text goes to `real`, every other kind to `whole`, and a
  // switch becomes 0 or 1.
  TPocketData& b = b_.ShownPocketCopy;
  switch (field.kind) {
    case Kind::kText:
      b.*(field.real) = TextValue(*field.control);
      break;
    case Kind::kSpin:
      b.*(field.whole) = static_cast<vcl::SpinEdit*>(field.control)->Value();
      break;
    case Kind::kCombo:
      b.*(field.whole) = static_cast<vcl::ComboBox*>(field.control)->ItemIndex();
      break;
    case Kind::kSwitch:
      b.*(field.whole) = static_cast<vcl::CheckBox*>(field.control)->Checked() ? 1 : 0;
      break;
  }
}

void ParametersPage::SetValue(const Field& field, double value, std::string_view pattern) {
  // `pattern` is used only by texts; spins and combos truncate the value to an int.
  switch (field.kind) {
    case Kind::kText:
      static_cast<vcl::Edit*>(field.control)->SetText(text::FormatFloat(pattern, value));
      break;
    case Kind::kSpin:
      static_cast<vcl::SpinEdit*>(field.control)->SetValue(static_cast<int>(value));
      break;
    case Kind::kCombo:
      static_cast<vcl::ComboBox*>(field.control)->SetItemIndex(static_cast<int>(value));
      // A combo set in code fires nothing: the buffer takes the index here.
      if (field.whole && field.typed) Store(field);
      break;
    case Kind::kSwitch:
      static_cast<vcl::CheckBox*>(field.control)->SetChecked(value != 0);
      break;
  }
}

void ParametersPage::CopyValue(const Field& from, const Field& to) {
  // The kind of `from` decides. A text is copied as typed, without a reparse, and a switch is not
  // copied at all.
  switch (from.kind) {
    case Kind::kText:
      static_cast<vcl::Edit*>(to.control)
          ->SetText(static_cast<const vcl::Edit*>(from.control)->Text());
      break;
    case Kind::kSpin:
      SetValue(to, static_cast<const vcl::SpinEdit*>(from.control)->Value(), {});
      break;
    case Kind::kCombo:
      SetValue(to, static_cast<const vcl::ComboBox*>(from.control)->ItemIndex(), {});
      break;
    case Kind::kSwitch:
      break;
  }
}

// ---- Filling the page ------------------------------------------------------------------------

void ParametersPage::SetRadioPair(vcl::RadioButton& automatic, vcl::RadioButton& manual, bool on) {
  // Exactly one radio ends up checked; the kit fires the click handler on a change, which can
  // write the buffer.
  automatic.SetChecked(on);
  manual.SetChecked(!on);
}

void ParametersPage::ShowPocketParameters(TPocketData* pocket) {
  // Raised for the whole fill so the change events fired by setting controls in code return early;
  // both returns lower it again.
  keptInConflict_.clear();
  b_.FillingParameters = true;
  b_.ShownPocket = pocket;
  if (!pocket) {
    c_.ParametersPanel2.SetVisible(false);
    b_.FillingParameters = false;
    return;
  }
  TPocketData& b = b_.ShownPocketCopy;
  const TPocketData& p = *pocket;
  // Copies one side's buffer members; a group's flag is copied once, with the field that leads the
  // group.
  const auto copy = [&](Side side) {
    for (const Field& field : fields_) {
      if (field.side != side) continue;
      if (field.real) b.*(field.real) = p.*(field.real);
      if (field.whole) b.*(field.whole) = p.*(field.whole);
      if (field.leadsGroup && field.group->flag) b.*(field.group->flag) = p.*(field.group->flag);
    }
  };
  b.Flags = 16;
  copy(Side::kPocket);
  copy(Side::kMachine);

  // A worked case: an Area of 2500 gives 25 in the title, and with a Depth of 20 the volume is 50.
  const double s = p.Area * 0.01;
  const double v = p.Area * p.Depth * 0.001;
  c_.PocketSEdit.SetText(Shown(s));
  c_.PocketHEdit.SetText(Shown(p.Depth));
  c_.PocketVEdit.SetText(Shown(v));
  c_.PocketRcEdit.SetText(Shown(p.CornerRadius));
  c_.PocketRfEdit.SetText(Shown(p.FloorRadius));
  b_.GeometryChart.Title().lines = {
      text::Format("Площадь кармана: %.1f см кв., объем: %.1f см куб.", s, v)};

  // The pocket's own panel first, each group's radios before its values; then the machine
  // side. Every edit written here starts valid: its own colour and its unit back.
  const auto show = [&](Side side) {
    for (const Field& field : fields_) {
      // Fields whose value lives only in their control are not filled from the pocket.
      if (field.side != side || !(field.real || field.whole)) continue;
      const RadioGroup* group = field.group;
      // The radios are set before the value, so the colour chosen below sees the group's final
      // state.
      if (field.leadsGroup) {
        SetRadioPair(*group->automatic, *group->manual, p.*(group->flag) != 0);
      }
      if (field.kind == Kind::kText) {
        SetValue(field, p.*(field.real), field.pattern);
        if (field.unitLabel) field.unitLabel->SetCaption(std::string(field.unit));
        // A text in an automatic group is greyed, because it follows the recommendation.
        field.control->SetColor(group && group->automatic->Checked() ? vcl::clBtnFace
                                                                     : vcl::clWindow);
      } else {
        SetValue(field, p.*(field.whole), {});
      }
      if (field.shown) (this->*(field.shown))();
    }
  };
  show(Side::kPocket);
  // The radio handlers above may have written the buffer from the recommendation.
  copy(Side::kPocket);
  show(Side::kMachine);
  // A switched-off resonance keeps its edits greyed.
  SpindelCheckClick(c_.SpindelCheck);
  // These write the buffer's resonance flags from the checkboxes; the machine copy after them puts
  // the pocket's own machine values back over anything the events wrote.
  BlankCheckClick(c_.BlankCheck);
  copy(Side::kMachine);

  c_.ParametersPanel2.SetVisible(true);
  // All six displays are refreshed, then Apply; the flag is lowered last, so no change event
  // stored anything while the page was filled.
  RefreshForecasts(kAllForecasts);
  RefreshApplyKey();
  b_.FillingParameters = false;
}

// ---- Checking while typing -----------------------------------------------------------------

bool ParametersPage::CheckDependent(const Field& field) {
  // A corner radius of 0 passes whatever the partner holds; otherwise both must be positive. With
  // a diameter of 10, a radius of 5 is valid and 5.1 is red; with a length of 50, flutes of 50 are
  // valid.
  const double value = TextValue(*field.control);
  const double partner = TextValue(*field.pair);
  const bool valid =
      field.check == Check::kCornerRadius
          ? value == 0 || (text::IsPositiveValue(value) && text::IsPositiveValue(partner) &&
                           value <= partner / 2)
          : text::IsPositiveValue(value) && text::IsPositiveValue(partner) && value <= partner;
  ShowValidity(field, valid);
  return valid;
}

void ParametersPage::EditParametr(vcl::Component& sender) {
  // Change events fired while the page is filled in code leave the buffer and the radios alone.
  if (b_.FillingParameters) return;
  const Field* field = FindField(sender);
  if (!field || !field->typed) return;
  vcl::Control& control = *field->control;
  // A value typed into a pocket's control switches its group to manual before the value is
  // stored, so the pocket takes the manual flag with it and a later recommendation leaves it.
  // A combo changes only by the user.
  const bool byUser = field->kind == Kind::kCombo || control.Focused();
  if (field->group && !field->carriesTo && byUser) field->group->manual->SetChecked(true);

  // False for a value that lives only in its control: it is checked and shown but never stored.
  const bool stored = field->real || field->whole;
  switch (field->check) {
    case Check::kPositive:
    case Check::kNonNegative: {
      const double value = TextValue(control);
      // Only the zero case differs: 0 is red under kPositive and valid under kNonNegative.
      const bool valid = field->check == Check::kPositive ? text::IsPositiveValue(value)
                                                          : text::IsNonNegativeValue(value);
      ShowValidity(*field, valid);
      if (valid && stored) {
        // The diameter with its corner radius, the length with its flutes: a pair is stored
        // only when it fits together.
        const Field* dependent = field->pair ? FindField(*field->pair) : nullptr;
        if (!dependent || CheckDependent(*dependent)) {
          Store(*field);
          if (dependent) Store(*dependent);
        }
        // Apply is refreshed only after a valid value; an invalid one leaves the buffer, and so
        // the conflicts, unchanged.
        RefreshApplyKey();
      }
      // A changed partner decides its pair's validity again.
      if (!valid && field->pair) CheckDependent(*FindField(*field->pair));
      break;
    }
    case Check::kCornerRadius:
    case Check::kFluteLength:
      // The dependent value is stored first, then its partner, but only when the partner's text is
      // positive.
      if (CheckDependent(*field)) {
        Store(*field);
        if (const Field* partner = FindField(*field->pair);
            text::IsPositiveValue(TextValue(*partner->control))) {
          Store(*partner);
        }
        RefreshApplyKey();
      }
      break;
    case Check::kAsIs:
      if (stored) {
        Store(*field);
        RefreshApplyKey();
      }
      break;
  }
  // The displays are refreshed even after an invalid value, reading the controls as they stand.
  RefreshForecasts(field->forecasts);

  // A recommendation passes its value on to the pocket's control while that follows it.
  if (field->carriesTo) {
    if (byUser) field->group->manual->SetChecked(true);
    // The carried-to control's field is looked up and its group is dereferenced, so every
    // `carriesTo` must name a field of a pocket group.
    const Field& pocketField = *FindField(*field->carriesTo);
    // The copied text fires the pocket control's change handler; that control is not focused, so
    // its group stays automatic while the value is stored.
    if (pocketField.group->automatic->Checked()) CopyValue(*field, pocketField);
  }
}

// ---- Checking on exit ------------------------------------------------------------------------

void ParametersPage::ReportInvalidEdit(vcl::Edit& edit, std::string_view name) {
  // The box comes first; the page is then brought to the front, if a callback is set, and the text
  // is selected so the user can retype it at once.
  b_.Ports.boxes.ShowMessage({std::string(kInvalidValue) + std::string(name) + ".",
                              {},
                              vcl::MsgIcon::kNone,
                              vcl::MsgButtons::kOk});
  if (b_.ShowPage) b_.ShowPage(edit);
  edit.SetFocus();
  edit.SelectAll();
}

bool ParametersPage::CheckPositiveEdit(vcl::Edit& edit, std::string_view name) {
  // Zero, a negative value or an unparsed text is reported; a positive value passes silently.
  if (text::IsPositiveValue(text::StrToFloatLoose(edit.Text()))) return true;
  ReportInvalidEdit(edit, name);
  return false;
}

void ParametersPage::EndOfEditParametr(vcl::Component& sender) {
  const Field* field = FindField(sender);
  if (!field) return;
  switch (field->check) {
    // A radius must be non-negative and at most half a parseable diameter. With a diameter of 10
    // and a radius of 6, the message names the limit 5; a diameter that is not a number skips the
    // size check.
    case Check::kCornerRadius: {
      auto& edit = static_cast<vcl::Edit&>(*field->control);
      const double r1 = TextValue(edit);
      const double d = TextValue(*field->pair);
      if (!text::IsNonNegativeValue(r1)) {
        ReportInvalidEdit(edit, field->name);
      } else if (!std::isnan(d) && r1 > d / 2) {
        ReportInvalidEdit(edit, std::string(field->name) + std::string(kR1TooLarge) +
                                    text::FormatFloat("0.###", d / 2) + " мм)");
      }
      // Pair fields return here: they are never checked as plain positives or carried on.
      return;
    }
    // With a length of 40 and flutes of 45, the message names 40; a NaN length makes the
    // comparison false, so nothing is reported.
    case Check::kFluteLength: {
      auto& edit = static_cast<vcl::Edit&>(*field->control);
      const double fl = TextValue(edit);
      const double l = TextValue(*field->pair);
      if (!text::IsPositiveValue(fl)) {
        ReportInvalidEdit(edit, field->name);
      } else if (fl > l) {
        ReportInvalidEdit(edit, std::string(field->name) + std::string(kFLTooLong) +
                                    text::FormatFloat("0.###", l) + " мм)");
      }
      return;
    }
    default:
      break;
  }
  // Only a value that passes is carried into the pockets.
  if (field->kind == Kind::kText &&
      !CheckPositiveEdit(static_cast<vcl::Edit&>(*field->control), field->name)) {
    return;
  }
  // Only recommendation controls go on; a spin among them skipped the positive check above.
  if (!field->carriesTo) return;
  // The user clicked the automatic radio while leaving: it comes first.
  vcl::RadioButton& automatic = *field->group->automatic;
  if (automatic.Focused() && !automatic.Checked()) automatic.SetChecked(true);
  // The leaving control is passed on as the sender, after the automatic radio has been set.
  PropagateRecommendation(sender);
}

// ---- Resonance and material ------------------------------------------------------------------
void ParametersPage::ResonanceClick(vcl::CheckBox& check, vcl::Control& caption1,
                                    vcl::Control& label1, vcl::Control& caption2,
                                    vcl::Control& label2, vcl::Edit& freq, vcl::Edit& frict,
                                    std::int32_t TPocketData::*flag) {
  // A disabled checkbox counts as off even when ticked; the buffer flag follows that, 1 or 0.
  const bool on = check.Checked() && check.Enabled();
  for (vcl::Control* c : {&caption1, &label1, &caption2, &label2}) c->SetEnabled(on);
  for (vcl::Edit* e : {&freq, &frict}) {
    e->SetEnabled(on);
    e->SetColor(on ? vcl::clWindow : vcl::clBtnFace);
  }
  b_.ShownPocketCopy.*flag = on ? 1 : 0;
  RefreshApplyKey();
}

void ParametersPage::SpindelCheckClick(vcl::Component& /*sender*/) {
  ResonanceClick(c_.SpindelCheck, c_.Label46, c_.SpindelFreqLabel, c_.Label48, c_.SpindelFrictLabel,
                 c_.SpindelFreqEdit, c_.SpindelFrictEdit, &TPocketData::SpindelResonance);
}

void ParametersPage::BlankCheckClick(vcl::Component& /*sender*/) {
  ResonanceClick(c_.BlankCheck, c_.Label49, c_.BlankFreqLabel, c_.Label53, c_.BlankFrictLabel,
                 c_.BlankFreqEdit, c_.BlankFrictEdit, &TPocketData::BlankResonance);
}

void ParametersPage::ShowMaterialConstants() {
  // A material that is not found empties all three constant texts.
  const TMaterialConst* m = FindMaterial(c_.MaterialCombo.ItemIndex());
  c_.MaterialHBEdit.SetText(m ? text::FormatFloat("0.##", m->HB) : std::string());
  c_.MaterialKc1Edit.SetText(m ? text::FormatFloat("0.##", m->Kc1) : std::string());
  c_.MaterialMcEdit.SetText(m ? text::FormatFloat("0.##", m->Mc) : std::string());
}

void ParametersPage::MaterialComboChange(vcl::Component& sender) {
  const int index = c_.MaterialCombo.ItemIndex();
  // An index with no material falls back to 0 in the buffer, while the combo keeps what it shows;
  // the three recommendations are then refreshed from the material.
  b_.ShownPocketCopy.MaterialIndex = FindMaterial(index) ? index : 0;
  ShowMaterialConstants();
  CutSpeedRecommendationRadioClick(sender);
  CutDepthRecommendationRadioClick(sender);
  StepRecommendationRadioClick(sender);
  UpdateForecast();
  RefreshApplyKey();
}

// ---- Forecast ----------------------------------------------------------------------------------

MachineLimits ParametersPage::ReadMachineLimits() const {
  // The braced order must match MachineLimits: the limit stress, then the spindle power, then the
  // efficiency.
  return {text::StrToFloatLoose(c_.ToolMaterialLimitStressEdit.Text()),
          text::StrToFloatLoose(c_.SpindelPowerEdit.Text()),
          static_cast<double>(c_.SpindelEfficiencySpin.Value())};
}

ForecastInput ParametersPage::ReadForecastInput() const {
  // Everything comes from the controls as they are, not from the buffer; the depth is 0 when no
  // pocket is shown.
  ForecastInput in;
  in.D = text::StrToFloatLoose(c_.ToolDEdit.Text());
  in.L = text::StrToFloatLoose(c_.ToolLEdit.Text());
  in.FL = text::StrToFloatLoose(c_.ToolFLEdit.Text());
  in.E = text::StrToFloatLoose(c_.ToolMaterialYoungEdit.Text());
  in.Z = c_.ToolZSpin.Value();
  in.V = text::StrToFloatLoose(c_.CutSpeedEdit.Text());
  in.Fz = text::StrToFloatLoose(c_.ToothFeedEdit.Text());
  in.DepthPercent = c_.CutDepthSpin.Value();
  in.StepPercent = c_.CutStepSpin.Value();
  in.MaterialIndex = c_.MaterialCombo.ItemIndex();
  const MachineLimits limits = ReadMachineLimits();
  in.P = limits.SpindelPower;
  in.Efficiency = c_.SpindelEfficiencySpin.Value();
  in.LimitStress = limits.LimitStress;
  in.PocketShown = b_.ShownPocket != nullptr;
  in.PocketDepth = b_.ShownPocket ? b_.ShownPocket->Depth : 0;
  return in;
}

namespace {
void Put(vcl::Edit& edit, vcl::Label& label, const ForecastField& field) {
  // The forecast supplies both the text and its unit.
  edit.SetText(field.Text);
  label.SetCaption(field.Unit);
}
}  // namespace

void ParametersPage::ShowToolCompliance() {
  // Each display recomputes from a fresh read of every control, so they agree after any single
  // change.
  Put(c_.ToolRgEdit, c_.ToolRgLabel, ForecastToolCompliance(ReadForecastInput()));
}
void ParametersPage::ShowSpindleSpeed() {
  Put(c_.SpindelSpeedEdit, c_.SpindelSpeedLabel, ForecastSpindleSpeed(ReadForecastInput()));
}
void ParametersPage::ShowTableFeed() {
  Put(c_.TableFeedEdit, c_.TableFeedLabel, ForecastTableFeed(ReadForecastInput()));
}
void ParametersPage::ShowAxialDepth() {
  c_.ApLabel.SetCaption(ForecastAxialDepth(ReadForecastInput()));
}
void ParametersPage::ShowRadialStep() {
  c_.AeLabel.SetCaption(ForecastRadialStep(ReadForecastInput()));
}

void ParametersPage::UpdateForecast() {
  // One cutting forecast feeds all seven displays.
  const CuttingForecast fc = ForecastCutting(ReadForecastInput());
  Put(c_.CutForceForecastEdit, c_.CutForceForecastLabel, fc.Force);
  Put(c_.CutPowerForecastEdit, c_.CutPowerForecastLabel, fc.Power);
  Put(c_.ToolDeformationForecastEdit, c_.ToolDeformationForecastLabel, fc.Deflection);
  Put(c_.ToolSigmaForecastEdit, c_.ToolSigmaForecastLabel, fc.Sigma);
  Put(c_.ToolTauForecastEdit, c_.ToolTauForecastLabel, fc.Tau);
  Put(c_.ToolMaxSigmaForecastEdit, c_.ToolMaxSigmaForecastLabel, fc.MaxSigma);
  Put(c_.CutForcePersentForecastEdit, c_.CutForcePersentForecastLabel, fc.OptimumShare);
}

void ParametersPage::UpdatePocketTreeIcons() {
  // The icon refresh is optional; nothing happens when the callback is empty.
  if (const auto& icons = b_.Pockets.Binding().UpdatePocketTreeIcons) icons();
}

// Lets pending window events run before the handler goes on.
void ParametersPage::ProcessMessages() { b_.Ports.pump.ProcessEvents(); }

vcl::TreeNode* ParametersPage::FindPocketNode(const TPocketData* pocket) const {
  return b_.Pockets.FindPocketNode(pocket);
}

}  // namespace wb
