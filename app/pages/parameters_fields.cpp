// The table of the Parameters page's value controls: one row per control, in the order of the
// page (machine side, recommendations, then the pocket's tool and cutting data).

#include <algorithm>

#include "app/pages/parameters_page.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"

namespace wb {

namespace {
// Unit text shared by the millimetre rows of the table; the speed, frequency, friction and stress
// rows spell their units out in place.
constexpr std::string_view kMm = "мм";
// Display pattern of every text row that holds a real pocket member, except the fillet radius row,
// which carries a shorter pattern of its own. Rows without a pocket member set no pattern.
constexpr std::string_view kShown = "0.######";
}  // namespace

// Rebuilds the whole table from scratch: first the radio groups, then the rows, then each row's
// leadsGroup flag. Rows keep only the groups' addresses, so the group members must outlive the
// table. Their values are reassigned here without touching any row.
void ParametersPage::BuildFields() {
  using P = TPocketData;
  // f is only a shorter name for the page's controls. Every control pointer stored below points
  // into them, so the table is valid only while those controls live.
  ParametersPageControls& f = c_;
  // A pocket-side group holds the auto and manual radio buttons of one setting and a member
  // pointer into TPocketData that belongs to them.
  cutSpeed_ = {&f.CutSpeedAutoRadio, &f.CutSpeedManualRadio, &P::CutSpeedAuto};
  toothFeed_ = {&f.ToothFeedAutoRadio, &f.ToothFeedManualRadio, &P::ToothFeedAuto};
  cutDepth_ = {&f.CutDepthAutoRadio, &f.CutDepthManualRadio, &P::CutDepthAuto};
  cutStep_ = {&f.CutStepAutoRadio, &f.CutStepManualRadio, &P::CutStepAuto};
  safetyDistance_ = {&f.SafetyDistanceAutoRadio, &f.SafetyDistanceManualRadio,
                     &P::SafetyDistanceAuto};
  // The engage type, angle and spiral diameter rows all share this one group, as the fillet type
  // and radius rows share fillets_.
  engages_ = {&f.EngagesTypeAutoRadio, &f.EngagesTypeManualRadio, &P::EngagesTypeAuto};
  fillets_ = {&f.FilletsTypeAutoRadio, &f.FilletsTypeManualRadio, &P::FilletsTypeAuto};
  // Recommendation groups leave the TPocketData pointer null and point instead at a field of the
  // page's controls as their fourth part.
  cutSpeedRec_ = {&f.CutSpeedRecommendationAutoRadio, &f.CutSpeedRecommendationManualRadio, nullptr,
                  &f.CutSpeedRecommendationAuto};
  cutDepthRec_ = {&f.CutDepthRecommendationAutoRadio, &f.CutDepthRecommendationManualRadio, nullptr,
                  &f.CutDepthRecommendationAuto};
  cutStepRec_ = {&f.CutStepRecommendationAutoRadio, &f.CutStepRecommendationManualRadio, nullptr,
                 &f.CutStepRecommendationAuto};
  // Each recommendation group matches the pocket group of the same setting. Its rows name a
  // control of that pocket group through carriesTo, for example the cut speed recommendation
  // carrying to CutSpeedEdit.
  safetyDistanceRec_ = {&f.SafetyDistanceRecommendationAutoRadio,
                        &f.SafetyDistanceRecommendationManualRadio, nullptr,
                        &f.SafetyDistanceRecommendationAuto};
  // engagesRec_ is shared by the three engage recommendation rows, just as filletsRec_ is shared
  // by the two fillet ones.
  engagesRec_ = {&f.EngagesRecommendationAutoRadio, &f.EngagesRecommendationManualRadio, nullptr,
                 &f.EngagesRecommendationAuto};
  filletsRec_ = {&f.FilletsRecommendationAutoRadio, &f.FilletsRecommendationManualRadio, nullptr,
                 &f.FilletsRecommendationAuto};

  using enum Kind;
  using enum Check;
  // Each recommendation row is machine-side even though it carries into a pocket-side control.
  constexpr Side kM = Side::kMachine;
  constexpr Side kP = Side::kPocket;
  // These are bit sets joined with |. A row's written mask can be wider than its compared one. The
  // tooth feed row, for example, is compared under kNeuralPaths but written under kPaths, and the
  // cutting speed and rapid rows are compared under kSpeeds but written under kPaths | kEmulation.
  constexpr std::int32_t kPaths = kHostPaths | kNeuralPaths;
  // The neural paths and the emulation run at the cutting speed and the rapid feed.
  constexpr std::int32_t kSpeeds = kNeuralPaths | kEmulation;
  // In the table below, each row sets only the members it needs and the rest keep Field's
  // defaults. C++ designated initializers must follow Field's declaration order, so a new row
  // lists its designators in the order the other rows use. Rows without real or whole, such as the
  // acceleration, spindle power, spindle efficiency and limit stress rows and every recommendation
  // row, are tied to no pocket member. The diameter and corner radius rows name each other as
  // pair, as do the length and flute length rows, matching their kCornerRadius and kFluteLength
  // checks.
  constexpr unsigned kToolForecast = kCompliance | kCuttingForecast;

  // One row a control; clang-format would put every designator on a line of its own.
  // clang-format off
  fields_ = {
      // ---- Machine side: machine, material, recommendations, tool material
      {.control = &f.MaterialCombo, .kind = kCombo, .side = kM, .whole = &P::MaterialIndex,
       .typed = false, .compared = kEmulation, .written = kEmulation,
       .shown = &ParametersPage::ShowMaterialConstants},
      {.control = &f.RapidEdit, .kind = kText, .side = kM, .real = &P::Rapid, .check = kPositive,
       .unitLabel = &f.RapidLabel, .unit = "мм/мин", .pattern = kShown,
       .name = "скорости быстрого хода", .compared = kSpeeds, .written = kPaths | kEmulation},
      {.control = &f.MaxFeedAccelerationEdit, .kind = kText, .side = kM, .check = kPositive,
       .unitLabel = &f.AccelerationLabel, .unit = "м/(с кв.)",
       .name = "максимального ускорения приводов подач"},
      {.control = &f.SpindelPowerEdit, .kind = kText, .side = kM, .check = kPositive,
       .unitLabel = &f.SpindelPowerLabel, .unit = "кВт", .name = "мощности привода шпинделя",
       .forecasts = kCuttingForecast},
      {.control = &f.SpindelEfficiencySpin, .kind = kSpin, .side = kM,
       .forecasts = kCuttingForecast},
      {.control = &f.SpindelCheck, .kind = kSwitch, .side = kM, .whole = &P::SpindelResonance,
       .typed = false, .compared = kDeflection, .written = kDeflection},
      {.control = &f.SpindelFreqEdit, .kind = kText, .side = kM, .real = &P::SpindelFreq,
       .check = kPositive, .unitLabel = &f.SpindelFreqLabel, .unit = "Гц", .pattern = kShown,
       .name = "собственной частоты шпиндельного узла", .compared = kDeflection,
       .written = kDeflection},
      {.control = &f.SpindelFrictEdit, .kind = kText, .side = kM, .real = &P::SpindelFrict,
       .check = kPositive, .unitLabel = &f.SpindelFrictLabel, .unit = "Кгс/с", .pattern = kShown,
       .name = "коэффициента трения шпиндельного узла", .compared = kDeflection,
       .written = kDeflection},
      {.control = &f.BlankCheck, .kind = kSwitch, .side = kM, .whole = &P::BlankResonance,
       .typed = false, .compared = kDeflection, .written = kDeflection},
      {.control = &f.BlankFreqEdit, .kind = kText, .side = kM, .real = &P::BlankFreq,
       .check = kPositive, .unitLabel = &f.BlankFreqLabel, .unit = "Гц", .pattern = kShown,
       .name = "собственной частоты заготовки", .compared = kDeflection, .written = kDeflection},
      {.control = &f.BlankFrictEdit, .kind = kText, .side = kM, .real = &P::BlankFrict,
       .check = kPositive, .unitLabel = &f.BlankFrictLabel, .unit = "Кгс/с", .pattern = kShown,
       .name = "коэффициента трения заготовки", .compared = kDeflection, .written = kDeflection},
      {.control = &f.ToolMaterialYoungEdit, .kind = kText, .side = kM,
       .real = &P::ToolMaterialYoung, .check = kPositive, .unitLabel = &f.ToolMaterialYoungLabel,
       .unit = "Кгс/(мм кв.)", .pattern = kShown, .name = "модуля упругости материала инструмента",
       .forecasts = kToolForecast, .compared = kDeflection, .written = kDeflection},
      {.control = &f.ToolMaterialLimitStressEdit, .kind = kText, .side = kM, .check = kPositive,
       .unitLabel = &f.ToolMaterialLimitStressLabel, .unit = "Кгс/(мм кв.)",
       .name = "предела хрупкой прочности материала инструмента",
       .forecasts = kCuttingForecast},

      // Recommendations: each carries its value into a pocket control.
      {.control = &f.CutSpeedRecommendationEdit, .kind = kText, .side = kM, .check = kPositive,
       .unitLabel = &f.CutSpeedRecommendationLabel, .unit = "м/мин",
       .name = "рекомендуемой скорости резания", .group = &cutSpeedRec_,
       .carriesTo = &f.CutSpeedEdit, .question = "Скорость резания", .invalidates = kEmulation,
       .storedReal = &f.CutSpeedRecommendation,
       .fromMaterial = [](const TMaterialConst& m) { return m.CutSpeed; }},
      {.control = &f.CutDepthRecommendationSpin, .kind = kSpin, .side = kM,
       .group = &cutDepthRec_, .carriesTo = &f.CutDepthSpin, .question = "Осевая глубина резания",
       .invalidates = kPaths, .storedWhole = &f.CutDepthRecommendation,
       .fromMaterial = [](const TMaterialConst& m) { return double(m.CutDepth); }},
      {.control = &f.CutStepRecommendationSpin, .kind = kSpin, .side = kM, .group = &cutStepRec_,
       .carriesTo = &f.CutStepSpin, .question = "Перемещение по шагу", .invalidates = kPaths,
       .storedWhole = &f.CutStepRecommendation,
       .fromMaterial = [](const TMaterialConst& m) { return double(m.CutStep); },
       .perPocket = true},
      {.control = &f.SafetyDistanceRecommendationEdit, .kind = kText, .side = kM,
       .check = kPositive, .unitLabel = &f.SafetyDistanceRecommendationLabel, .unit = kMm,
       .name = "рекомендуемого расстояния до заготовки", .group = &safetyDistanceRec_,
       .carriesTo = &f.SafetyDistanceEdit, .question = "Расстояние до заготовки",
       .invalidates = kPaths, .storedReal = &f.SafetyDistanceRecommendation, .fixed = 3.0},
      {.control = &f.EngagesTypeRecommendationCombo, .kind = kCombo, .side = kM,
       .group = &engagesRec_, .carriesTo = &f.EngagesTypeCombo, .question = "Способ врезания",
       .invalidates = kHostPaths, .storedWhole = &f.EngagesTypeRecommendation, .fixed = 2},
      {.control = &f.EngagesAngleRecommendationSpin, .kind = kSpin, .side = kM,
       .group = &engagesRec_, .carriesTo = &f.EngagesAngleSpin,
       .question = "Угол погружения при врезании", .invalidates = kPaths,
       .storedWhole = &f.EngagesAngleRecommendation, .fixed = 5},
      {.control = &f.EngagesSpiralRecommendationSpin, .kind = kSpin, .side = kM,
       .group = &engagesRec_, .carriesTo = &f.EngagesSpiralSpin,
       .question = "Диаметр спирали при спиральном врезании", .invalidates = kHostPaths,
       .storedWhole = &f.EngagesSpiralRecommendation, .fixed = 90,
       .onlyWhile = &f.EngagesTypeRecommendationCombo,
       .onlyWhileIndex = [](int index) { return index == 1; }},  // by a spiral
      {.control = &f.FilletsTypeRecommendationCombo, .kind = kCombo, .side = kM,
       .group = &filletsRec_, .carriesTo = &f.FilletsTypeCombo,
       .question = "Способ скругления изломов траектории", .invalidates = kHostPaths,
       .storedWhole = &f.FilletsTypeRecommendation, .fixed = 0},
      {.control = &f.FilletsRadiusRecommendationEdit, .kind = kText, .side = kM,
       .check = kNonNegative, .unitLabel = &f.FilletsRadiusRecommendationLabel, .unit = kMm,
       .name = "рекомендуемого радиуса скругления изломов траектории инструмента",
       .group = &filletsRec_, .carriesTo = &f.FilletsRadiusEdit,
       .question = "Радиус скругления изломов траектории", .invalidates = kHostPaths,
       .storedReal = &f.FilletsRadiusRecommendation, .fixed = 8.0,
       .onlyWhile = &f.FilletsTypeRecommendationCombo,
       .onlyWhileIndex = [](int index) { return index > 0; }},  // some fillets

      // ---- The pocket's side: tool and cutting data
      {.control = &f.ToolDEdit, .kind = kText, .side = kP, .real = &P::ToolD, .check = kPositive,
       .unitLabel = &f.ToolDLabel, .unit = kMm, .pattern = kShown,
       .name = "диаметра режущего инструмента", .pair = &f.ToolR1Edit,
       .forecasts = kAllForecasts, .compared = kPaths, .written = kPaths,
       .feedsTableFeed = true},
      {.control = &f.ToolR1Edit, .kind = kText, .side = kP, .real = &P::ToolR1,
       .check = kCornerRadius, .unitLabel = &f.ToolR1Label, .unit = kMm, .pattern = kShown,
       .name = "радиуса концевой части фрезы", .pair = &f.ToolDEdit,
       .forecasts = kToolForecast, .compared = kHostPaths, .written = kHostPaths},
      {.control = &f.ToolLEdit, .kind = kText, .side = kP, .real = &P::ToolL, .check = kPositive,
       .unitLabel = &f.ToolLLabel, .unit = kMm, .pattern = kShown,
       .name = "длины режущего инструмента", .pair = &f.ToolFLEdit, .forecasts = kToolForecast,
       .compared = kDeflection, .written = kDeflection},
      {.control = &f.ToolFLEdit, .kind = kText, .side = kP, .real = &P::ToolFL,
       .check = kFluteLength, .unitLabel = &f.ToolFlLabel, .unit = kMm, .pattern = kShown,
       .name = "длины режущей части инструмента", .pair = &f.ToolLEdit,
       .forecasts = kToolForecast, .compared = kDeflection, .written = kDeflection},
      {.control = &f.ToolZSpin, .kind = kSpin, .side = kP, .whole = &P::ToolZ,
       .name = "числа зубьев инструмента", .forecasts = kTableFeedShown, .compared = kPaths,
       .written = kPaths, .feedsTableFeed = true},
      {.control = &f.CutSpeedEdit, .kind = kText, .side = kP, .real = &P::CutSpeed,
       .check = kPositive, .unitLabel = &f.CutSpeedLabel, .unit = "м/мин", .pattern = kShown,
       .name = "скорости резания",
       .forecasts = kSpindleSpeed | kTableFeedShown | kCuttingForecast, .group = &cutSpeed_,
       .compared = kSpeeds, .written = kPaths | kEmulation, .feedsTableFeed = true},
      {.control = &f.ToothFeedEdit, .kind = kText, .side = kP, .real = &P::ToothFeed,
       .check = kPositive, .unitLabel = &f.ToothFeedLabel, .unit = kMm, .pattern = kShown,
       .name = "подачи на зуб инструмента", .forecasts = kTableFeedShown | kCuttingForecast,
       .group = &toothFeed_, .automatic = Automatic::kToothFeedByDiameter,
       .compared = kNeuralPaths, .written = kPaths, .feedsTableFeed = true},
      {.control = &f.CutDepthSpin, .kind = kSpin, .side = kP, .whole = &P::CutDepth,
       .name = "осевой глубины резания", .forecasts = kAxialDepth | kCuttingForecast,
       .group = &cutDepth_, .compared = kPaths, .written = kPaths},
      {.control = &f.CutStepSpin, .kind = kSpin, .side = kP, .whole = &P::CutStep,
       .name = "перемещения по шагу", .forecasts = kRadialStep | kCuttingForecast,
       .group = &cutStep_, .automatic = Automatic::kAutoRadialStep, .compared = kPaths,
       .written = kPaths},
      {.control = &f.SafetyDistanceEdit, .kind = kText, .side = kP, .real = &P::SafetyDistance,
       .check = kPositive, .unitLabel = &f.SafetyDistanceLabel, .unit = kMm, .pattern = kShown,
       .name = "расстояния безопасности", .group = &safetyDistance_, .compared = kPaths,
       .written = kPaths},
      {.control = &f.EngagesTypeCombo, .kind = kCombo, .side = kP, .whole = &P::EngagesType,
       .name = "способа врезания", .group = &engages_, .compared = kHostPaths,
       .written = kHostPaths},
      {.control = &f.EngagesAngleSpin, .kind = kSpin, .side = kP, .whole = &P::EngagesAngle,
       .name = "угла погружения при врезании", .group = &engages_, .compared = kPaths,
       .written = kPaths},
      // The spiral's diameter matters only to a spiral engage, the radius only to fillets.
      {.control = &f.EngagesSpiralSpin, .kind = kSpin, .side = kP, .whole = &P::EngagesSpiral,
       .name = "диаметра спирали при спиральном врезании", .group = &engages_,
       .compared = kHostPaths, .written = kHostPaths,
       .comparedWhile = [](const P& p) { return p.EngagesType == 1; }},
      {.control = &f.FilletsTypeCombo, .kind = kCombo, .side = kP, .whole = &P::FilletsType,
       .name = "способа скругления изломов траектории", .group = &fillets_,
       .compared = kHostPaths, .written = kHostPaths},
      {.control = &f.FilletsRadiusEdit, .kind = kText, .side = kP, .real = &P::FilletsRadius,
       .check = kPositive, .unitLabel = &f.FilletsRadiusLabel, .unit = kMm, .pattern = "0.###",
       .name = "радиуса скруглений изломов траектории", .group = &fillets_,
       .compared = kHostPaths, .written = kHostPaths,
       .comparedWhile = [](const P& p) { return p.FilletsType != 0; }},
  };
  // clang-format on

  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    // A row leads its group when no earlier row shares that group, so the first grouped row in
    // table order is the leader. Rows without a group never lead. Of engages_'s three rows only
    // EngagesTypeCombo leads, and EngagesTypeRecommendationCombo leads engagesRec_. Reordering the
    // rows therefore changes which row leads. The scan is quadratic in the row count.
    it->leadsGroup = it->group && std::none_of(fields_.begin(), it, [&](const Field& before) {
                       return before.group == it->group;
                     });
  }
}

// Linear search by address over the rows' own controls. Controls with no row, such as the auto and
// manual radio buttons or the unit labels, give nullptr. If a control appeared in two rows, the
// earlier row would be returned.
const ParametersPage::Field* ParametersPage::FindField(const vcl::Component& control) const {
  for (const Field& field : fields_) {
    if (field.control == &control) return &field;
  }
  return nullptr;
}

}  // namespace wb
