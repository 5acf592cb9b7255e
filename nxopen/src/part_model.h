// The part model of the stand-in host: features and their pocket geometry in part units.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nxopen/standin.h"

namespace nxopen {

using Vec3 = std::array<double, 3>;
using Point2 = std::pair<double, double>;

Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Scale(const Vec3& a, double s);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Norm(const Vec3& a);

// One feature as the part file gives it.
struct FeatureSpec {
  int line = 0;  // where it starts in the part file
  std::string type;
  PocketShape shape;  // in part units; shape.kind only meaningful for pockets
  bool isPocket = false;
  int outlineType = UF_POCKET_SINGLE_OUTLINE;
  double baseRadius = 0;
  bool hasFloor = true;
  std::optional<Vec3> floorNormal;
  std::string clsfFixture;  // general pockets: a CLSF file written as their path
};

struct ExistingObject {
  std::string root;  // "program", "tool", "geometry", "method"
  std::string name;
};

struct PartSpec {
  std::string name;
  std::string directory;  // of the part file, for fixtures named relative to it
  int units = UF_PART_UNITS_MM;
  bool camSession = true;
  bool camSetup = true;
  std::vector<FeatureSpec> features;
  std::vector<ExistingObject> existing;
};

// Empty text on success, else "<name>:<line>: <what is wrong>".
std::string ParsePart(std::string_view text, std::string_view name, PartSpec& part);

// Millimetres per part unit.
inline double UnitsFactor(int units) { return units == UF_PART_UNITS_INCH ? 25.4 : 1.0; }

// The pocket's local frame: origin at the opening's centre, z out of the material.
struct Frame {
  Vec3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vec3 ToGlobal(double lx, double ly, double lz) const;
  Vec3 ToLocal(const Vec3& p) const;
};
Frame FrameOf(const PocketShape& shape);

// A piece of a contour in the local plane: a line, or an arc counter-clockwise about local z
// from angle start by sweep (radians, > 0).
struct ContourPiece {
  bool arc = false;
  Point2 from, to;
  Point2 centre;
  double radius = 0, start = 0, sweep = 0;
};

// Local outline of the pocket at local height z (0 at the opening, -depth at the floor), inset
// by extra (rectangular and cylindrical; general pockets have straight walls and keep their
// outline), as counter-clockwise pieces: rectangular from the start of the lower side, sides
// and corner arcs in turn; cylindrical one closed circle from angle -pi/2; general its sides.
// An inset that leaves nothing gives no pieces.
std::vector<ContourPiece> OutlineAt(const PocketShape& shape, double z, double extra);
// Area inside such an outline.
double OutlineArea(const PocketShape& shape, double z, double extra);
// Signed distance of a local point (x, y) to the outline at height z: negative inside.
double OutlineDistance(const PocketShape& shape, double z, double x, double y);
// The floor contour: the outline at the floor less the floor radius.
std::vector<ContourPiece> FloorContour(const PocketShape& shape);
double FloorArea(const PocketShape& shape);
// Points of a piece at chord tolerance, both ends included.
std::vector<Point2> PiecePoints(const ContourPiece& piece, double chordTolerance);

}  // namespace nxopen
