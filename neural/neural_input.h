#pragma once
// What the neural planner reads, taken once when it starts: a snapshot of the operation's
// code, the pocket record, its floor contours and the window's switches.

#include <cstdint>
#include <vector>

#include "model/contour.h"
#include "model/records.h"

namespace wb {

// Display and clip switches of the analysis page.
struct NeuralSwitches {
  bool SynapVisualizationCheck = false;
  bool SynapExtremumVisualizationCheck = false;
  bool SynapFullExtremumVisualizationCheck = false;
  bool AnimationCheck = false;
  bool SynapSpiralVisualizationCheck = false;
  bool SynapConnectingVisualizationCheck = false;
  bool SynapWaveExpansionVisualizationCheck = false;  // checked and enabled
};

struct NeuralInput {
  std::int32_t Code = 0;                // TOperationData.Code: -1, -2 or -3
  TPocketData Pocket{};                 // GeometrySeries is not read: the contour comes below
  std::vector<ContourSegment> Contour;  // the floor contours in series order
  double Epsilon = 0;                   // approximation error, mm
  std::int32_t Layer1SizeIndex = 0;     // SynapLayer1SizeCombo: 0 "64 Х 64" .. 6 "4096 Х 4096"
  std::int32_t Layer2SizeIndex = 0;     // SynapLayer2SizeCombo: 0 "256 Х 256" .. 4
  bool SynapSpiral2Check = false;       // the variable-step spiral runs after this one
  NeuralSwitches Switches;

  // The field solver: 0 uses the cores present (up to four), 1 keeps it on the calling
  // thread. Every count gives the same field bit for bit.
  int SolverThreads = 0;
  // The plain sweep without the diagonal layout; for reference runs only.
  bool ReferenceSolver = false;
};

}  // namespace wb
