// The stand-in host's state: the loaded part, the object store, the journal, injected errors and
// message boxes. One per process, like the host it plays.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "part_model.h"

namespace nxopen {

enum class ObjKind {
  Part,
  Body,
  Feature,
  Face,
  Edge,
  Curve,
  Sheet,
  Setup,
  ProgramRoot,
  MachineToolRoot,
  GeometryRoot,
  MethodRoot,
  Program,
  Method,
  Operation,
  Tool,
  Geometry
};

struct Object {
  ObjKind kind = ObjKind::Part;
  std::string name;
  bool named = false;
  int feature = -1;  // index into the part's features, for feature geometry
  // Faces.
  int faceType = 0;
  Vec3 facePoint{0, 0, 0}, faceDirection{0, 0, 0};
  bool isFloor = false;
  // Edges and outline curves: a piece in the local plane at local height pieceZ.
  ContourPiece piece;
  double pieceZ = 0;
  // Sheets: the face they were extracted from.
  tag_t source = NULL_TAG;
  // Groups and roots.
  std::vector<tag_t> members;
  // Tools and operations.
  std::map<int, int> ints;
  std::map<int, double> doubles;
  std::map<int, UF_PARAM_feed_t> feeds, feedCopies;
  // Machining geometries.
  std::map<int, std::vector<tag_t>> items;
  // Operations: the last generated path, in part units and part coordinates.
  bool generated = false;
  std::vector<PathMove> path;
  std::string fixture;  // a CLSF file standing for the path
};

struct FeatureTags {
  tag_t feature = NULL_TAG;
  tag_t floorFace = NULL_TAG;
  std::vector<tag_t> faces;  // the feature's own faces, in order
  std::vector<tag_t> floorEdges;
  std::vector<tag_t> baseFaces;
  std::vector<tag_t> outlineCurves;
};

struct Injection {
  std::string call;
  int remaining = 0;
  int code = 0;
};

struct HostState {
  bool initialized = false;
  bool loaded = false;
  PartSpec part;
  std::map<tag_t, Object> objects;
  // Object -> the groups whose members hold it, ascending: kept with every change of members,
  // so that asking for an object's groups does not walk every group.
  std::map<tag_t, std::vector<tag_t>> holders;
  tag_t nextTag = 101;
  tag_t partTag = NULL_TAG, bodyTag = NULL_TAG;
  SetupRoots roots;
  std::vector<FeatureTags> features;
  std::vector<JournalEntry> journal;
  std::vector<std::string> boxes;
  std::vector<Injection> injections;
  std::set<std::string, std::less<>> withdrawn;
  std::string generationError;  // why the last generation failed
};

HostState& Host();
Object* Find(tag_t tag);
tag_t NewObject(ObjKind kind);
// Builds the objects of a parsed part; the API's initialisation is kept.
void InstallPart(PartSpec part);
// Drops everything but the initialisation flag, the journal and the boxes.
void DropPart();

bool IsGroup(ObjKind kind);
// The groups (and roots) that hold the object, ascending.
std::vector<tag_t> GroupsOf(tag_t object);
// Appends the object to the group's members (nothing when it is one already).
void AddMember(tag_t group, tag_t object);
void RemoveMember(tag_t group, tag_t object);
// The group of the given kind that holds an operation, NULL_TAG when none.
tag_t GroupOfKind(tag_t operation, ObjKind kind);
void RemoveFromGroups(tag_t object);
void DeleteObject(tag_t object);

// Feature index of a floor face, -1 when the tag is not one.
int FloorFeature(tag_t face);

}  // namespace nxopen
