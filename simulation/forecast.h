#pragma once
// The cutting forecast of the Parameters page: what the values being edited lead to
// before anything is calculated (tool compliance, spindle speed, table feed, axial depth
// and radial step in mm, cutting force, power, tool deflection, stresses and the share of
// the optimum). Pure: the page's adapter passes the parsed values in and writes the texts
// into its read-only edits and unit labels.

#include <cstdint>
#include <limits>
#include <string>

namespace wb {

// The values the forecast reads. Numbers typed into edits as parsed (NaN when the text is
// not a number); spins and lists as their values.
struct ForecastInput {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  double D = kNone;                 // tool diameter, mm (ToolDEdit)
  double L = kNone;                 // tool length, mm (ToolLEdit)
  double FL = kNone;                // flute length, mm (ToolFLEdit)
  double E = kNone;                 // Young modulus, kgf/mm² (ToolMaterialYoungEdit)
  std::int32_t Z = 0;               // teeth (ToolZSpin)
  double V = kNone;                 // cutting speed, m/min (CutSpeedEdit)
  double Fz = kNone;                // feed per tooth, mm (ToothFeedEdit)
  std::int32_t DepthPercent = 0;    // axial depth, % of D (CutDepthSpin)
  std::int32_t StepPercent = 0;     // radial step, % of D (CutStepSpin)
  std::int32_t MaterialIndex = -1;  // row of the material table (MaterialCombo)
  double P = kNone;                 // spindle power, kW (SpindelPowerEdit)
  std::int32_t Efficiency = 0;      // spindle efficiency, % (SpindelEfficiencySpin)
  double LimitStress = kNone;       // σlim, kgf/mm² (ToolMaterialLimitStressEdit)
  bool PocketShown = false;         // a pocket is on show (not the part node)
  double PocketDepth = 0;           // its depth H, mm
};

// A read-only edit and its unit label; both empty when the value cannot be worked out.
struct ForecastField {
  std::string Text;
  std::string Unit;
  bool Shown() const { return !Text.empty(); }
  friend bool operator==(const ForecastField&, const ForecastField&) = default;
};

// The forecast group: all seven empty when the forecast cannot be made; force and power
// can be shown without the rest.
struct CuttingForecast {
  ForecastField Force;         // CutForceForecastEdit, "Кгс"
  ForecastField Power;         // CutPowerForecastEdit, "кВт"
  ForecastField Deflection;    // ToolDeformationForecastEdit, "мм"
  ForecastField Sigma;         // ToolSigmaForecastEdit (bending)
  ForecastField Tau;           // ToolTauForecastEdit (torsion)
  ForecastField MaxSigma;      // ToolMaxSigmaForecastEdit
  ForecastField OptimumShare;  // CutForcePersentForecastEdit, "% от оптимальн."
};

// ToolRgEdit and ToolRgLabel.
ForecastField ForecastToolCompliance(const ForecastInput& in);
// SpindelSpeedEdit and SpindelSpeedLabel.
ForecastField ForecastSpindleSpeed(const ForecastInput& in);
// TableFeedEdit and TableFeedLabel.
ForecastField ForecastTableFeed(const ForecastInput& in);
// ApLabel: "(12 мм)", or empty.
std::string ForecastAxialDepth(const ForecastInput& in);
// AeLabel: "(5 мм)", or empty.
std::string ForecastRadialStep(const ForecastInput& in);
// The forecast group.
CuttingForecast ForecastCutting(const ForecastInput& in);

}  // namespace wb
