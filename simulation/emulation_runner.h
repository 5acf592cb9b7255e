#pragma once
// The one way to set up and run the emulation of an operation: the input from the pocket,
// its contour and the setup; then the measure run, the force sample stream sized from it,
// the full passes (more while overload protection keeps lowering the feed) and the stream
// cut to what was written. wbtool, the benchmarks, the tests and the pipeline call these.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/settings/setup_snapshot.h"
#include "simulation/emulation.h"

namespace wb {

struct TPocketData;

// The pocket's fields, its floor contours and the setup values the emulation reads,
// including the admissible force and the two limit lines of the force chart. The picture
// and display switches stay off.
EmulationInput EmulationInputOf(const TPocketData& pocket, std::span<const ContourSegment> contour,
                                const SetupSnapshot& setup);

struct EmulationPassPlan {
  // Full passes after the measure run: 0 measures only, 1 is one full run, the pipeline
  // runs up to 3. A pass after the first runs only when the one before lowered the feed.
  int FullPasses = 3;
  bool OverloadProtection = true;
  // The measure run reports here; null: to the observer of the passes.
  EmulationObserver* MeasureObserver = nullptr;
  // A measure run before every further pass gives that pass its machining time (the live
  // force chart's time axis); a failed or stopped one ends the passes.
  bool MeasureBetweenPasses = false;

  // The window's hooks, all optional. Measured: after a measure run that sized the passes;
  // false ends the run before any pass. BeforePass: with the machining time of the last
  // measure run. AfterPass: with the pass's own report.
  std::function<bool(const EmulationReport& measure)> Measured = nullptr;
  std::function<void(int pass, double time)> BeforePass = nullptr;
  std::function<void(int pass, const EmulationReport& report)> AfterPass = nullptr;
};

// The figures of one full pass.
struct EmulationPassFigures {
  double Duration = -1;  // s, TOperationData.Duration after the pass
  double MaxForce = 0;   // kgf, the largest averaged force
  std::uint32_t Status = 0;
};

struct EmulationPasses {
  EmulationReport Report;  // of the last run made
  std::vector<EmulationPassFigures> Passes;
  TForceDataItem1DArray Rows;  // the overload rows as the last pass left them
  // The force samples or the overload rows of the measured steps could not be allocated:
  // no pass ran.
  bool OutOfMemory = false;
};

// Runs the plan on the operation. Stops after a run that did not end done.
EmulationPasses RunEmulationPasses(TOperationData& operation, const EmulationInput& input,
                                   const EmulationPassPlan& plan, EmulationObserver& observer);

}  // namespace wb
