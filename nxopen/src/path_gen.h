// Tool paths the stand-in host generates: every pattern for rectangular and cylindrical pockets,
// zig and zig-zag for general ones.
#pragma once

#include <string>
#include <vector>

#include "part_model.h"

namespace nxopen {

// Cut patterns by the operation's pattern code.
enum class CutPattern { ZigZag = 1, Zig = 2, Offset = 4, Loop = 7, Trochoidal = 9 };

struct PathRequest {
  PocketShape shape;  // part units
  double toolDiameter = 0;
  int pattern = 0;          // CutPattern code
  int offsetDirection = 1;  // offset: 1 from the wall inward, 2 from the centre outward
  double levelDepth = 0;    // axial depth of one level
  double stepPercent = 0;   // radial step, percent of the tool diameter
  double clearance = 0;     // height of the clearance plane above the floor
  double safety = 0;        // distance above the material where feeding starts
  double cutFeed = 0;       // per minute
};

// Fills moves (part units, part coordinates; arcs clockwise about their axis) level by level
// down to the floor. Answers an empty text, or why no path can be made.
std::string GeneratePath(const PathRequest& request, std::vector<PathMove>& moves);

}  // namespace nxopen
