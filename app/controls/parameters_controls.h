/*
 * Declares the Parameters page's controls as named members, the methods that lay them out and
 * resize them, and the recommendation values taken from the settings file. BuildParametersPage
 * must run first: it parents every control, sets captions, ranges, items and first values, and
 * gives each group its height from its rows. HookParametersResizes then ties the five resize rules
 * to the page, its two panels and its two scroll boxes. The rules read the positions and sizes the
 * build set, so they give the intended layout only after it. The recommendation fields are plain
 * values, separate from the controls that show them.
 */
#pragma once
// The controls of the Parameters page (machine, material, recommendations and tool material
// at the left; the pocket, its tool, cutting data and forecast at the right), how they are
// laid out, the page's resize rules, and the recommendations read at start. The window
// aggregates them; the page's handlers, the settings binding and the pocket tree read them.

#include <cstdint>

#include "platform/vcl/vcl.h"

namespace wb {

struct ParametersPageControls {
  // Lays the controls out on the page, with their captions, items and first values.
  void BuildParametersPage();

  // The page's resize rules: two columns, each a bevel around a scroll box of groups.
  void ParametersPageResize(vcl::Component& sender);
  // Fits the left column's bevel and scroll box to the panel's client area through FitLeftColumn.
  void ParametersPanel1Resize(vcl::Component& sender);
  // Widens the machine, material, recommendation and tool-material groups to the scroll box, at
  // least 290, then fits the subgroups inside them.
  void ParametersScrollBox1Resize(vcl::Component& sender);
  // Centres the Apply key at the panel's bottom and fits the bevel and the scroll box into the
  // space above it.
  void ParametersPanel2Resize(vcl::Component& sender);
  // Widens the pocket, tool and operation groups to the scroll box, at least 310, then fits the
  // operation's subgroups inside it.
  void ParametersScrollBox2Resize(vcl::Component& sender);
  // Hooks the resize rules onto the page, its panels and its boxes.
  void HookParametersResizes();

  // The recommendations as the settings file gave them: what Cancel of a propagation puts back.
  bool CutSpeedRecommendationAuto = true;
  // Cutting speed in the unit its field shows, metres per minute; the build leaves the edit's text
  // unset.
  double CutSpeedRecommendation = 100;
  bool CutDepthRecommendationAuto = true;
  // A percentage of the tool diameter D; the matching spin starts at this 100 and takes 1 to
  // 99999.
  std::int32_t CutDepthRecommendation = 100;
  bool CutStepRecommendationAuto = true;
  // Also a percentage of D; the spin starts at this 7 and is held to 1..100.
  std::int32_t CutStepRecommendation = 7;
  bool SafetyDistanceRecommendationAuto = true;
  // Millimetres, the unit of its field.
  double SafetyDistanceRecommendation = 3.0;
  bool EngagesRecommendationAuto = true;
  // An item index into the engagement combo, whose items come from kEngageItems; 2 is the third
  // item and matches the index the build selects.
  std::int32_t EngagesTypeRecommendation = 2;
  // Degrees; its spin takes 0..90 and starts at this 5.
  std::int32_t EngagesAngleRecommendation = 5;
  // A percentage of D; its spin takes 1..100 and starts at this 90.
  std::int32_t EngagesSpiralRecommendation = 90;
  bool FilletsRecommendationAuto = true;
  // An item index into the fillet combo; 0 is its first item, as the build selects.
  std::int32_t FilletsTypeRecommendation = 0;
  // Millimetres, the unit of the fillet radius field.
  double FilletsRadiusRecommendation = 8.0;

  vcl::TabSheet ParametersPage{"ParametersPage"};

