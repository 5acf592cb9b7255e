/*
 * Keeps one process-wide HostState reached through Host(), and fills its object store from a
 * parsed part. InstallPart clears the state through DropPart, then creates the part and body, the
 * setup roots when the part has a CAM setup, the objects of each feature, and the named existing
 * objects filed under their roots. Objects are keyed by tags that NewObject hands out in
 * increasing order. Group membership is held twice, in each group's members and in the holders
 * index from an object to its groups, and AddMember, RemoveMember and DeleteObject change both
 * together so the two stay in step.
 */
#include "host_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nxopen {

// A function-local static, built on the first call and shared by every caller for the rest of the
// process.
HostState& Host() {
  static HostState state;
  return state;
}

// The pointer goes into the std::map node. It stays valid until that tag is erased, because
// inserting other tags does not move existing nodes.
Object* Find(tag_t tag) {
  auto it = Host().objects.find(tag);
  return it == Host().objects.end() ? nullptr : &it->second;
}

tag_t NewObject(ObjKind kind) {
  HostState& h = Host();
  // Tags only grow, and DropPart does not reset nextTag, so a tag from an earlier part never names
  // an object of a later one.
  const tag_t tag = h.nextTag++;
  h.objects[tag].kind = kind;
  return tag;
}

namespace {

constexpr double kPi = std::numbers::pi;

// The point is mapped from the pocket's local frame into part coordinates with the origin added.
// The direction is turned by the frame's axes alone, without the origin, so a local direction
// (0,0,1) becomes frame.z.
tag_t NewFace(int feature, const Frame& frame, int type, Vec3 localPoint, Vec3 localDirection) {
  const tag_t tag = NewObject(ObjKind::Face);
  Object& o = Host().objects[tag];
  o.feature = feature;
  o.faceType = type;
  o.facePoint = frame.ToGlobal(localPoint[0], localPoint[1], localPoint[2]);
  o.faceDirection = Add(Scale(frame.x, localDirection[0]),
                        Add(Scale(frame.y, localDirection[1]), Scale(frame.z, localDirection[2])));
  return tag;
}

// Edges and curves keep their piece in local plane coordinates, with the local height stored
// beside it; nothing is mapped into part coordinates here.
tag_t NewPiece(ObjKind kind, int feature, const ContourPiece& piece, double z) {
  const tag_t tag = NewObject(kind);
  Object& o = Host().objects[tag];
  o.feature = feature;
  o.piece = piece;
  o.pieceZ = z;
  return tag;
}

// Wall faces: one per outline piece, planar for sides and cylindrical (conical when tapered)
// for arcs; normals point into the pocket, tilted up by the taper.
void AddWalls(int index, const FeatureSpec& f, const Frame& frame, FeatureTags& tags) {
  const PocketShape& s = f.shape;
  // Degrees to radians: a taper of 10 degrees gives about 0.1745.
  const double taper = s.taperDegrees * kPi / 180;
  // Wall faces are sampled half way down, where the tapered outline lies between its top size and
  // its floor size.
  const double midZ = -s.depth / 2;
  for (const ContourPiece& p : OutlineAt(s, midZ, 0)) {
    if (p.arc) {
      const int type = taper > 0 ? UF_FACE_CONICAL : UF_FACE_CYLINDRICAL;
      // The face point is taken at the middle of the arc: an arc starting at 0 with a sweep of
      // pi/2 is sampled at angle pi/4.
      const double a = p.start + p.sweep / 2;
      tags.faces.push_back(NewFace(
          index, frame, type,
          {p.centre.first + p.radius * std::cos(a), p.centre.second + p.radius * std::sin(a), midZ},
          {0, 0, 1}));
    } else {
      // len is never zero, because OutlineAt drops pieces no longer than 1e-12.
      const double dx = p.to.first - p.from.first, dy = p.to.second - p.from.second;
      const double len = std::hypot(dx, dy);
      // The inward normal is (dx, dy)/len turned a quarter counter-clockwise, giving (-dy,
      // dx)/len, which points inside for the counter-clockwise outlines OutlineAt yields; it is
      // then tilted up by the taper. For the bottom side of a rectangle, dx > 0 and dy = 0, so the
      // normal is (0, cos t, sin t).
      tags.faces.push_back(
          NewFace(index, frame, UF_FACE_PLANAR,
                  {(p.from.first + p.to.first) / 2, (p.from.second + p.to.second) / 2, midZ},
                  {-dy / len * std::cos(taper), dx / len * std::cos(taper), std::sin(taper)}));
    }
  }
}

// Creates the objects of one feature and appends their tags to h.features. h.features[i] matches
// part.features[i] only because InstallPart installs the features in index order.
void InstallFeature(int index, const FeatureSpec& f) {
  HostState& h = Host();
  FeatureTags tags;
  tags.feature = NewObject(ObjKind::Feature);
  h.objects[tags.feature].feature = index;
  // A feature that is not a pocket gets only its feature object.
  if (f.isPocket) {
    const PocketShape& s = f.shape;
    const Frame frame = FrameOf(s);
    if (f.hasFloor) {
      // The floor face point (0,0,-depth) is the floor's centre for rectangular and cylindrical
      // pockets.
      tags.floorFace = NewFace(index, frame, UF_FACE_PLANAR, {0, 0, -s.depth}, {0, 0, 1});
      Object& floor = h.objects[tags.floorFace];
      floor.isFloor = true;
      // A floor_normal from the file replaces the frame axis as the floor's direction, and it is
      // used exactly as given, without normalising.
      if (f.floorNormal)
        floor.faceDirection = *f.floorNormal;
      else
        floor.faceDirection = frame.z;  // the very numbers the feature's direction gives
      // A general outline need not be centred on its origin, so its floor point moves to the mean
      // of the outline points. For (0,0), (4,0), (4,2) that mean is (8/3, 2/3). The parser's check
      // guarantees at least 3 points, so the division is never by zero.
      if (s.kind == PocketKind::General) {
        double cx = 0, cy = 0;
        for (const auto& [x, y] : s.outline) cx += x, cy += y;
        floor.facePoint = frame.ToGlobal(cx / s.outline.size(), cy / s.outline.size(), -s.depth);
      }
      // The floor face heads the face list, ahead of the walls.
      tags.faces.push_back(tags.floorFace);
      // One floor edge is made per piece of the floor contour, each held at local height -depth.
      for (const ContourPiece& p : FloorContour(s))
        tags.floorEdges.push_back(NewPiece(ObjKind::Edge, index, p, -s.depth));
    }
    AddWalls(index, f, frame, tags);
    // A blend face is added for a floor radius on rectangular and cylindrical pockets, whether or
    // not they have a floor; its direction stays zero.
    if (s.floorRadius > 0 && s.kind != PocketKind::General)
      tags.faces.push_back(NewFace(index, frame, UF_FACE_BLENDING, {0, 0, -s.depth}, {0, 0, 0}));
    if (s.kind == PocketKind::General) {
      // General pockets also get a base face on the top plane, z = 0, and one outline curve for
      // each piece of the top outline.
      tags.baseFaces.push_back(NewFace(index, frame, UF_FACE_PLANAR, {0, 0, 0}, {0, 0, 1}));
      for (const ContourPiece& p : OutlineAt(s, 0, 0))
        tags.outlineCurves.push_back(NewPiece(ObjKind::Curve, index, p, 0));
    }
  }
  h.features.push_back(std::move(tags));
}

// Any root text other than program, tool or geometry falls to the method root; besides those
// three, the parser lets only method through.
ObjKind RootKindOf(const std::string& root) {
  if (root == "program") return ObjKind::ProgramRoot;
  if (root == "tool") return ObjKind::MachineToolRoot;
  if (root == "geometry") return ObjKind::GeometryRoot;
  return ObjKind::MethodRoot;
}

ObjKind MemberKindOf(ObjKind root) {
  switch (root) {
    case ObjKind::ProgramRoot:
      return ObjKind::Program;
    case ObjKind::MachineToolRoot:
      return ObjKind::Tool;
    case ObjKind::GeometryRoot:
      return ObjKind::Geometry;
    default:
      return ObjKind::Method;
  }
}

}  // namespace

