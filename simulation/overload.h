#pragma once
// Overload protection: the rows an emulation run fills (one per raster step), the
// lowering of overloaded feeds and the rewrite of the motion stream with them.

#include <cstdint>
#include <span>
#include <vector>

namespace wb {

class ResultStream;

// One raster step under overload protection.
struct TForceDataItem {
  std::int64_t MotionPos = 0;  // stream position of the move's head
  double PathLength = 0;       // mm
  double Feed = 0;             // the step's speed, mm/s; lowered in place
  double ForceRatio = 0;       // averaged force / admissible force
};
using TForceDataItem1DArray = std::vector<TForceDataItem>;

// Every row above ratio 1 gets its feed scaled by (0.99 / ratio)^exponent, which brings
// the force to 0.99 of the admissible one. True when any row was lowered.
bool LowerOverloadedFeeds(std::span<TForceDataItem> rows, double exponent);

// Rewrites the motion stream so that every move runs at the lowest feed of its rows (a
// rapid move that keeps the rapid speed stays a rapid move). Heads of unknown kinds are
// copied; an arc cut short at the end and a tail under 20 bytes are dropped. Speeds within
// 1e-12 mm/s count as equal.
void RewriteMotionFeeds(ResultStream& motion, std::span<const TForceDataItem> rows,
                        double rapidSpeed);

}  // namespace wb
