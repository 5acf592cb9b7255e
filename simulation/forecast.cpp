#include "simulation/forecast.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "model/tables.h"
#include "platform/text/format.h"
#include "simulation/cutting_model.h"

namespace wb {
namespace {

// Unit labels and number patterns of the forecast fields.
constexpr std::string_view kComplianceUnit = "мм/Кгс";
constexpr std::string_view kSpeedUnit = "об./мин";
constexpr std::string_view kFeedUnit = "мм/мин";
constexpr std::string_view kForceUnit = "Кгс";
constexpr std::string_view kPowerUnit = "кВт";
constexpr std::string_view kDeflectionUnit = "мм";
constexpr std::string_view kStressUnit = "Кгс/(мм кв.)";
constexpr std::string_view kShareUnit = "% от оптимальн.";
constexpr std::string_view kLengthLabelPattern = "(0.## мм)";

// Same margin as the admissible force: 100 % is the forecast force at the admissible one.
constexpr double kOptimumMargin = 0.9;

// The test of every typed number: a number above 0 (infinity counts).
bool IsPositive(double x) { return !std::isnan(x) && x > 0; }

ForecastField Field(std::string_view pattern, double value, std::string_view unit) {
  return {text::FormatFloat(pattern, value), std::string(unit)};
}

// Revolutions per minute of the spindle at cutting speed V (m/min) for diameter D (mm).
double RevolutionsPerMinute(const ForecastInput& in) {
  return in.V / (std::numbers::pi * in.D * 0.001);
}

// The tool's compliance, or NaN when it is no compliance at all: with a flute length far
// beyond the tool length the formula turns negative.
double Compliance(const ForecastInput& in) {
  if (!IsPositive(in.D) || !IsPositive(in.L) || !IsPositive(in.FL) || !IsPositive(in.E)) {
    return std::nan("");
  }
  const double rg = ToolCompliance(in.D, in.L, in.FL, in.E);
  return std::isfinite(rg) && rg > 0 ? rg : std::nan("");
}

}  // namespace

ForecastField ForecastToolCompliance(const ForecastInput& in) {
  const double rg = Compliance(in);
  if (std::isnan(rg)) return {};
  return Field("0.000e+00", rg, kComplianceUnit);
}

ForecastField ForecastSpindleSpeed(const ForecastInput& in) {
  if (!IsPositive(in.D) || !IsPositive(in.V)) return {};
  return Field("0.", std::nearbyint(RevolutionsPerMinute(in)), kSpeedUnit);
}

ForecastField ForecastTableFeed(const ForecastInput& in) {
  if (!IsPositive(in.D) || !IsPositive(in.V) || !IsPositive(in.Fz) || in.Z <= 0) return {};
  return Field("0.###", in.Fz * in.V / (std::numbers::pi * in.D * 0.001) * in.Z, kFeedUnit);
}

std::string ForecastAxialDepth(const ForecastInput& in) {
  if (!IsPositive(in.D) || !in.PocketShown || !(in.PocketDepth > 0) || in.DepthPercent <= 0) {
    return {};
  }
  return text::FormatFloat(kLengthLabelPattern,
                           std::min(in.PocketDepth, in.DepthPercent / 100.0 * in.D));
}

std::string ForecastRadialStep(const ForecastInput& in) {
  if (!IsPositive(in.D) || in.StepPercent <= 0) return {};
  return text::FormatFloat(kLengthLabelPattern, in.StepPercent / 100.0 * in.D);
}

CuttingForecast ForecastCutting(const ForecastInput& in) {
  CuttingForecast out;
  const TMaterialConst* material = FindMaterial(in.MaterialIndex);
  if (!IsPositive(in.D) || !in.PocketShown || !(in.PocketDepth > 0) || in.DepthPercent <= 0 ||
      in.StepPercent <= 0 || !IsPositive(in.Fz) || !material) {
    return out;
  }
  const double ap = std::min(in.PocketDepth, in.DepthPercent / 100.0 * in.D);
  const double ae = in.StepPercent / 100.0 * in.D;
  const double force = CuttingForce(ap, ae, in.D, in.Fz, material->Kc1, 1 - material->Mc);
  out.Force = Field("0.##", force, kForceUnit);

  double powerShare = 0;  // percent of the spindle's usable power
  if (IsPositive(in.V)) {
    const double power = 9.81 * force * in.V / 60000;  // kW
    out.Power = Field("0.###", power, kPowerUnit);
    if (IsPositive(in.P)) powerShare = power / (in.Efficiency * in.P / 100) * 100;
  }

  const double rg = Compliance(in);
  if (std::isnan(rg)) return out;
  out.Deflection = Field("0.###", rg * force, kDeflectionUnit);
  const double sigma = (in.L - in.FL / 2) * force / (0.05 * in.D * in.D * in.D);
  const double tau = force / (0.1 * in.D * in.D);
  const double maxSigma = std::max(sigma, tau);
  out.Sigma = Field("0.##", sigma, kStressUnit);
  out.Tau = Field("0.##", tau, kStressUnit);
  out.MaxSigma = Field("0.##", maxSigma, kStressUnit);

  if (!IsPositive(in.LimitStress) || !IsPositive(powerShare)) return out;
  const double stressShare = maxSigma / in.LimitStress * 100;
  out.OptimumShare = Field("0.#", std::max(powerShare, stressShare) / kOptimumMargin, kShareUnit);
  return out;
}

}  // namespace wb
