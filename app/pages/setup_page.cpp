/*
 * Handlers for the Setup page. A table of five checked edits ties each edit and its unit label to
 * the message shown when its value is refused, and HookEvents uses that table and a few direct
 * hooks to send change, exit and click events to member handlers. EditSetup runs on every change:
 * it turns an invalid edit red, blanks its unit label and keeps the bound Epsilon equal to the
 * last valid approximation error. EndOfSetupEdit runs when focus leaves an edit and, for a refused
 * value, shows the message, brings the page forward and selects the text again. Unit labels take
 * their Russian plural form from PluralForm.
 */
#include "app/pages/setup_page.h"

#include <cmath>

#include "app/controls/setup_controls.h"
#include "model/settings/run_limits.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

namespace {

// Member pointers let one table serve both the hooking and the exit check; a handler finds its row
// by comparing the sender's address.
struct EditRow {
  vcl::Edit SetupPageControls::*edit;
  vcl::Label SetupPageControls::*label;
  std::string_view invalidMessage;
};

// Only these five edits get EditSetup and EndOfSetupEdit from the table; the combo and the spin
// are hooked one by one.
const EditRow kEdits[] = {
    {&SetupPageControls::EpsilonEdit, &SetupPageControls::EpsilonLabel,
     "Введено некорректное значение погрешности аппроксимации"},
    {&SetupPageControls::DynamicWindowWidthEdit, &SetupPageControls::DynamicWindowWidthLabel,
     "Введено некорректное значение ширины окна динамического анализа"},
    {&SetupPageControls::DynamicWindowShiftEdit, &SetupPageControls::DynamicWindowShiftLabel,
     "Введено некорректное значение шага сдвига окна динамического анализа"},
    {&SetupPageControls::MinFreqEdit, &SetupPageControls::MinFreqLabel,
     "Введено некорректное значение нижней границы анализируемой частотной полосы"},
    {&SetupPageControls::MaxFreqEdit, &SetupPageControls::MaxFreqLabel,
     "Введено некорректное значение верхней границы анализируемой частотной полосы"},
};

constexpr std::string_view kMillimetres = "мм";
constexpr std::string_view kHertz = "Гц";

// The manual edit can be used only while its radio is both enabled and checked; otherwise it takes
// the button-face colour.
void FreqRadioClick(vcl::RadioButton& manual, vcl::Edit& edit, vcl::Label& label) {
  const bool on = manual.Enabled() && manual.Checked();
  edit.SetEnabled(on);
  edit.SetColor(on ? vcl::clWindow : vcl::clBtnFace);
  label.SetEnabled(on);
}

}  // namespace

// Any fraction takes the "few" form. Integers go by the last digit and the last two digits of
// their absolute value: 21 gives one, 23 gives few, 12 gives many (mod100 is 12), 113 gives many,
// and 0 gives many.
std::string_view PluralForm(double value, const PluralForms& forms) {
  if (value != std::trunc(value)) return forms.few;
  const double n = std::fabs(std::nearbyint(value));
  // fmod keeps both remainders below 100, so the casts to int cannot overflow, however large the
  // value is.
  const auto mod10 = static_cast<int>(std::fmod(n, 10.0));
  const auto mod100 = static_cast<int>(std::fmod(n, 100.0));
  if (mod10 == 1 && mod100 != 11) return forms.one;
  if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return forms.few;
  return forms.many;
}

