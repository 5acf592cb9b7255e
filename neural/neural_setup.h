#pragma once
// The set-up stage of the planner: every derived quantity of both network layers,
// computed in its order with the checks between them.

#include <cmath>
#include <cstdint>
#include <string>

#include "neural/neural_input.h"

namespace wb {

// Named as the planner's documentation names them. Lengths in mm, scales in cells per
// mm, radii with a 1 or 2 suffix in cells of that layer.
struct NeuralDerived {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double W = 0, H = 0;
  double zFloor = 0;
  double total = 0;  // depth plus safety distance
  double Ap = 0;     // axial depth per level
  std::int32_t levels = 0;
  double hLevel = 0;
  std::int32_t k1 = 0, k2 = 0;
  double s1 = 0;
  std::int32_t Nx1 = 0, Ny1 = 0;
  double offX1 = 0, offY1 = 0;
  std::int32_t r = 1;  // layer-2 cells per layer-1 cell
  double s2 = 0;
  std::int32_t Nx2 = 0, Ny2 = 0;
  double offX2 = 0, offY2 = 0;
  double engageAngle = 0;  // radians
  double R = 0, R1 = 0;    // tool radius
  double Rp = 0, Rp1 = 0;  // engage-zone radius D/3
  double kstep = 0;
  double Rw = 0;  // keep-out disc of the path stages
  double Ae = 0, Ae2 = 0;
  std::int32_t n = 0;  // Min(Nx1, Ny1)
  std::int32_t Q = 0;  // source term of the field
  std::int32_t Lwin = 0, Lkeep = 0;
};

// Runs the set-up checks in their order. False with the exact message text (numbers with
// the input's decimal separator) at the first that fails.
bool DeriveNeuralValues(const NeuralInput& input, NeuralDerived& derived, std::string& error);

// Round to the nearest integer, halves to even.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace wb
