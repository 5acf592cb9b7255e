#pragma once
// The Parameters page: the pocket's values edited in the window's buffer `ShownPocketCopy`,
// checked while typed and on exit, the recommendations carried into the pockets that follow
// them, and the buffer compared with the pockets (yellow and Apply where results depend on
// a change). The order in which the control kit fires the handlers is part of the logic:
// values set in code fire change handlers, combos set in code fire nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "platform/vcl/vcl.h"
#include "simulation/cutting_model.h"
#include "simulation/forecast.h"

namespace wb {

class TForm1;

class ParametersPage {
 public:
  explicit ParametersPage(TForm1& form);
  ParametersPage(const ParametersPage&) = delete;
  ParametersPage& operator=(const ParametersPage&) = delete;

  // Hooks the handlers onto the page's controls; after the window has built them.
  void HookEvents();

  // ---- Display and validation -----------------------------------------------------------------
  void ShowPocketParameters(TPocketData* pocket);
  void EditParametr(vcl::Component& sender);
  void EndOfEditParametr(vcl::Component& sender);
  // Report the edit (box, page to the front, focus with the text selected): when its value is
  // not positive, or always.
  bool CheckPositiveEdit(vcl::Edit& edit, std::string_view name);
  void ReportInvalidEdit(vcl::Edit& edit, std::string_view name);
  void SpindelCheckClick(vcl::Component& sender);
  void BlankCheckClick(vcl::Component& sender);
  void MaterialComboChange(vcl::Component& sender);
  // A pocket read from a results file: every value the page would refuse (not a number, out
  // of its range) is replaced by what its control shows, with one log line each.
  void RefuseLoadedValues(TPocketData& pocket);

  // ---- Recommendations ------------------------------------------------------------------------
  void CutSpeedRecommendationRadioClick(vcl::Component& sender);
  void CutDepthRecommendationRadioClick(vcl::Component& sender);
  void StepRecommendationRadioClick(vcl::Component& sender);
  void SafetyDistanceRecommendationRadioClick(vcl::Component& sender);
  void EngagesRecommendationRadioClick(vcl::Component& sender);
  void FilletsRecommendationRadioClick(vcl::Component& sender);
  void CutSpeedRadioClick(vcl::Component& sender);
  void ToothFeedRadioClick(vcl::Component& sender);
  void CutDepthRadioClick(vcl::Component& sender);
  void CutStepRadioClick(vcl::Component& sender);
  void SafetyDistanceRadioClick(vcl::Component& sender);
  void EngagesTypeRadioClick(vcl::Component& sender);
  void FilletsTypeRadioClick(vcl::Component& sender);
  void PropagateRecommendation(vcl::Component& sender);

  // ---- Change tracking and Apply ------------------------------------------------------------
  // The result groups (1, 2, 4, 8) in conflict with the buffer; writes the free groups.
  std::int32_t SyncPocketParameters(TPocketData* pocket);
  bool HasParameterConflicts();
  void ApplyParameters(vcl::Component& sender);
  void ParametersPageExit(vcl::Component& sender);
  void ApplyToolToAllPockets();
  void IdentToolCheckClick(vcl::Component& sender);
  std::string GetPocketName(const TPocketData* pocket) const;
  vcl::TreeNode* FindPocketNode(const TPocketData* pocket) const;

  // ---- Forecast -----------------------------------------------------------------------------
  void ShowToolCompliance();
  void ShowSpindleSpeed();
  void ShowTableFeed();
  void ShowAxialDepth();
  void ShowRadialStep();
  void UpdateForecast();
  // σlim, spindle power and efficiency as the page's controls hold them now: what the
  // admissible force and the automatic step read.
  MachineLimits ReadMachineLimits() const;
  ForecastInput ReadForecastInput() const;

 private:
  enum class Check { kStore, kUpdate, kR1, kFL, kNonNegative, kSpin, kCombo, kNone };
  struct Row {
    vcl::Control* control;
    Check check;
    vcl::Label* unitLabel;
    std::string_view unit;
    double TPocketData::*doubleField;
    std::int32_t TPocketData::*intField;
    std::string_view exitName;  // empty: no exit check
  };

  const Row* FindRow(const vcl::Component& sender) const;
  // A pocket value control with the input focus selects its group's manual radio.
  void SelectManualWhenTyped(vcl::Control& control);
  void ShowValidity(vcl::Edit& edit, vcl::Label* label, std::string_view unit, bool valid);
  bool CheckR1();
  bool CheckFL();
  void RefreshApplyKey();
  void ShowMaterialConstants();
  void ResonanceClick(vcl::CheckBox& check, vcl::Control& caption1, vcl::Control& label1,
                      vcl::Control& caption2, vcl::Control& label2, vcl::Edit& freq,
                      vcl::Edit& frict, std::int32_t TPocketData::*flag);
  // Combos set in code fire nothing: the buffer takes the index here.
  void SetEngagesTypeCombo(int index);
  void SetFilletsTypeCombo(int index);
  // A pocket radio pair by a pocket's flag (fires the click handler on a change).
  static void SetRadioPair(vcl::RadioButton& automatic, vcl::RadioButton& manual, bool on);
  void UpdatePocketTreeIcons();
  void ProcessMessages();

  TForm1& f_;
  std::vector<Row> rows_;
};

}  // namespace wb
