#pragma once
// A motion stream drawn as straight 3-D segments: lines as they are, arcs as chords that
// stay within a tolerance of the arc (clockwise about their axis, on the shared arc
// helper). Moves at or above a speed threshold go to the rapid series when there is one.

#include <cstdint>
#include <span>

#include "platform/chart/vector_series.h"

namespace wb {

class ResultStream;

// Draws the stream's whole content (read from a plain copy; the stream's position does
// not move). Nothing happens without a stream or a milling series.
void DrawMotionStream(const ResultStream* stream, chart::Vector3DSeries* milling,
                      chart::Vector3DSeries* rapid, double tolerance, double speedThreshold);

// The drawing itself, from the plain bytes of a motion stream. Empties the series and
// leaves them inactive (the caller shows them). A tolerance that is not a positive
// number is taken as a thousandth of each arc's radius.
void DrawMotionRecords(std::span<const std::uint8_t> bytes, chart::Vector3DSeries* milling,
                       chart::Vector3DSeries* rapid, double tolerance, double speedThreshold);

}  // namespace wb
