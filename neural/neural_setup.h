#pragma once
// The set-up stage of the planner: every derived quantity of both network layers,
// computed in its order with the checks between them.

#include <cmath>
#include <cstdint>
#include <string>

#include "neural/neural_input.h"

namespace wb {

// Every value the set-up stage derives, in the order it computes them. Lengths in mm,
// scales in cells per mm; a 1 or 2 suffix means cells of that layer.
struct NeuralDerived {
  double xmin = 0;          // mm, left edge of the network box (contour plus margin)
  double xmax = 0;          // mm, right edge of the network box
  double ymin = 0;          // mm, lower edge of the network box
  double ymax = 0;          // mm, upper edge of the network box
  double W = 0;             // mm, width of the network box
  double H = 0;             // mm, height of the network box
  double zFloor = 0;        // mm, the pocket floor: smallest Z of the contour
  double total = 0;         // mm, pocket depth plus safety distance: the height to machine
  double Ap = 0;            // mm, axial depth of one level
  std::int32_t levels = 0;  // number of depth levels
  double hLevel = 0;        // mm, depth of one level
  std::int32_t k1 = 0;      // layer 1 holds about 4^k1 cells
  std::int32_t k2 = 0;      // layer 2 holds about 4^k2 cells, k2 >= k1
  double s1 = 0;            // layer-1 cells per mm
  std::int32_t Nx1 = 0;     // cells, layer-1 columns (X)
  std::int32_t Ny1 = 0;     // cells, layer-1 rows (Y)
  double offX1 = 0;         // cells, layer-1 column of x = 0 mm: cell = mm * s1 + offX1
  double offY1 = 0;         // cells, layer-1 row of y = 0 mm
  std::int32_t r = 1;       // layer-2 cells per layer-1 cell (1, 2, 4 ... 64)
  double s2 = 0;            // layer-2 cells per mm
  std::int32_t Nx2 = 0;     // cells, layer-2 columns; layer-2 cell (r i, r j) is layer-1 (i, j)
  std::int32_t Ny2 = 0;     // cells, layer-2 rows
  double offX2 = 0;         // cells, layer-2 column of x = 0 mm
  double offY2 = 0;         // cells, layer-2 row of y = 0 mm
  double engageAngle = 0;   // radians, plunge angle of the engage
  double R = 0;             // mm, tool radius
  double R1 = 0;            // layer-1 cells, tool radius
  double Rp = 0;            // mm, radius of the engage zone (D / 3)
  double Rp1 = 0;           // layer-1 cells, radius of the engage zone
  double kstep = 0;         // step factor of the trochoidal engage, 0.5 to 4/7
  double Rw = 0;            // mm, radius of the tool's keep-out disc of the path stages
  double Ae = 0;            // mm, radial step
  double Ae2 = 0;           // layer-2 cells, radial step
  std::int32_t n = 0;       // cells, the shorter side of layer 1: Min(Nx1, Ny1)
  std::int32_t Q = 0;       // field source: a cell settles at its neighbours' mean + Q / 4
  std::int32_t Lwin = 0;    // points, window length of the extremum line
  std::int32_t Lkeep = 0;   // points kept in a traced window
};

// Runs the set-up checks in their order. False with the exact message text (numbers with
// the input's decimal separator) at the first that fails.
bool DeriveNeuralValues(const NeuralInput& input, NeuralDerived& derived, std::string& error);

// Round to the nearest integer, halves to even.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace wb
