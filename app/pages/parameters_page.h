#pragma once
// The Parameters page: the pocket's values edited in the window's buffer `ShownPocketCopy`,
// checked while typed and on exit, the recommendations carried into the pockets that follow
// them, and the buffer compared with the pockets (yellow and Apply where results depend on
// a change). The order in which the control kit fires the handlers is part of the logic:
// values set in code fire change handlers, combos set in code fire nothing.
//
// Every value control of the page is one row of one table (parameters_fields.cpp): its field
// of the buffer, its check, unit, name, radios, recommendation, the forecasts it refreshes and
// the result groups that depend on it. The handlers below are loops over that table.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls/parameters_controls.h"
#include "model/records.h"
#include "model/tables.h"
#include "platform/chart/chart.h"
#include "platform/vcl/vcl.h"
#include "simulation/cutting_model.h"
#include "simulation/forecast.h"

namespace wb {

class EventLog;
class PocketTree;
class SharedServices;

// What the handlers work on beyond the page's own controls.
struct ParametersPageBinding {
  ParametersPageControls& Controls;
  vcl::TabSheet& Page;
  // The window's edit buffer, the pocket on show, and whether the page is being filled.
  TPocketData& ShownPocketCopy;
  TPocketData*& ShownPocket;
  bool& FillingParameters;
  PocketTree& Pockets;
  vcl::TreeView& PocketTreeView;
  chart::Chart& GeometryChart;  // its title tells the pocket's area and volume
  SharedServices& Services;
  EventLog& Log;
  vcl::UiPorts& Ports;
  // Brings the page to the front with the control to put right.
  std::function<void(vcl::Control&)> ShowPage;
};

class ParametersPage {
 public:
  explicit ParametersPage(ParametersPageBinding binding);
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
  // How a control holds its value.
  enum class Kind { kText, kSpin, kCombo, kSwitch };
  // What a typed text must be; spins, combos and switches are taken as they are.
  enum class Check {
    kPositive,
    kNonNegative,
    kCornerRadius,  // 0, or positive and at most half of the diameter beside it
    kFluteLength,   // positive and at most the tool length beside it
    kAsIs,
  };
  // The read-only displays a change refreshes, in the order they are refreshed.
  enum Forecast : unsigned {
    kCompliance = 1,
    kSpindleSpeed = 2,
    kTableFeedShown = 4,
    kAxialDepth = 8,
    kRadialStep = 16,
    kCuttingForecast = 32,
    kAllForecasts = 63,
  };
  // What a pocket value takes when its group's radio turns automatic.
  enum class Automatic { kRecommendation, kToothFeedByDiameter, kAutoRadialStep };
  // Where a control sits: the pocket's own panel is shown first.
  enum class Side { kMachine, kPocket };
  // The result groups of the pocket flags (also the invalidation masks).
  static constexpr std::int32_t kHostPaths = 1, kNeuralPaths = 2, kEmulation = 4, kDeflection = 8;

  // A radio pair: a pocket group writes the buffer's flag, a recommendation group is stored
  // in the window (`...RecommendationAuto`).
  struct RadioGroup {
    vcl::RadioButton* automatic;
    vcl::RadioButton* manual;
    std::int32_t TPocketData::*flag = nullptr;
    bool* stored = nullptr;
  };

  // One value control of the page. A row names only what differs from the defaults.
  struct Field {
    // ---- The control and its value
    vcl::Control* control;
    Kind kind;
    Side side;
    double TPocketData::*real = nullptr;  // the buffer's field; none: lives in its control
    std::int32_t TPocketData::*whole = nullptr;
    Check check = Check::kAsIs;
    vcl::Label* unitLabel = nullptr;  // holds the unit while the text is valid
    std::string_view unit{};
    std::string_view pattern{};  // how an edit shows the pocket's value
    // In the genitive: the message on leaving a text, and the log of a refused loaded value.
    std::string_view name{};
    bool typed = true;  // EditParametr is its change handler (else one of its own)
    // The partner of a pair checked together (diameter and corner radius, length and flutes).
    vcl::Control* pair = nullptr;
    unsigned forecasts = 0;

    // ---- Radios
    RadioGroup* group = nullptr;
    Automatic automatic = Automatic::kRecommendation;

    // ---- Change tracking (pocket values)
    std::int32_t compared = 0;  // the result groups that depend on it
    std::int32_t written = 0;   // the groups that must be free before a pocket takes it
    bool (*comparedWhile)(const TPocketData&) = nullptr;  // none: always
    bool feedsTableFeed = false;
    void (ParametersPage::*shown)() = nullptr;  // refreshed after the value is shown

    // ---- Recommendation controls
    vcl::Control* carriesTo = nullptr;  // the pocket control that follows it
    std::string_view question{};        // the name in the propagation's question
    std::int32_t invalidates = 0;       // the result groups removed on Yes
    double* storedReal = nullptr;       // the recommendation read at start (for Cancel)
    std::int32_t* storedWhole = nullptr;
    double (*fromMaterial)(const TMaterialConst&) = nullptr;  // the automatic value
    double fixed = 0;                                         // without a material
    // Each pocket takes its own automatic value: the number means nothing while automatic.
    bool perPocket = false;
    // Reaches the pockets only while this index of the group's type combo holds.
    vcl::ComboBox* onlyWhile = nullptr;
    bool (*onlyWhileIndex)(int) = nullptr;

    bool leadsGroup = false;  // the first of its group: the radios go with it (set by the table)
  };

  void BuildFields();
  const Field* FindField(const vcl::Component& control) const;
  void ShowValidity(const Field& field, bool valid);
  // A corner radius or flute length against its partner; shows the validity.
  bool CheckDependent(const Field& field);
  // The buffer takes what the control holds.
  void Store(const Field& field);
  void SetValue(const Field& field, double value, std::string_view pattern);
  // The pocket control takes the value of the recommendation control.
  void CopyValue(const Field& from, const Field& to);
  void RefreshForecasts(unsigned forecasts);
  void RefreshApplyKey();
  void ShowMaterialConstants();
  void ResonanceClick(vcl::CheckBox& check, vcl::Control& caption1, vcl::Control& label1,
                      vcl::Control& caption2, vcl::Control& label2, vcl::Edit& freq,
                      vcl::Edit& frict, std::int32_t TPocketData::*flag);
  void PocketRadioClick(RadioGroup& group);
  void RecommendationRadioClick(RadioGroup& group);
  // A pocket radio pair by a pocket's flag (fires the click handler on a change).
  static void SetRadioPair(vcl::RadioButton& automatic, vcl::RadioButton& manual, bool on);
  void UpdatePocketTreeIcons();
  void ProcessMessages();

  ParametersPageBinding b_;
  ParametersPageControls& c_;
  // The pocket groups, then the recommendation groups.
  RadioGroup cutSpeed_, toothFeed_, cutDepth_, cutStep_, safetyDistance_, engages_, fillets_;
  RadioGroup cutSpeedRec_, cutDepthRec_, cutStepRec_, safetyDistanceRec_, engagesRec_, filletsRec_;
  std::vector<Field> fields_;
  // Pockets whose single-tool question was answered Cancel in the present leave of the page
  // (the page's exit, then a tree click's own) or since the Apply key's click: a leave asks
  // about each pocket once. Emptied when a leave starts, a node is shown, the user comes back
  // to the page or clicks Apply.
  std::vector<const TPocketData*> keptInConflict_;
};

}  // namespace wb
