/*
 * Gathers every Setup page control as a named member, each built with its own name as text.
 * BuildSetupPage places them, sets their captions, hints, items and first values, and sizes each
 * group from its contents. The resize handlers then keep the two columns and their groups fitted
 * to the page. HookSetupResizes is what ties those handlers to the page, its panels and its scroll
 * boxes.
 */
#pragma once
// The controls of the Setup page (accuracy, strategies, presentation, emulation and the
// spectral analysis), how they are laid out, and the page's resize rules. The window
// aggregates them; the Setup page's handlers, the settings binding and the run read them.

#include "platform/vcl/vcl.h"

namespace wb {

// Owns its controls by value. Build and resize code reaches them directly as members rather than
// through lookups.
struct SetupPageControls {
  // Lays the controls out on the page, with their captions, hints, items and first values.
  void BuildSetupPage();

  // The page's resize rules: two columns, each a bevel around a scroll box of groups.
  void SetupPageResize(vcl::Component& sender);
  // Refits panel 1's bevel and scroll box to the panel.
  void SetupPanel1Resize(vcl::Component& sender);
  // Sets panel 2's bevel and scroll box from the panel's client size.
  void SetupPanel2Resize(vcl::Component& sender);
  // Keeps the three left-column groups at one common width.
  void SetupScrollBox1Resize(vcl::Component& sender);
  // Keeps the two right-column groups at one common width.
  void SetupScrollBox2Resize(vcl::Component& sender);
  // Hooks the resize rules onto the page, its panels and its boxes.
  void HookSetupResizes();

  vcl::TabSheet SetupPage{"SetupPage"};
  vcl::Panel SetupPanel1{"SetupPanel1"};
  // Docked at the left of SetupPage, 400 pixels wide when built; SetupPageResize then passes it to
  // layout::SplitInHalves with the splitter.
  vcl::Splitter SetupSplitter{"SetupSplitter"};
  vcl::Panel SetupPanel2{"SetupPanel2"};
  vcl::Bevel SetupBevel1{"SetupBevel1"};
  // Holds the accuracy, strategy and presentation groups, stacked top to bottom.
  vcl::ScrollBox SetupScrollBox1{"SetupScrollBox1"};
  vcl::Bevel SetupBevel2{"SetupBevel2"};
  // Holds the emulation and spectrum groups.
  vcl::ScrollBox SetupScrollBox2{"SetupScrollBox2"};

  vcl::GroupBox AccuracyGroup{"AccuracyGroup"};
  vcl::Label EpsilonCaption{"EpsilonCaption"};
  vcl::Edit EpsilonEdit{"EpsilonEdit"};
  vcl::Label EpsilonLabel{"EpsilonLabel"};
  vcl::Label SynapLayer1SizeCaption{"SynapLayer1SizeCaption"};
  // Its items are cell counts written as text.
  vcl::ComboBox SynapLayer1SizeCombo{"SynapLayer1SizeCombo"};
  vcl::Label SynapLayer1SizeUnit{"SynapLayer1SizeUnit"};
  vcl::Label SynapLayer2SizeCaption{"SynapLayer2SizeCaption"};
  vcl::ComboBox SynapLayer2SizeCombo{"SynapLayer2SizeCombo"};
  vcl::Label SynapLayer2SizeUnit{"SynapLayer2SizeUnit"};

  vcl::GroupBox StrategyGroup{"StrategyGroup"};
  vcl::CheckBox ZigZagCheck{"ZigZagCheck"};
  vcl::CheckBox ZigCheck{"ZigCheck"};
  vcl::CheckBox TrochoidalCheck{"TrochoidalCheck"};
  vcl::CheckBox OffsetOutCheck{"OffsetOutCheck"};
  vcl::CheckBox OffsetInCheck{"OffsetInCheck"};
  vcl::CheckBox LoopCheck{"LoopCheck"};
  vcl::CheckBox SynapSpiral1Check{"SynapSpiral1Check"};
  vcl::CheckBox SynapSpiral2Check{"SynapSpiral2Check"};
  vcl::CheckBox SynapOffsetCheck{"SynapOffsetCheck"};
  vcl::CheckBox NonRecalcCheck{"NonRecalcCheck"};

