#pragma once
// Failures of the path stages that a test makes happen on purpose, to see how the window
// reports each one (box, streams, clip, progress bar, log). Each failure point of the spiral
// set-up, the trochoidal engage, the spiral and the wall stage asks once whether its failure
// is the one wanted, and then takes its own failure branch. Nothing in the program sets it:
// unset, every answer is no and the planner does what it always does.

#include <cstdint>

namespace wb {

enum class PlannerFault : std::uint8_t {
  kNone,
  // Spiral set-up.
  kOpenBoundary2,  // the layer-2 boundary is open
  kNoSeam,         // no border cell away from the chain
  kEmptyScale,     // the non-linear scale has no length (code -2)
  // Trochoidal engage.
  kEngageNoLine,     // the extremum polyline is empty
  kEngageZeroAngle,  // the segment angle is 0
  kEngageNoStart,    // no plunge point
  kEngageNoEnd,      // no loop point
  // Spiral.
  kZeroGradient,  // the seam has no length
  kNoLapStart,    // no start cell for a lap
  kSpiralNoEnd,   // the spiral recorded nothing
  // Wall cleaning and neural offset.
  kWallNoStart,      // no cell recorded before the stage
  kWallBridge,       // the bridge to a new pass start fails
  kWallNoPassStart,  // the pass start search fails
  kWallBrokenPass,   // a pass cell is not next to the previous one
  kWallTransition,   // the flat transition to the plunge cell fails
};

// The failure the next planner runs take; kNone in the program.
inline PlannerFault InjectedPlannerFault = PlannerFault::kNone;

inline bool FaultInjected(PlannerFault fault) { return InjectedPlannerFault == fault; }

}  // namespace wb
