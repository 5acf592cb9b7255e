#include "app/pages/setup_page.h"

#include <cmath>

#include "app/services/shared_services.h"
#include "app/window/form1.h"
#include "model/settings/run_limits.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"

namespace wb {

namespace {

struct EditRow {
  vcl::Edit TForm1::*edit;
  vcl::Label TForm1::*label;
  std::string_view invalidMessage;
};

const EditRow kEdits[] = {
    {&TForm1::EpsilonEdit, &TForm1::EpsilonLabel,
     "Введено некорректное значение погрешности аппроксимации"},
    {&TForm1::DynamicWindowWidthEdit, &TForm1::DynamicWindowWidthLabel,
     "Введено некорректное значение ширины окна динамического анализа"},
    {&TForm1::DynamicWindowShiftEdit, &TForm1::DynamicWindowShiftLabel,
     "Введено некорректное значение шага сдвига окна динамического анализа"},
    {&TForm1::MinFreqEdit, &TForm1::MinFreqLabel,
     "Введено некорректное значение нижней границы анализируемой частотной полосы"},
    {&TForm1::MaxFreqEdit, &TForm1::MaxFreqLabel,
     "Введено некорректное значение верхней границы анализируемой частотной полосы"},
};

constexpr std::string_view kMillimetres = "мм";
constexpr std::string_view kHertz = "Гц";

void FreqRadioClick(vcl::RadioButton& manual, vcl::Edit& edit, vcl::Label& label) {
  const bool on = manual.Enabled() && manual.Checked();
  edit.SetEnabled(on);
  edit.SetColor(on ? vcl::clWindow : vcl::clBtnFace);
  label.SetEnabled(on);
}

}  // namespace

std::string_view PluralForm(double value, const PluralForms& forms) {
  if (value != std::trunc(value)) return forms.few;
  const double n = std::fabs(std::nearbyint(value));
  const auto mod10 = static_cast<int>(std::fmod(n, 10.0));
  const auto mod100 = static_cast<int>(std::fmod(n, 100.0));
  if (mod10 == 1 && mod100 != 11) return forms.one;
  if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return forms.few;
  return forms.many;
}

void SetupPageHandlers::HookEvents() {
  auto bind = [this](void (SetupPageHandlers::*handler)(vcl::Component&)) {
    return [this, handler](vcl::Component& sender) { (this->*handler)(sender); };
  };
  for (const EditRow& row : kEdits) {
    (f_.*row.edit).OnChange.Add(bind(&SetupPageHandlers::EditSetup));
    (f_.*row.edit).OnExit.Add(bind(&SetupPageHandlers::EndOfSetupEdit));
  }
  f_.DynamicWindowSizeCombo.OnChange.Add(bind(&SetupPageHandlers::EditSetup));
  f_.SpectrDiscrSpin.OnChange.Add(bind(&SetupPageHandlers::EditSetup));
  f_.MinFreqAutoRadio.OnClick.Add(bind(&SetupPageHandlers::MinFreqRadioClick));
  f_.MinFreqManualRadio.OnClick.Add(bind(&SetupPageHandlers::MinFreqRadioClick));
  f_.MaxFreqAutoRadio.OnClick.Add(bind(&SetupPageHandlers::MaxFreqRadioClick));
  f_.MaxFreqManualRadio.OnClick.Add(bind(&SetupPageHandlers::MaxFreqRadioClick));
  f_.SynapLayer1SizeCombo.OnChange.Add(bind(&SetupPageHandlers::SynapLayerSizeComboChange));
  f_.SynapLayer2SizeCombo.OnChange.Add(bind(&SetupPageHandlers::SynapLayerSizeComboChange));
  f_.AnimationCheck.OnClick.Add(bind(&SetupPageHandlers::AnimationCheckClick));
  f_.ChartFitCheck.OnClick.Add(bind(&SetupPageHandlers::ChartFitCheckClick));
}

// The approximation error must also be one the program can use (not below a micrometre).
bool SetupPageHandlers::ValidValue(const vcl::Edit& edit) const {
  const double v = text::StrToFloatLoose(edit.Text());
  if (&edit == &f_.EpsilonEdit) return IsUsableApproximationError(v);
  return text::IsPositiveValue(v);
}

void SetupPageHandlers::CheckEdit(vcl::Edit& edit, vcl::Label& label, std::string_view unit) {
  const bool valid = ValidValue(edit);
  edit.SetColor(valid ? vcl::clWindow : vcl::clRed);
  label.SetCaption(valid ? std::string(unit) : std::string());
}

void SetupPageHandlers::EditSetup(vcl::Component& sender) {
  if (&sender == &f_.EpsilonEdit) {
    if (ValidValue(f_.EpsilonEdit)) f_.Epsilon = text::StrToFloatLoose(f_.EpsilonEdit.Text());
    CheckEdit(f_.EpsilonEdit, f_.EpsilonLabel, kMillimetres);
  } else if (&sender == &f_.DynamicWindowWidthEdit || &sender == &f_.DynamicWindowShiftEdit) {
    const bool width = &sender == &f_.DynamicWindowWidthEdit;
    vcl::Edit& edit = width ? f_.DynamicWindowWidthEdit : f_.DynamicWindowShiftEdit;
    const double v = text::StrToFloatLoose(edit.Text());
    CheckEdit(edit, width ? f_.DynamicWindowWidthLabel : f_.DynamicWindowShiftLabel,
              text::IsPositiveValue(v) ? PluralForm(v, kSecondsForms) : std::string_view());
  } else if (&sender == &f_.MinFreqEdit) {
    CheckEdit(f_.MinFreqEdit, f_.MinFreqLabel, kHertz);
  } else if (&sender == &f_.MaxFreqEdit) {
    CheckEdit(f_.MaxFreqEdit, f_.MaxFreqLabel, kHertz);
  } else if (&sender == &f_.DynamicWindowSizeCombo) {
    const int index = f_.DynamicWindowSizeCombo.ItemIndex();
    if (index < 0 || index > 30) return;  // no item chosen: nothing to name
    f_.DynamicWindowSizeLabel.SetCaption(
        std::string(PluralForm(static_cast<double>(1 << index), kSamplesForms)));
  } else if (&sender == &f_.SpectrDiscrSpin) {
    f_.SpectrDiscrLabel.SetCaption(
        std::string(PluralForm(f_.SpectrDiscrSpin.Value(), kSamplesForms)));
  }
}

void SetupPageHandlers::EndOfSetupEdit(vcl::Component& sender) {
  for (const EditRow& row : kEdits) {
    vcl::Edit& edit = f_.*row.edit;
    if (&sender != &edit) continue;
    if (ValidValue(edit)) return;
    std::string message(row.invalidMessage);
    const double v = text::StrToFloatLoose(edit.Text());
    if (&edit == &f_.EpsilonEdit && text::IsPositiveValue(v)) {
      message += text::Format(".\nПогрешность аппроксимации не может быть меньше %g мм",
                              kMinApproximationError);
    }
    f_.Ports().boxes.ShowMessage({message, {}, vcl::MsgIcon::kNone, vcl::MsgButtons::kOk});
    f_.PageControl1.SetActivePage(&f_.SetupPage);
    edit.SetFocus();
    edit.SelectAll();
    return;
  }
}

void SetupPageHandlers::MinFreqRadioClick(vcl::Component& /*sender*/) {
  FreqRadioClick(f_.MinFreqManualRadio, f_.MinFreqEdit, f_.MinFreqLabel);
}

void SetupPageHandlers::MaxFreqRadioClick(vcl::Component& /*sender*/) {
  FreqRadioClick(f_.MaxFreqManualRadio, f_.MaxFreqEdit, f_.MaxFreqLabel);
}

void SetupPageHandlers::SynapLayerSizeComboChange(vcl::Component& /*sender*/) {
  const int least = f_.SynapLayer1SizeCombo.ItemIndex() - 2;
  if (f_.SynapLayer2SizeCombo.ItemIndex() < least) f_.SynapLayer2SizeCombo.SetItemIndex(least);
}

void SetupPageHandlers::AnimationCheckClick(vcl::Component& sender) {
  const bool a = f_.AnimationCheck.Checked();
  f_.AnimationPixelFormatLabel.SetEnabled(a);
  f_.AnimationPixelFormatCombo.SetEnabled(a);
  f_.AnimationPixelFormatCombo.SetColor(a ? vcl::clWindow : vcl::clBtnFace);
  f_.AnimationPixelFormatCombo.SetFontColor(a ? vcl::clWindowText : vcl::clBtnFace);
  for (vcl::Control* c : {static_cast<vcl::Control*>(&f_.AnimationAreaLabel),
                          static_cast<vcl::Control*>(&f_.AnimationFullRadio),
                          static_cast<vcl::Control*>(&f_.AnimationMediumRadio),
                          static_cast<vcl::Control*>(&f_.AnimationSmallRadio)}) {
    c->SetEnabled(a);
  }
  f_.SynapSpiralCheckClick(sender);
}

void SetupPageHandlers::ChartFitCheckClick(vcl::Component& /*sender*/) {
  const bool thick = f_.ChartFitCheck.Checked();
  auto width = [thick](chart::Series* s, int thickWidth, int thinWidth) {
    if (s) s->SetLineWidth(thick ? thickWidth : thinWidth);
  };
  auto points = [thick](chart::PointSeries* s, int thickSize, int thinSize) {
    if (s) s->SetPointSize(thick ? thickSize : thinSize);
  };
  width(f_.ForceSeries, 3, 1);
  width(f_.ForceToolLimitSeries, 4, 3);
  width(f_.ForceSpindelLimitSeries, 4, 3);
  for (chart::Axis* axis : {&f_.ForceChart.LeftAxis(), &f_.ForceChart.BottomAxis()}) {
    axis->AxisPen().width = thick ? 3 : 1;
    axis->LabelFont().bold = thick;
  }
  f_.ToolShape.SetPenWidth(thick ? 3 : 2);
  bool anyPocket = false;
  for (int i = 0; i < f_.PocketTreeView.TopCount(); ++i) {
    if (const TPocketData* p = PocketTree::PocketOf(f_.PocketTreeView.TopItem(i))) {
      anyPocket = true;
      width(p->GeometrySeries, 3, 2);
    }
  }
  if (anyPocket) width(f_.PathSeries, 3, 1);
  width(f_.ContourSeries, 3, 1);
  width(f_.ExtremumSeries2b, 4, 2);
  points(f_.ExtremumSeries0a, 4, 2);
  points(f_.ExtremumSeries0b, 4, 2);
  points(f_.ExtremumSeries1, 6, 3);
  points(f_.SpiralSeries1, 3, 1);
  points(f_.SpiralSeries2, 1, 1);
  points(f_.SpiralSeries3, 1, 1);
  width(f_.EngageLineSeries, 3, 2);
  width(f_.CNCMillingSeries, 4, 1);
  width(f_.CNCRapidSeries, 4, 1);
}

}  // namespace wb
