/*
 * Builds the setup part of a NeuralInput and decides whether an earlier plan still fits the
 * current input.
 */
#include "neural/neural_input.h"

namespace wb {

// Code, pocket and contour keep their defaults.
NeuralInput NeuralInputOf(const SetupSnapshot& setup) {
  NeuralInput input;
  input.Epsilon = setup.ErrorOfApproximation;
  input.Layer1SizeIndex = setup.NeuralNetLayer1Size;
  input.Layer2SizeIndex = setup.NeuralNetLayer2Size;
  input.VariableStepSpiralNext = setup.EnableSynapSpiralVariableStepStrategy;
  input.Switches = {.ShowNetworkRun = setup.NeuralNetRunningVisualization,
                    .ShowExtremumLine = setup.SynapExtremumLineVisualization,
                    .ShowFullExtremumLine = setup.SynapFullExtremumLineVisualization,
                    .RecordClip = setup.AnimationEnabled,
                    .ShowSpiral = setup.SynapSpiralVisualization,
                    .ShowConnecting = setup.SynapConnectingVisualization,
                    .ShowWaveExpansion = setup.SynapWaveExpantionVisualization};
  return input;
}

// The comparison copies planned, overwrites the two ignored fields with now's values, and then
// compares every other field.
bool SamePlannerInput(const NeuralInput& planned, const NeuralInput& now) {
  NeuralInput as = planned;
  as.Pocket.Flags = now.Pocket.Flags;
  as.MemoryAvailable = now.MemoryAvailable;
  return as == now;
}

}  // namespace wb