// initialized, nextTag, the journal, the boxes, the injections and the withdrawn set are left as
// they are.
void DropPart() {
  HostState& h = Host();
  h.loaded = false;
  h.part = PartSpec{};
  h.objects.clear();
  h.holders.clear();
  h.partTag = h.bodyTag = NULL_TAG;
  h.roots = SetupRoots{};
  h.features.clear();
  h.generationError.clear();
}

void InstallPart(PartSpec part) {
  DropPart();
  HostState& h = Host();
  h.part = std::move(part);
  h.loaded = true;
  h.partTag = NewObject(ObjKind::Part);
  h.bodyTag = NewObject(ObjKind::Body);
  // Without a CAM setup the roots stay NULL_TAG, and the existing entries are skipped below.
  if (h.part.camSetup) {
    h.roots.setup = NewObject(ObjKind::Setup);
    h.roots.program = NewObject(ObjKind::ProgramRoot);
    h.roots.machineTool = NewObject(ObjKind::MachineToolRoot);
    h.roots.geometry = NewObject(ObjKind::GeometryRoot);
    h.roots.method = NewObject(ObjKind::MethodRoot);
  }
  for (size_t i = 0; i < h.part.features.size(); ++i)
    InstallFeature(static_cast<int>(i), h.part.features[i]);
  // The roots are made before this loop so that each existing object can be filed under its root
  // at once.
  if (h.part.camSetup) {
    for (const ExistingObject& e : h.part.existing) {
      const ObjKind rootKind = RootKindOf(e.root);
      const tag_t root = rootKind == ObjKind::ProgramRoot       ? h.roots.program
                         : rootKind == ObjKind::MachineToolRoot ? h.roots.machineTool
                         : rootKind == ObjKind::GeometryRoot    ? h.roots.geometry
                                                                : h.roots.method;
      const tag_t tag = NewObject(MemberKindOf(rootKind));
      h.objects[tag].name = e.name;
      h.objects[tag].named = true;
      // AddMember updates both the root's members and the object's holders.
      AddMember(root, tag);
    }
  }
}

