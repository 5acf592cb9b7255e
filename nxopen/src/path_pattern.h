// The moves of one level of a tool path in the pocket's plane, before they are written out.
#pragma once

#include <cmath>
#include <vector>

#include "part_model.h"

namespace nxopen {

// One move of a level's pattern in the local plane.
struct Step {
  enum Kind { Line, Arc, Hop } kind = Line;  // Hop: lift, travel above the level, come down
  Point2 to;
  Point2 centre;  // arcs: counter-clockwise about local z, at most half a turn
  double radius = 0;
};

class Pattern {
 public:
  std::vector<Step> steps;  // steps[0].to is where the level starts
  void MoveTo(Point2 p) {
    if (steps.empty() || Distance(steps.back().to, p) > 1e-9)
      steps.push_back({Step::Line, p, {}, 0});
  }
  void HopTo(Point2 p) { steps.push_back({Step::Hop, p, {}, 0}); }
  void ArcTo(Point2 p, Point2 centre) {
    steps.push_back({Step::Arc, p, centre, Distance(p, centre)});
  }
  // Counter-clockwise quarter or half arcs from the current point.
  void ArcAround(Point2 centre, double startAngle, double sweep) {
    const double r = Distance(steps.back().to, centre);
    const double e = startAngle + sweep;
    ArcTo({centre.first + r * std::cos(e), centre.second + r * std::sin(e)}, centre);
  }
  static double Distance(Point2 a, Point2 b) {
    return std::hypot(a.first - b.first, a.second - b.second);
  }
};

// Zig (one way, with a hop back over the walls) or zig-zag rows across a general pocket's
// polygon, keeping the tool of radius r clear of its sides; empty when the tool does not fit.
Pattern GeneralZigPattern(const std::vector<Point2>& poly, double r, double step, bool zigzag);

}  // namespace nxopen
