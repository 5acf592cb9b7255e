#pragma once
// A planner run up to the spiral, and what the path tests measure on it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tests/neural/neural_test_util.h"

namespace wb::test {

// RunAnalysis, then the spiral set-up, the engage and (codes -1, -2) the spiral.
struct PathRun {
  explicit PathRun(const NeuralInput& input, long long stopAt = -1) {
    observer.StopAt = stopAt;
    planner = std::make_unique<NeuralPlanner>(input, analysis, observer);
    result = StageResultCode(planner->RunAnalysis());
    if (result == 1) result = StageResultCode(planner->BuildEngageAndSpiral());
  }
  std::string Errors() const {
    std::string all;
    for (const std::string& e : observer.Errors) all += e + "\n";
    return all;
  }
  // The cells the stages recorded, from the engage on.
  const std::vector<CellXY>& Cells() const { return planner->PathCellStream()->Cells(); }
  // Squared distance from a cell to the nearest cell of the extremum chain.
  double ChainDistance(CellXY c) const {
    double best = 1e308;
    for (const CellXY& k : analysis.ExtremumChain) {
      const double dx = c.X - k.X, dy = c.Y - k.Y;
      best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
  }

  NeuralAnalysis analysis;
  RecordingObserver observer;
  std::unique_ptr<NeuralPlanner> planner;
  int result = 0;
};

// The L-shaped pocket (0,0)(100,0)(100,30)(40,30)(40,80)(0,80).
inline NeuralInput LInput(std::int32_t code) {
  NeuralInput input = BaseInput(code);
  AddPolygon(input, {{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}});
  return input;
}

}  // namespace wb::test