// Only the roots and the four member kinds count as groups. DeleteObject uses this to decide
// whether deleting an object also deletes its operation members.
bool IsGroup(ObjKind kind) {
  switch (kind) {
    case ObjKind::ProgramRoot:
    case ObjKind::MachineToolRoot:
    case ObjKind::GeometryRoot:
    case ObjKind::MethodRoot:
    case ObjKind::Program:
    case ObjKind::Method:
    case ObjKind::Tool:
    case ObjKind::Geometry:
      return true;
    default:
      return false;
  }
}

// Returns a copy, so a caller may change membership while looping over the result, as
// RemoveFromGroups does.
std::vector<tag_t> GroupsOf(tag_t object) {
  const auto it = Host().holders.find(object);
  return it == Host().holders.end() ? std::vector<tag_t>{} : it->second;
}

// A group tag that names no object is ignored, so holders never gets an entry for it. lower_bound
// finds both a duplicate and the insert position, which keeps each holder list ascending; members
// itself keeps insertion order.
void AddMember(tag_t group, tag_t object) {
  Object* g = Find(group);
  if (!g) return;
  std::vector<tag_t>& groups = Host().holders[object];
  const auto at = std::lower_bound(groups.begin(), groups.end(), group);
  if (at != groups.end() && *at == group) return;
  groups.insert(at, group);
  g->members.push_back(object);
}

// The two sides are cleaned independently: a group that no longer exists is skipped, but the
// object's holder entry is still cleaned. An emptied holder list is erased, so holders lists only
// objects that some group holds.
void RemoveMember(tag_t group, tag_t object) {
  if (Object* g = Find(group)) std::erase(g->members, object);
  const auto it = Host().holders.find(object);
  if (it == Host().holders.end()) return;
  std::erase(it->second, group);
  if (it->second.empty()) Host().holders.erase(it);
}

// Returns the first matching holder, which is the one with the lowest tag because holder lists are
// ascending.
tag_t GroupOfKind(tag_t operation, ObjKind kind) {
  for (tag_t g : GroupsOf(operation))
    if (Find(g)->kind == kind) return g;
  return NULL_TAG;
}

void RemoveFromGroups(tag_t object) {
  for (tag_t group : GroupsOf(object)) RemoveMember(group, object);
}

// Detaches the object from its groups and from its own members before erasing it, so no tag of it
// is left on either side. members is copied first because RemoveMember edits o->members. For a
// group, each former member that is an operation is then deleted recursively, even when other
// groups still hold it; members of other kinds only lose this group.
void DeleteObject(tag_t object) {
  Object* o = Find(object);
  if (!o) return;
  const std::vector<tag_t> members = o->members;
  const bool group = IsGroup(o->kind);
  RemoveFromGroups(object);
  for (tag_t m : members) RemoveMember(object, m);
  Host().objects.erase(object);
  // Operations go with the group that held them, wherever else they were placed.
  if (group)
    for (tag_t m : members)
      if (Object* member = Find(m); member && member->kind == ObjKind::Operation) DeleteObject(m);
}

int FloorFeature(tag_t face) {
  const Object* o = Find(face);
  return o && o->kind == ObjKind::Face && o->isFloor ? o->feature : -1;
}

}  // namespace nxopen
