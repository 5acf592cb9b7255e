#pragma once
// The end of the neural path: the safe-retract cell, the assembly of recorded layer-2 cells
// into straight runs with their cutting flags, and the line motions of every depth level.

#include <cstdint>
#include <span>
#include <vector>

#include "neural/neural_grid.h"
#include "neural/path_cells.h"

namespace wb {

struct TOperationData;

// Reduces the swept states to 1 (admissible and swept, bits 1 and 2) or 0 and returns the
// cell deepest inside the cut area, at most w, within w cells of the last cutting cell,
// nearest to it among the deepest; the last cutting cell itself when none is cut.
CellXY FindRetractCell(Grid<std::int32_t>& state, CellXY lastCutting, int w);

// Turns cells into path points: decides for every tool position whether it still meets
// material no earlier position covered, and merges runs of equal flag into straight
// segments. The coverage map is a zeroed grid of the layer's size (the planner lends its
// zone grid).
class PathAssembly {
 public:
  // R2: tool radius, Rw2: tool radius with its safety margin, both in layer-2 cells.
  PathAssembly(Grid<std::int32_t>& coverage, double R2, double Rw2, double s2, double offX2,
               double offY2);

  // 1 when material uncovered so far lies within Rw2 of (x, y), or when forced; then the
  // tool disc of radius R2 is marked covered.
  int CheckCuttingAndStamp(std::int32_t x, std::int32_t y, bool forced);

  // One part of the path: repeats dropped, staircases thinned, flags judged, runs merged.
  // The part's first cell is the end of what precedes it and is not written.
  void AssemblePart(std::span<const CellXY> cells, std::vector<TPathPoint>& out);

  // The thinning alone, in place (exposed for its tests).
  static void ThinStaircases(std::vector<CellXY>& cells);

 private:
  // A disc as one span of Y offsets per X offset.
  struct Span {
    int dx = 0, lo = 0, hi = 0;
  };
  static std::vector<Span> DiscSpans(bool roundUp, double radius);
  template <class Run>
  bool ForEachNewRun(const std::vector<Span>& disc, CellXY centre, const CellXY* previous,
                     Run run) const;
  TPathPoint PointOf(const CellXY& c, std::uint8_t cutting) const;

  Grid<std::int32_t>& coverage_;
  std::vector<Span> tool_, margin_;  // one span per column offset, -c..c in order
  CellXY last_;                      // the centre of the previous call
  bool stamped_ = false;             // its tool disc is covered
  bool marginClear_ = false;         // its margin disc was found covered
  double s2_, offX2_, offY2_;
};

// What the motions of a neural path need beyond its streams.
struct NeuralMotionPlan {
  std::int32_t Levels = 1;
  double HLevel = 0, ZFloor = 0;
  double Depth = 0, SafetyDistance = 0;  // mm, of the pocket
  double TableFeed = 0, Rapid = 0;       // mm/min
  TPathPoint Retract;                    // mm
  bool RetractMoves = false;             // the retract cell differs from the last cutting cell
};

// Writes every level from the top down (the plunge, the path, the transition back to the
// plunge point on all but the bottom level) and then the retract, through WriteLineMotion.
void WriteNeuralMotions(TOperationData& operation, const NeuralMotionPlan& plan,
                        std::span<const TPlungePoint> plunge, std::span<const TPathPoint> path,
                        std::span<const TPathPoint> transition);

}  // namespace wb
