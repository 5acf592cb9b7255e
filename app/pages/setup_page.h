#pragma once
// The Setup page's handlers: the checked edits with their unit labels, the frequency radios,
// the network layer sizes, the clip options and the line widths for clips. The snapshot of
// the Setup values the engines read is the settings binding's (ReadSetupSnapshot).

#include <functional>
#include <string>
#include <string_view>

#include "app/controls/setup_controls.h"
#include "platform/vcl/vcl.h"

namespace wb {

// Russian unit forms after a positive number: one (1, 21), few (2..4, 22, and any fraction),
// many (5..20, 11..14).
struct PluralForms {
  std::string_view one, few, many;
};
inline constexpr PluralForms kSecondsForms{"секунда", "секунды", "секунд"};
inline constexpr PluralForms kSamplesForms{"отсчет", "отсчета", "осчетов"};
std::string_view PluralForm(double value, const PluralForms& forms);

// What the handlers work on beyond the page's own controls.
struct SetupPageBinding {
  SetupPageControls& Controls;
  // The window's approximation error, kept in step with a valid EpsilonEdit.
  double& Epsilon;
  vcl::MessageBoxPort& Boxes;
  // Brings the Setup page to the front (where a refused value is put right).
  std::function<void()> ShowSetupPage;
  // The clip switch changed: the network visualisation switches follow it.
  std::function<void(vcl::Component&)> SynapSpiralCheckClick;
  // Thick or thin lines on the window's charts.
  std::function<void(bool thick)> SetChartLinesThick;
};

class SetupPageHandlers {
 public:
  explicit SetupPageHandlers(SetupPageBinding binding) : b_(std::move(binding)), c_(b_.Controls) {}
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
  SetupPageBinding b_;
  SetupPageControls& c_;
};

}  // namespace wb