  // Parameters page: left column.
  vcl::Panel ParametersPanel1{"ParametersPanel1"};
  // A 4-pixel splitter docked left right after the first panel, at x 290 once the build runs; the
  // second panel takes the rest of the page.
  vcl::Splitter ParametersSplitter{"ParametersSplitter"};
  vcl::Panel ParametersPanel2{"ParametersPanel2"};
  // A bevel framing a scroll box that holds the left column's groups; ParametersPanel1Resize
  // recomputes both from the panel's client size.
  vcl::Bevel ParametersBevel1{"ParametersBevel1"};
  vcl::ScrollBox ParametersScrollBox1{"ParametersScrollBox1"};
  // Holds the four machine rows, then the spindle and blank resonance groups stacked under them.
  vcl::GroupBox MachineGroup{"MachineGroup"};
  vcl::Label RapidCaption{"RapidCaption"};
  vcl::Edit RapidEdit{"RapidEdit"};
  vcl::Label RapidLabel{"RapidLabel"};
  vcl::Label AccelerationCaption{"AccelerationCaption"};
  vcl::Edit MaxFeedAccelerationEdit{"MaxFeedAccelerationEdit"};
  vcl::Label AccelerationLabel{"AccelerationLabel"};
  vcl::Label SpindelPowerCaption{"SpindelPowerCaption"};
  vcl::Edit SpindelPowerEdit{"SpindelPowerEdit"};
  vcl::Label SpindelPowerLabel{"SpindelPowerLabel"};
  vcl::Label SpindelEfficiencyCaption{"SpindelEfficiencyCaption"};
  vcl::SpinEdit SpindelEfficiencySpin{"SpindelEfficiencySpin"};
  vcl::Label SpindelEfficiencyLabel{"SpindelEfficiencyLabel"};
  // Each resonance group carries a check at its top and two rows, frequency and friction, starting
  // at 28.
  vcl::GroupBox SpindelResonanceGroup{"SpindelResonanceGroup"};
  vcl::CheckBox SpindelCheck{"SpindelCheck"};
  // Captions the spindle resonance's frequency row; Label48 captions its friction row, and Label49
  // and Label53 do the same inside BlankResonanceGroup.
  vcl::Label Label46{"Label46"};
  vcl::Edit SpindelFreqEdit{"SpindelFreqEdit"};
  vcl::Label SpindelFreqLabel{"SpindelFreqLabel"};
  vcl::Label Label48{"Label48"};
  vcl::Edit SpindelFrictEdit{"SpindelFrictEdit"};
  vcl::Label SpindelFrictLabel{"SpindelFrictLabel"};
  vcl::GroupBox BlankResonanceGroup{"BlankResonanceGroup"};
  vcl::CheckBox BlankCheck{"BlankCheck"};
  vcl::Label Label49{"Label49"};
  vcl::Edit BlankFreqEdit{"BlankFreqEdit"};
  vcl::Label BlankFreqLabel{"BlankFreqLabel"};
  vcl::Label Label53{"Label53"};
  vcl::Edit BlankFrictEdit{"BlankFrictEdit"};
  vcl::Label BlankFrictLabel{"BlankFrictLabel"};
  // The material combo on a row of its own, then hardness, Kc1 and mc fields, all three read only.
  vcl::GroupBox BlankGroup{"BlankGroup"};
  vcl::ComboBox MaterialCombo{"MaterialCombo"};
  vcl::Label MaterialHBCaption{"MaterialHBCaption"};
  vcl::Edit MaterialHBEdit{"MaterialHBEdit"};
  vcl::Label MaterialKc1Caption{"MaterialKc1Caption"};
  vcl::Edit MaterialKc1Edit{"MaterialKc1Edit"};
  vcl::Label MaterialKc1Label{"MaterialKc1Label"};
  vcl::Label MaterialMcCaption{"MaterialMcCaption"};
  vcl::Edit MaterialMcEdit{"MaterialMcEdit"};
  // Holds six subgroups, each an automatic and a manual radio with the value beside the manual
  // one; its height is the sum of theirs.
  vcl::GroupBox RecommendationGroup{"RecommendationGroup"};
  vcl::GroupBox CutSpeedRecommendationGroup{"CutSpeedRecommendationGroup"};
  vcl::RadioButton CutSpeedRecommendationAutoRadio{"CutSpeedRecommendationAutoRadio"};
  vcl::RadioButton CutSpeedRecommendationManualRadio{"CutSpeedRecommendationManualRadio"};
  vcl::Edit CutSpeedRecommendationEdit{"CutSpeedRecommendationEdit"};
  vcl::Label CutSpeedRecommendationLabel{"CutSpeedRecommendationLabel"};
  vcl::GroupBox CutDepthRecommendationGroup{"CutDepthRecommendationGroup"};
  vcl::RadioButton CutDepthRecommendationAutoRadio{"CutDepthRecommendationAutoRadio"};
  vcl::RadioButton CutDepthRecommendationManualRadio{"CutDepthRecommendationManualRadio"};
  // The depth spin takes 1..99999 and starts at 100; the step spin below takes 1..100 and starts
  // at 7.
  vcl::SpinEdit CutDepthRecommendationSpin{"CutDepthRecommendationSpin"};
  vcl::Label CutDepthRecommendationUnit{"CutDepthRecommendationUnit"};
  vcl::GroupBox StepRecommendationGroup{"StepRecommendationGroup"};
  vcl::RadioButton CutStepRecommendationAutoRadio{"CutStepRecommendationAutoRadio"};
  vcl::RadioButton CutStepRecommendationManualRadio{"CutStepRecommendationManualRadio"};
  vcl::SpinEdit CutStepRecommendationSpin{"CutStepRecommendationSpin"};
  vcl::Label CutStepRecommendationUnit{"CutStepRecommendationUnit"};
  vcl::GroupBox SafetyDistanceRecommendationGroup{"SafetyDistanceRecommendationGroup"};
  vcl::RadioButton SafetyDistanceRecommendationAutoRadio{"SafetyDistanceRecommendationAutoRadio"};
  vcl::RadioButton SafetyDistanceRecommendationManualRadio{
      "SafetyDistanceRecommendationManualRadio"};
  vcl::Edit SafetyDistanceRecommendationEdit{"SafetyDistanceRecommendationEdit"};
  vcl::Label SafetyDistanceRecommendationLabel{"SafetyDistanceRecommendationLabel"};
  vcl::GroupBox EngagesRecommendationGroup{"EngagesRecommendationGroup"};
  vcl::RadioButton EngagesRecommendationAutoRadio{"EngagesRecommendationAutoRadio"};
  vcl::RadioButton EngagesRecommendationManualRadio{"EngagesRecommendationManualRadio"};
  // Its items are kEngageItems, the same list EngagesTypeCombo gets, so an index means one choice
  // on both.
  vcl::ComboBox EngagesTypeRecommendationCombo{"EngagesTypeRecommendationCombo"};
  vcl::Label EngagesAngleRecommendationCaption{"EngagesAngleRecommendationCaption"};
  vcl::SpinEdit EngagesAngleRecommendationSpin{"EngagesAngleRecommendationSpin"};
  vcl::Label EngagesAngleRecommendationUnit{"EngagesAngleRecommendationUnit"};
  vcl::Label EngagesSpiralRecommendationCaption{"EngagesSpiralRecommendationCaption"};
  vcl::SpinEdit EngagesSpiralRecommendationSpin{"EngagesSpiralRecommendationSpin"};
  vcl::Label EngagesSpiralRecommendationUnit{"EngagesSpiralRecommendationUnit"};
  vcl::GroupBox FilletsRecommendationGroup{"FilletsRecommendationGroup"};
  vcl::RadioButton FilletsRecommendationAutoRadio{"FilletsRecommendationAutoRadio"};
  vcl::RadioButton FilletsRecommendationManualRadio{"FilletsRecommendationManualRadio"};
  vcl::ComboBox FilletsTypeRecommendationCombo{"FilletsTypeRecommendationCombo"};
  vcl::Label FilletsRadiusRecommendationCaption{"FilletsRadiusRecommendationCaption"};
  vcl::Edit FilletsRadiusRecommendationEdit{"FilletsRadiusRecommendationEdit"};
  vcl::Label FilletsRadiusRecommendationLabel{"FilletsRadiusRecommendationLabel"};
  // The last group of the left column; its units are 80 wide to fit their longer text.
  vcl::GroupBox ToolMaterialGroup{"ToolMaterialGroup"};
  vcl::Label ToolMaterialYoungCaption{"ToolMaterialYoungCaption"};
  vcl::Edit ToolMaterialYoungEdit{"ToolMaterialYoungEdit"};
  vcl::Label ToolMaterialYoungLabel{"ToolMaterialYoungLabel"};
  vcl::Label ToolMaterialLimitStressCaption{"ToolMaterialLimitStressCaption"};
  vcl::Edit ToolMaterialLimitStressEdit{"ToolMaterialLimitStressEdit"};
  vcl::Label ToolMaterialLimitStressLabel{"ToolMaterialLimitStressLabel"};

