/*
 * Forwards to NeuralPlanner's path-stage routines and exposes its layer-2 grids and non-linear
 * scale by reference, so tests can drive the spiral set-up step by step and inspect what each step
 * leaves.
 */
#pragma once
// Reaches the planner's path-stage routines for tests.

#include "neural/neural_planner.h"

namespace wb {

struct NeuralPathProbe {
  static int PrepareSpiral(NeuralPlanner& p) { return p.PrepareSpiral(); }
  static void OrderCells(NeuralPlanner& p, double maxRadius) {
    p.OrderCellsByChainDistance(maxRadius);
  }
  static void MarkSweptRegion(NeuralPlanner& p, int mode, double r) { p.MarkSweptRegion(mode, r); }
  static std::uint32_t ScaleLevel(NeuralPlanner& p, double d) { return p.ScaleLevel(d); }
  static std::vector<NeuralPlanner::TScaleRow>& Scale(NeuralPlanner& p) {
    return p.nonLinearScale_;
  }
  // Recomputes the map on every call before returning it, so the returned grid is never a stale
  // earlier result.
  static const Grid<std::uint32_t>& ChainDistanceMap(NeuralPlanner& p) {
    p.ComputeChainDistance();
    return p.chainDistance_;
  }
  static Grid<std::int32_t>& Zone(NeuralPlanner& p) { return p.layer2Zone_; }
  static Grid<std::int32_t>& State(NeuralPlanner& p) { return p.layer2State_; }
  static Grid<std::uint32_t>& Field(NeuralPlanner& p) { return p.layer2Field_; }
};

}  // namespace wb
