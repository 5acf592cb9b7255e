#pragma once
// The extremum-line analysis that the three neural strategies of one pocket share. The
// window owns one; the first strategy that runs fills it, the later ones take it over
// when their grids are the same.

#include <cstdint>
#include <optional>
#include <vector>

#include "neural/neural_grid.h"

namespace wb {

// The grid parameters an analysis was made with; it is reused only when they are equal.
struct NeuralGridKey {
  std::int32_t Nx1 = 0, Ny1 = 0, r = 0;
  double s1 = 0, offX1 = 0, offY1 = 0, R1 = 0, Rp1 = 0;
  friend bool operator==(const NeuralGridKey&, const NeuralGridKey&) = default;
};

struct NeuralAnalysis {
  std::vector<CellXY> ExtremumPolyline;  // the smoothed line, layer-1 cells
  std::vector<CellXY> ExtremumVertices;  // the line resampled every r layer-2 steps
  std::vector<CellXY> ExtremumChain;     // the dense 8-connected chain, layer-2 cells
  Grid<std::uint32_t> SavedLayer1Field;  // left by the constant-step spiral for the next
  std::optional<NeuralGridKey> Key;      // of everything above

  // All three lines present: a finished analysis.
  bool Complete() const {
    return !ExtremumPolyline.empty() && !ExtremumVertices.empty() && !ExtremumChain.empty();
  }
  // ClearNeuralAnalysisArrays: forgets the analysis and the saved field.
  void Clear() {
    ExtremumPolyline.clear();
    ExtremumVertices.clear();
    ExtremumChain.clear();
    SavedLayer1Field.Release();
    Key.reset();
  }
};

}  // namespace wb
