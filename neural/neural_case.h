#pragma once
// Case files of the planner for wbtool and tests (JSON):
//   {"Code": -1,
//    "Pocket": {"ToolD": 10, "CutDepth": 100, ...},      TPocketData fields by name
//    "Contour": [[X, Y, Z, EndX, EndY, EndZ], ...],       segments in mm
//    "Layer1SizeIndex": 2, "Layer2SizeIndex": 1, "Epsilon": 0.1,
//    "SynapSpiral2Check": false, "SolverThreads": 0,     optional
//    "Switches": {"AnimationCheck": false, ...}}          optional
// Unknown keys are errors, so that a misspelt field is not silently 0.

#include <string>
#include <string_view>

#include "neural/neural_input.h"

namespace wb {

bool ReadNeuralCase(std::string_view text, NeuralInput& input, std::string& error);

}  // namespace wb