void SetupPageHandlers::HookEvents() {
  // Each bound handler captures this, so the handlers object must outlive the controls that hold
  // the lambdas.
  auto bind = [this](void (SetupPageHandlers::*handler)(vcl::Component&)) {
    return [this, handler](vcl::Component& sender) { (this->*handler)(sender); };
  };
  for (const EditRow& row : kEdits) {
    (c_.*row.edit).OnChange.Add(bind(&SetupPageHandlers::EditSetup));
    (c_.*row.edit).OnExit.Add(bind(&SetupPageHandlers::EndOfSetupEdit));
  }
  // The combo and the spin only relabel their units; they have no exit check.
  c_.DynamicWindowSizeCombo.OnChange.Add(bind(&SetupPageHandlers::EditSetup));
  c_.SpectrDiscrSpin.OnChange.Add(bind(&SetupPageHandlers::EditSetup));
  c_.MinFreqAutoRadio.OnClick.Add(bind(&SetupPageHandlers::MinFreqRadioClick));
  c_.MinFreqManualRadio.OnClick.Add(bind(&SetupPageHandlers::MinFreqRadioClick));
  c_.MaxFreqAutoRadio.OnClick.Add(bind(&SetupPageHandlers::MaxFreqRadioClick));
  c_.MaxFreqManualRadio.OnClick.Add(bind(&SetupPageHandlers::MaxFreqRadioClick));
  // Both layer combos share one handler that keeps layer 2 in step with layer 1.
  c_.SynapLayer1SizeCombo.OnChange.Add(bind(&SetupPageHandlers::SynapLayerSizeComboChange));
  c_.SynapLayer2SizeCombo.OnChange.Add(bind(&SetupPageHandlers::SynapLayerSizeComboChange));
  c_.AnimationCheck.OnClick.Add(bind(&SetupPageHandlers::AnimationCheckClick));
  c_.ChartFitCheck.OnClick.Add(bind(&SetupPageHandlers::ChartFitCheckClick));
}

// The approximation error must also be one the program can use (not below a micrometre).
bool SetupPageHandlers::ValidValue(const vcl::Edit& edit) const {
  const double v = text::StrToFloatLoose(edit.Text());
  // The approximation error has a test of its own; every other edit only has to be positive.
  if (&edit == &c_.EpsilonEdit) return IsUsableApproximationError(v);
  return text::IsPositiveValue(v);
}

void SetupPageHandlers::CheckEdit(vcl::Edit& edit, vcl::Label& label, std::string_view unit) {
  const bool valid = ValidValue(edit);
  edit.SetColor(valid ? vcl::clWindow : vcl::clRed);
  // A refused value blanks the unit; a valid one may still get an empty unit when the caller
  // passes one.
  label.SetCaption(valid ? std::string(unit) : std::string());
}

void SetupPageHandlers::EditSetup(vcl::Component& sender) {
  if (&sender == &c_.EpsilonEdit) {
    // Only a valid text updates Epsilon, so while the text is being typed the last valid value
    // stays in force.
    if (ValidValue(c_.EpsilonEdit)) b_.Epsilon = text::StrToFloatLoose(c_.EpsilonEdit.Text());
    CheckEdit(c_.EpsilonEdit, c_.EpsilonLabel, kMillimetres);
  } else if (&sender == &c_.DynamicWindowWidthEdit || &sender == &c_.DynamicWindowShiftEdit) {
    const bool width = &sender == &c_.DynamicWindowWidthEdit;
    vcl::Edit& edit = width ? c_.DynamicWindowWidthEdit : c_.DynamicWindowShiftEdit;
    const double v = text::StrToFloatLoose(edit.Text());
    CheckEdit(edit, width ? c_.DynamicWindowWidthLabel : c_.DynamicWindowShiftLabel,
              text::IsPositiveValue(v) ? PluralForm(v, kSecondsForms) : std::string_view());
  } else if (&sender == &c_.MinFreqEdit) {
    CheckEdit(c_.MinFreqEdit, c_.MinFreqLabel, kHertz);
  } else if (&sender == &c_.MaxFreqEdit) {
    CheckEdit(c_.MaxFreqEdit, c_.MaxFreqLabel, kHertz);
  } else if (&sender == &c_.DynamicWindowSizeCombo) {
    const int index = c_.DynamicWindowSizeCombo.ItemIndex();
    // An index above 30 would overflow 1 << index in an int. For example, index 10 gives 1024
    // samples: mod10 is 4 and mod100 is 24, so the "few" form.
    if (index < 0 || index > 30) return;  // no item chosen: nothing to name
    c_.DynamicWindowSizeLabel.SetCaption(
        std::string(PluralForm(static_cast<double>(1 << index), kSamplesForms)));
  } else if (&sender == &c_.SpectrDiscrSpin) {
    c_.SpectrDiscrLabel.SetCaption(
        std::string(PluralForm(c_.SpectrDiscrSpin.Value(), kSamplesForms)));
  }
}

