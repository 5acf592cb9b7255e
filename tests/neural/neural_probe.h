/*
 * Each static member forwards to a private routine or field of NeuralPlanner, so a test can run
 * one stage at a time and read or change the planner's grids and derived values between stages.
 * Every reference it returns points into the planner, so it lives only as long as the planner
 * does. Writes made through these references change what the planner's later stages see.
 */
#pragma once
// Reaches the planner's stage routines for tests.

#include "neural/neural_planner.h"

namespace wb {

struct NeuralPlannerProbe {
  static int Setup(NeuralPlanner& p) { return p.Setup(); }
  // The reference is writable: tests change R1 or offX1 after Setup and before
  // BuildPocketBoundary.
  static NeuralDerived& Derived(NeuralPlanner& p) { return p.derived_; }
  static Grid<std::uint32_t>& Field1(NeuralPlanner& p) { return p.layer1Field_; }
  static Grid<std::int32_t>& Mask1(NeuralPlanner& p) { return p.layer1Mask_; }
  static void RelaxLayer(NeuralPlanner& p, RelaxMode mode) { p.RelaxLayer(mode); }
  static bool FindNextRidgeCell(NeuralPlanner& p, std::int32_t& x, std::int32_t& y) {
    return p.FindNextRidgeCell(x, y);
  }
  static int TraceExtremumLine(NeuralPlanner& p) { return p.TraceExtremumLine(); }
  static void IndexBlockedCells(NeuralPlanner& p) { p.IndexBlockedCells(); }
  static bool NearestBlockedCell(NeuralPlanner& p, std::int32_t x, std::int32_t y, CellXY& c,
                                 double& squared) {
    return p.NearestBlockedCell(x, y, c, squared);
  }
  static std::vector<ExtremumPoint>& Points(NeuralPlanner& p) { return p.extremumPoints_; }
  static void Append(NeuralPlanner& p, std::int32_t x, std::int32_t y) {
    p.AppendExtremumPoint(x, y);
  }
  static void StampEngageZone(NeuralPlanner& p, std::int32_t x, std::int32_t y) {
    p.StampEngageZone(x, y);
  }
  static DiskMask& ZoneMask(NeuralPlanner& p) { return p.zoneMask_; }
  static void CopyLayer1ToLayer2(NeuralPlanner& p) { p.CopyLayer1ToLayer2(); }
};

}  // namespace wb
