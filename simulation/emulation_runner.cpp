/*
 * Builds the emulation's input from a pocket, its contour and the setup, then drives the runs. One
 * measure run's step count sizes the force sample stream and the overload rows. Full passes then
 * run, sharing those rows, with each further pass only while the one before set kFeedLowered.
 * Optional measure runs between passes renew the machining time. The plan's hooks let a caller
 * watch the runs or end them before any pass.
 */
#include "simulation/emulation_runner.h"

#include <algorithm>
#include <new>

#include "model/force_sample.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "simulation/cutting_model.h"

namespace wb {

EmulationInput EmulationInputOf(const TPocketData& pocket, std::span<const ContourSegment> contour,
                                const SetupSnapshot& setup) {
  EmulationInput input;
  input.Contour.assign(contour.begin(), contour.end());
  input.FloorRadius = pocket.FloorRadius;
  input.Depth = pocket.Depth;
  input.ToolD = pocket.ToolD;
  input.ToolZ = pocket.ToolZ;
  input.CutSpeed = pocket.CutSpeed;
  input.Rapid = pocket.Rapid;
  input.MaterialIndex = pocket.MaterialIndex;
  input.Epsilon = setup.ErrorOfApproximation;
  input.ArraySize = setup.EmulationArraySize;
  const MachineLimits limits{setup.ToolMaterialLimitStress, setup.SpindelPower,
                             static_cast<double>(setup.SpindelSpindelEfficiency)};
  // All three limits come from the same pocket and machine limits: the admissible force (the
  // smaller kind), then the tool and Spindel lines of the force chart.
  input.ForceLimit = ForceLimit(&pocket, limits, ForceLimitKind::Smaller).Limit;
  input.ToolLimitLine = ForceLimit(&pocket, limits, ForceLimitKind::Tool).Limit;
  input.SpindelLimitLine = ForceLimit(&pocket, limits, ForceLimitKind::Spindel).Limit;
  return input;
}

EmulationPasses RunEmulationPasses(TOperationData& operation, const EmulationInput& input,
                                   const EmulationPassPlan& plan, EmulationObserver& observer) {
  EmulationPasses result;
  EmulationObserver& measureObserver = plan.MeasureObserver ? *plan.MeasureObserver : observer;
  result.Report = EmulateCutting(operation, input, RunKind::Measure, {}, measureObserver);
  if (plan.FullPasses <= 0 || result.Report.Code != StageResult::Done) return result;
  if (plan.Measured && !plan.Measured(result.Report)) return result;

  const std::int64_t steps = result.Report.Steps;
  TForceDataItem1DArray& rows = result.Rows;
  try {
    // Sized from the measure run's step count: one encoded sample per step, and one overload row
    // per step only with protection on (else rows stays empty). A failed allocation returns before
    // any pass.
    operation.ForceSampleStream->SetSize(steps * static_cast<std::int64_t>(TForceSample::Size));
    rows.assign(plan.OverloadProtection ? static_cast<std::size_t>(steps) : 0, TForceDataItem{});
  } catch (const std::bad_alloc&) {
    result.OutOfMemory = true;
    return result;
  }
  double time = result.Report.Time;
  for (int pass = 1; pass <= plan.FullPasses; ++pass) {
    if (plan.BeforePass) plan.BeforePass(pass, time);
    result.Report = EmulateCutting(operation, input, RunKind::Full, rows, observer);
    result.Passes.push_back({operation.Duration, result.Report.MaxForce, operation.Status});
    if (plan.AfterPass) plan.AfterPass(pass, result.Report);
    // A pass that did not end done, one that did not lower the feed, or the last planned pass ends
    // the loop, and Report keeps that pass's report.
    if (result.Report.Code != StageResult::Done ||
        !(operation.Status & OperationStatus::kFeedLowered) || pass == plan.FullPasses) {
      break;
    }
    if (plan.MeasureBetweenPasses) {
      result.Report = EmulateCutting(operation, input, RunKind::Measure, {}, measureObserver);
      // A failed between-pass measure also ends the loop, and its report is the one left in
      // Report.
      if (result.Report.Code != StageResult::Done) break;
      time = result.Report.Time;
    }
  }
  // Reached only once a pass has run; the stream is cut to the samples the passes wrote.
  operation.ForceSampleStream->Truncate();
  return result;
}

}  // namespace wb