  vcl::GroupBox PresentationGroup{"PresentationGroup"};
  vcl::CheckBox AnimationCheck{"AnimationCheck"};
  vcl::Label AnimationPixelFormatLabel{"AnimationPixelFormatLabel"};
  vcl::ComboBox AnimationPixelFormatCombo{"AnimationPixelFormatCombo"};
  vcl::Label AnimationAreaLabel{"AnimationAreaLabel"};
  // Placed in the order Full, Small, Medium, which differs from the member order. Medium is
  // checked first.
  vcl::RadioButton AnimationFullRadio{"AnimationFullRadio"};
  vcl::RadioButton AnimationMediumRadio{"AnimationMediumRadio"};
  vcl::RadioButton AnimationSmallRadio{"AnimationSmallRadio"};
  vcl::CheckBox ChartFitCheck{"ChartFitCheck"};

  vcl::GroupBox EmulationGroup{"EmulationGroup"};
  vcl::Label EmulationArraySizeCaption{"EmulationArraySizeCaption"};
  // Limited to 1..128 during the build.
  vcl::SpinEdit EmulationArraySizeSpin{"EmulationArraySizeSpin"};
  vcl::Label EmulationArraySizeUnit{"EmulationArraySizeUnit"};
  vcl::CheckBox OverloadProtectionCheck{"OverloadProtectionCheck"};

  vcl::GroupBox SpectrGroup{"SpectrGroup"};
  // These groups are unnamed and are declared ahead of the radios, so by member order they are
  // destroyed after them. Each joins one band's automatic and manual radio.
  vcl::RadioButtonGroup MinFreqRadios;
  vcl::RadioButtonGroup MaxFreqRadios;
  vcl::Label MinFreqCaption{"MinFreqCaption"};
  vcl::RadioButton MinFreqAutoRadio{"MinFreqAutoRadio"};
  vcl::RadioButton MinFreqManualRadio{"MinFreqManualRadio"};
  vcl::Edit MinFreqEdit{"MinFreqEdit"};
  vcl::Label MinFreqLabel{"MinFreqLabel"};
  vcl::Label MaxFreqCaption{"MaxFreqCaption"};
  vcl::RadioButton MaxFreqAutoRadio{"MaxFreqAutoRadio"};
  vcl::RadioButton MaxFreqManualRadio{"MaxFreqManualRadio"};
  vcl::Edit MaxFreqEdit{"MaxFreqEdit"};
  vcl::Label MaxFreqLabel{"MaxFreqLabel"};
  vcl::Label SpectrDiscrCaption{"SpectrDiscrCaption"};
  vcl::SpinEdit SpectrDiscrSpin{"SpectrDiscrSpin"};
  vcl::Label SpectrDiscrLabel{"SpectrDiscrLabel"};
  // A second caption placed under the spin, following its unit label.
  vcl::Label SpectrDiscrTail{"SpectrDiscrTail"};
  vcl::Label SpectrGammaCaption{"SpectrGammaCaption"};
  vcl::ComboBox SpectrGammaCombo{"SpectrGammaCombo"};
  vcl::CheckBox SpectrSmoothCheck{"SpectrSmoothCheck"};
  vcl::Label DynamicWindowWidthCaption{"DynamicWindowWidthCaption"};
  vcl::Edit DynamicWindowWidthEdit{"DynamicWindowWidthEdit"};
  vcl::Label DynamicWindowWidthLabel{"DynamicWindowWidthLabel"};
  vcl::Label DynamicWindowSizeCaption{"DynamicWindowSizeCaption"};
  // Its items are the powers of two from 1 to 131072.
  vcl::ComboBox DynamicWindowSizeCombo{"DynamicWindowSizeCombo"};
  vcl::Label DynamicWindowSizeLabel{"DynamicWindowSizeLabel"};
  vcl::Label DynamicWindowShiftCaption{"DynamicWindowShiftCaption"};
  vcl::Edit DynamicWindowShiftEdit{"DynamicWindowShiftEdit"};
  vcl::Label DynamicWindowShiftLabel{"DynamicWindowShiftLabel"};
  vcl::Label WindowMethodCaption{"WindowMethodCaption"};
  vcl::ComboBox WindowMethodCombo{"WindowMethodCombo"};

 private:
  // Called from BuildSetupPage, first for the left column and then for the right.
  void BuildSetupColumn1();
  void BuildSetupColumn2();
};

}  // namespace wb