void SetupPageHandlers::EndOfSetupEdit(vcl::Component& sender) {
  // A sender outside the table finds no row, and nothing happens.
  for (const EditRow& row : kEdits) {
    vcl::Edit& edit = c_.*row.edit;
    if (&sender != &edit) continue;
    if (ValidValue(edit)) return;
    std::string message(row.invalidMessage);
    const double v = text::StrToFloatLoose(edit.Text());
    // The extra sentence is added only when the value is positive yet still refused, so it can
    // only be the minimum that was missed; %g prints that minimum.
    if (&edit == &c_.EpsilonEdit && text::IsPositiveValue(v)) {
      message += text::Format(".\nПогрешность аппроксимации не может быть меньше %g мм",
                              kMinApproximationError);
    }
    // The message comes first, then the page is brought forward, and last the edit gets focus with
    // all of its text selected so it can be typed over.
    b_.Boxes.ShowMessage({message, {}, vcl::MsgIcon::kNone, vcl::MsgButtons::kOk});
    if (b_.ShowSetupPage) b_.ShowSetupPage();
    edit.SetFocus();
    edit.SelectAll();
    return;
  }
}

void SetupPageHandlers::MinFreqRadioClick(vcl::Component& /*sender*/) {
  FreqRadioClick(c_.MinFreqManualRadio, c_.MinFreqEdit, c_.MinFreqLabel);
}

void SetupPageHandlers::MaxFreqRadioClick(vcl::Component& /*sender*/) {
  FreqRadioClick(c_.MaxFreqManualRadio, c_.MaxFreqEdit, c_.MaxFreqLabel);
}

void SetupPageHandlers::SynapLayerSizeComboChange(vcl::Component& /*sender*/) {
  const int least = c_.SynapLayer1SizeCombo.ItemIndex() - 2;
  // Layer 2's index is never below layer 1's index minus 2. For example, with layer 1 at 5 and
  // layer 2 at 1, layer 2 moves up to 3.
  if (c_.SynapLayer2SizeCombo.ItemIndex() < least) c_.SynapLayer2SizeCombo.SetItemIndex(least);
}

void SetupPageHandlers::AnimationCheckClick(vcl::Component& sender) {
  const bool a = c_.AnimationCheck.Checked();
  c_.AnimationPixelFormatLabel.SetEnabled(a);
  c_.AnimationPixelFormatCombo.SetEnabled(a);
  c_.AnimationPixelFormatCombo.SetColor(a ? vcl::clWindow : vcl::clBtnFace);
  // When animation is off the font takes the same colour as the background, which hides the
  // combo's text.
  c_.AnimationPixelFormatCombo.SetFontColor(a ? vcl::clWindowText : vcl::clBtnFace);
  for (vcl::Control* c : {static_cast<vcl::Control*>(&c_.AnimationAreaLabel),
                          static_cast<vcl::Control*>(&c_.AnimationFullRadio),
                          static_cast<vcl::Control*>(&c_.AnimationMediumRadio),
                          static_cast<vcl::Control*>(&c_.AnimationSmallRadio)}) {
    c->SetEnabled(a);
  }
  // The sender is passed on, so the network visualisation switches can follow the animation check.
  if (b_.SynapSpiralCheckClick) b_.SynapSpiralCheckClick(sender);
}

void SetupPageHandlers::ChartFitCheckClick(vcl::Component& /*sender*/) {
  // The check's state is sent as the thick-lines flag, but only when the window has set that
  // callback.
  if (b_.SetChartLinesThick) b_.SetChartLinesThick(c_.ChartFitCheck.Checked());
}

}  // namespace wb
