#pragma once
// What the neural planner reads, taken once when it starts: a snapshot of the operation's
// code, the pocket record, its floor contours, and the setup values of the planner: the
// approximation error, the layer sizes and the display and clip switches.

#include <cstdint>
#include <vector>

#include "model/contour.h"
#include "model/records.h"
#include "model/settings/setup_snapshot.h"

namespace wb {

// What the planner shows while it works, and whether it records a clip of it.
struct NeuralSwitches {
  bool ShowNetworkRun = false;        // the network field while it relaxes
  bool ShowExtremumLine = false;      // the extremum line found
  bool ShowFullExtremumLine = false;  // every extremum point, not only the chosen line
  bool RecordClip = false;            // clips of the network chart
  bool ShowSpiral = false;            // the spiral paths as they grow
  bool ShowConnecting = false;        // the moves connecting the paths
  bool ShowWaveExpansion = false;     // the engage zone's wave on layer 2
  friend bool operator==(const NeuralSwitches&, const NeuralSwitches&) = default;
};

struct NeuralInput {
  std::int32_t Code = 0;                // TOperationData.Code: -1, -2 or -3
  TPocketData Pocket{};                 // GeometrySeries is not read: the contour comes below
  std::vector<ContourSegment> Contour;  // the floor contours in series order
  double Epsilon = 0;                   // approximation error, mm
  std::int32_t Layer1SizeIndex = 0;     // 0: 64 × 64 cells .. 6: 4096 × 4096
  std::int32_t Layer2SizeIndex = 0;     // 0: 256 × 256 cells .. 4
  bool VariableStepSpiralNext = false;  // the variable-step spiral runs after this one
  double MemoryAvailable = 0;           // bytes the grids may take; 0 when not known
  NeuralSwitches Switches;

  // The field solver: 0 uses the cores present (up to four), 1 keeps it on the calling
  // thread. Every count gives the same field bit for bit.
  int SolverThreads = 0;
  // The plain sweep without the diagonal layout; for reference runs only.
  bool ReferenceSolver = false;

  friend bool operator==(const NeuralInput&, const NeuralInput&) = default;
};

// Whether a plan made from `planned` holds for `now`: equal but for the pocket's result
// flags, which change as the run goes and which the planner does not read, and the memory
// available, which it reads only as a limit.
bool SamePlannerInput(const NeuralInput& planned, const NeuralInput& now);

// The setup part of the input (code, pocket and contour stay empty).
NeuralInput NeuralInputOf(const SetupSnapshot& setup);

}  // namespace wb
