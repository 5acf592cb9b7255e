#pragma once
// The Setup page's handlers: the checked edits with their unit labels, the frequency radios,
// the network layer sizes, the clip options and the line widths for clips. The snapshot of
// the Setup values the engines read is the settings binding's (ReadSetupSnapshot).

#include <string>
#include <string_view>

#include "platform/vcl/vcl.h"

namespace wb {

class TForm1;

// Russian unit forms after a positive number: one (1, 21), few (2..4, 22, and any fraction),
// many (5..20, 11..14).
struct PluralForms {
  std::string_view one, few, many;
};
inline constexpr PluralForms kSecondsForms{"секунда", "секунды", "секунд"};
inline constexpr PluralForms kSamplesForms{"отсчет", "отсчета", "осчетов"};
std::string_view PluralForm(double value, const PluralForms& forms);

class SetupPageHandlers {
 public:
  explicit SetupPageHandlers(TForm1& form) : f_(form) {}
  SetupPageHandlers(const SetupPageHandlers&) = delete;
  SetupPageHandlers& operator=(const SetupPageHandlers&) = delete;

  // Hooks the handlers onto the page's controls; before the settings are read into them.
  void HookEvents();

  void EditSetup(vcl::Component& sender);
  void EndOfSetupEdit(vcl::Component& sender);
  void MinFreqRadioClick(vcl::Component& sender);
  void MaxFreqRadioClick(vcl::Component& sender);
  void SynapLayerSizeComboChange(vcl::Component& sender);
  void AnimationCheckClick(vcl::Component& sender);
  void ChartFitCheckClick(vcl::Component& sender);

 private:
  bool ValidValue(const vcl::Edit& edit) const;
  void CheckEdit(vcl::Edit& edit, vcl::Label& label, std::string_view unit);
  TForm1& f_;
};

}  // namespace wb
