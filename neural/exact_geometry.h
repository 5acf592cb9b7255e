#pragma once
// Exact predicates on double coordinates: no rounding decides a side.

#include <span>

#include "neural/neural_input.h"

namespace wb {

// Sign of (b - a) x (p - a), computed exactly: 1 when p lies left of the line a -> b,
// -1 right of it, 0 on it.
int ExactOrientation(double ax, double ay, double bx, double by, double px, double py);

// Even-odd test of a point against the contour segments (islands included): counts the
// segments that cross the ray from the point towards +X. A segment counts when one end
// lies above the ray's line and the other on or below it, so a vertex on the ray counts
// once for a crossing and twice or never for a touch. A point exactly on a segment is not
// counted by that segment, so it goes with the side the other segments give it.
bool InsideContour(std::span<const ContourSegment> contour, double px, double py);

}  // namespace wb