  // Parameters page: right column.
  vcl::Button ApplyParametersKey{"ApplyParametersKey"};
  // The right column's bevel and scroll box sit above ApplyParametersKey; ParametersPanel2Resize
  // sizes them from the key's top.
  vcl::Bevel ParametersBevel2{"ParametersBevel2"};
  vcl::ScrollBox ParametersScrollBox2{"ParametersScrollBox2"};
  // Shows the pocket's area, depth, volume, corner radius and floor radius; all five edits are
  // read only.
  vcl::GroupBox PocketGroup{"PocketGroup"};
  vcl::Label PocketSCaption{"PocketSCaption"};
  vcl::Edit PocketSEdit{"PocketSEdit"};
  vcl::Label PocketSLabel{"PocketSLabel"};
  vcl::Label PocketHCaption{"PocketHCaption"};
  vcl::Edit PocketHEdit{"PocketHEdit"};
  vcl::Label PocketHLabel{"PocketHLabel"};
  vcl::Label PocketVCaption{"PocketVCaption"};
  vcl::Edit PocketVEdit{"PocketVEdit"};
  vcl::Label PocketVLabel{"PocketVLabel"};
  vcl::Label PocketRcCaption{"PocketRcCaption"};
  vcl::Edit PocketRcEdit{"PocketRcEdit"};
  vcl::Label PocketRcLabel{"PocketRcLabel"};
  vcl::Label PocketRfCaption{"PocketRfCaption"};
  vcl::Edit PocketRfEdit{"PocketRfEdit"};
  vcl::Label PocketRfLabel{"PocketRfLabel"};
  vcl::GroupBox ToolGroup{"ToolGroup"};
  // Spans the tool group's first row, ahead of the tool's size fields.
  vcl::CheckBox IdentToolCheck{"IdentToolCheck"};
  vcl::Label ToolDCaption{"ToolDCaption"};
  vcl::Edit ToolDEdit{"ToolDEdit"};
  vcl::Label ToolDLabel{"ToolDLabel"};
  vcl::Label ToolR1Caption{"ToolR1Caption"};
  vcl::Edit ToolR1Edit{"ToolR1Edit"};
  vcl::Label ToolR1Label{"ToolR1Label"};
  vcl::Label ToolLCaption{"ToolLCaption"};
  vcl::Edit ToolLEdit{"ToolLEdit"};
  vcl::Label ToolLLabel{"ToolLLabel"};
  vcl::Label ToolFLCaption{"ToolFLCaption"};
  vcl::Edit ToolFLEdit{"ToolFLEdit"};
  vcl::Label ToolFlLabel{"ToolFlLabel"};
  vcl::Label ToolZCaption{"ToolZCaption"};
  // The number of teeth, 1..1024, starting at 1; it has no unit label.
  vcl::SpinEdit ToolZSpin{"ToolZSpin"};
  vcl::Label ToolRgCaption{"ToolRgCaption"};
  // Read only: the compliance is shown, not typed.
  vcl::Edit ToolRgEdit{"ToolRgEdit"};
  vcl::Label ToolRgLabel{"ToolRgLabel"};
  // Holds seven radio subgroups in order, then the forecast group at the running top; its height
  // is set after the forecast closes.
  vcl::GroupBox OperationGroup{"OperationGroup"};
  vcl::GroupBox CutSpeedGroup{"CutSpeedGroup"};
  vcl::RadioButton CutSpeedAutoRadio{"CutSpeedAutoRadio"};
  vcl::RadioButton CutSpeedManualRadio{"CutSpeedManualRadio"};
  vcl::Edit CutSpeedEdit{"CutSpeedEdit"};
  vcl::Label CutSpeedLabel{"CutSpeedLabel"};
  vcl::Label SpindelSpeedCaption{"SpindelSpeedCaption"};
  // Read only; it shares the cutting-speed subgroup's second row, as TableFeedEdit shares the
  // tooth-feed subgroup's.
  vcl::Edit SpindelSpeedEdit{"SpindelSpeedEdit"};
  vcl::Label SpindelSpeedLabel{"SpindelSpeedLabel"};
  vcl::GroupBox ToothFeedGroup{"ToothFeedGroup"};
  vcl::RadioButton ToothFeedAutoRadio{"ToothFeedAutoRadio"};
  vcl::RadioButton ToothFeedManualRadio{"ToothFeedManualRadio"};
  vcl::Edit ToothFeedEdit{"ToothFeedEdit"};
  vcl::Label ToothFeedLabel{"ToothFeedLabel"};
  vcl::Label TableFeedCaption{"TableFeedCaption"};
  vcl::Edit TableFeedEdit{"TableFeedEdit"};
  vcl::Label TableFeedLabel{"TableFeedLabel"};
  vcl::GroupBox CutDepthGroup{"CutDepthGroup"};
  vcl::RadioButton CutDepthAutoRadio{"CutDepthAutoRadio"};
  vcl::RadioButton CutDepthManualRadio{"CutDepthManualRadio"};
  vcl::SpinEdit CutDepthSpin{"CutDepthSpin"};
  vcl::Label CutDepthUnit{"CutDepthUnit"};
  // Takes the second row's label slot at the value column below CutDepthSpin; AeLabel does the
  // same under CutStepSpin. The build sets no caption on either.
  vcl::Label ApLabel{"ApLabel"};
  vcl::GroupBox CutStepGroup{"CutStepGroup"};
  vcl::RadioButton CutStepAutoRadio{"CutStepAutoRadio"};
  vcl::RadioButton CutStepManualRadio{"CutStepManualRadio"};
  vcl::SpinEdit CutStepSpin{"CutStepSpin"};
  vcl::Label CutStepUnit{"CutStepUnit"};
  vcl::Label AeLabel{"AeLabel"};
  vcl::GroupBox SafetyDistanceGroup{"SafetyDistanceGroup"};
  vcl::RadioButton SafetyDistanceAutoRadio{"SafetyDistanceAutoRadio"};
  vcl::RadioButton SafetyDistanceManualRadio{"SafetyDistanceManualRadio"};
  vcl::Edit SafetyDistanceEdit{"SafetyDistanceEdit"};
  vcl::Label SafetyDistanceLabel{"SafetyDistanceLabel"};
  vcl::GroupBox EngagesGroup{"EngagesGroup"};
  vcl::RadioButton EngagesTypeAutoRadio{"EngagesTypeAutoRadio"};
  vcl::RadioButton EngagesTypeManualRadio{"EngagesTypeManualRadio"};
  // Items from kEngageItems, third item selected at build, like the recommendation's combo.
  vcl::ComboBox EngagesTypeCombo{"EngagesTypeCombo"};
  vcl::Label EngagesAngleCaption{"EngagesAngleCaption"};
  vcl::SpinEdit EngagesAngleSpin{"EngagesAngleSpin"};
  vcl::Label EngagesAngleUnit{"EngagesAngleUnit"};
  vcl::Label EngagesSpiralCaption{"EngagesSpiralCaption"};
  vcl::SpinEdit EngagesSpiralSpin{"EngagesSpiralSpin"};
  vcl::Label EngagesSpiralUnit{"EngagesSpiralUnit"};
  vcl::GroupBox FilletsGroup{"FilletsGroup"};
  vcl::RadioButton FilletsTypeAutoRadio{"FilletsTypeAutoRadio"};
  vcl::RadioButton FilletsTypeManualRadio{"FilletsTypeManualRadio"};
  vcl::ComboBox FilletsTypeCombo{"FilletsTypeCombo"};
  vcl::Label FilletsRadiusCaption{"FilletsRadiusCaption"};
  vcl::Edit FilletsRadiusEdit{"FilletsRadiusEdit"};
  vcl::Label FilletsRadiusLabel{"FilletsRadiusLabel"};
  // Seven read-only rows with 90-pixel unit labels; the build gives those units an empty caption.
  vcl::GroupBox ForecastGroup{"ForecastGroup"};
  vcl::Label CutForceForecastCaption{"CutForceForecastCaption"};
  vcl::Edit CutForceForecastEdit{"CutForceForecastEdit"};
  vcl::Label CutForceForecastLabel{"CutForceForecastLabel"};
  vcl::Label CutPowerForecastCaption{"CutPowerForecastCaption"};
  vcl::Edit CutPowerForecastEdit{"CutPowerForecastEdit"};
  vcl::Label CutPowerForecastLabel{"CutPowerForecastLabel"};
  vcl::Label ToolDeformationForecastCaption{"ToolDeformationForecastCaption"};
  vcl::Edit ToolDeformationForecastEdit{"ToolDeformationForecastEdit"};
  vcl::Label ToolDeformationForecastLabel{"ToolDeformationForecastLabel"};
  vcl::Label ToolSigmaForecastCaption{"ToolSigmaForecastCaption"};
  vcl::Edit ToolSigmaForecastEdit{"ToolSigmaForecastEdit"};
  vcl::Label ToolSigmaForecastLabel{"ToolSigmaForecastLabel"};
  vcl::Label ToolTauForecastCaption{"ToolTauForecastCaption"};
  vcl::Edit ToolTauForecastEdit{"ToolTauForecastEdit"};
  vcl::Label ToolTauForecastLabel{"ToolTauForecastLabel"};
  vcl::Label ToolMaxSigmaForecastCaption{"ToolMaxSigmaForecastCaption"};
  vcl::Edit ToolMaxSigmaForecastEdit{"ToolMaxSigmaForecastEdit"};
  vcl::Label ToolMaxSigmaForecastLabel{"ToolMaxSigmaForecastLabel"};
  vcl::Label CutForcePersentForecastCaption{"CutForcePersentForecastCaption"};
  vcl::Edit CutForcePersentForecastEdit{"CutForcePersentForecastEdit"};
  vcl::Label CutForcePersentForecastLabel{"CutForcePersentForecastLabel"};

 private:
  // BuildParametersPage calls these in order: the machine column, which calls
  // BuildRecommendationGroup, then the pocket column, which calls BuildOperationGroup. Each
  // expects its scroll box already parented.
  void BuildMachineColumn();
  void BuildRecommendationGroup();
  void BuildPocketColumn();
  void BuildOperationGroup();
};

}  // namespace wb
