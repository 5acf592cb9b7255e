// Controls of the stand-in CAM host for tests and the host program: load a part, read the call
// journal, make calls fail, read the message boxes, look at the objects the plug-in made, and
// check a tool path against its pocket. Not part of the host's C API.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nxopen/host_api.h"

namespace nxopen {

// ---- the part ----

// Loads a part file (format in nxopen/README.md) and makes it the displayed part. Everything of
// an earlier part is dropped (as by Reset, except that the API stays initialised when it was).
// Answers an empty text on success, else "<file>:<line>: <what is wrong>"; on error no part is
// displayed.
std::string LoadPartFile(const std::string& path);
// The same from text; name stands for the file name in messages and the part name.
std::string LoadPartText(std::string_view text, std::string_view name);
// Outline points of one general pocket: an outline this long is already a fine polyline, and
// every point makes a wall face, a floor edge and an outline curve of the part.
inline constexpr std::size_t kMaxOutlinePoints = 10000;
// A part file larger than this is refused before it is read: a part of a hundred pockets of
// that many points each takes a few MiB.
inline constexpr std::size_t kMaxPartFileBytes = std::size_t{64} << 20;
// A word of a part file (a name, a type text, a number) longer than this is refused: a file
// name fits, and no junk is collected past it.
inline constexpr std::size_t kMaxPartWordBytes = 4096;

// Back to the state of a freshly loaded library: no part, no objects, API not initialised,
// empty journal, no injected errors, no message boxes, every option offered.
void Reset();

// ---- what the plug-in did ----

struct JournalEntry {
  std::string call;       // "UF_PARAM_set_double_value"
  std::string arguments;  // inputs in call order, ", "-separated: numbers shortest form, texts
                          // in double quotes, tags as numbers, null pointers as "null"
  int result = 0;         // the call's result; for calls answering directly: the answer
};
const std::vector<JournalEntry>& Journal();
void ClearJournal();
// Entries of one call name, in order.
std::vector<JournalEntry> JournalOf(std::string_view call);

// The texts of uc1601 boxes in order, exactly as passed.
const std::vector<std::string>& MessageBoxes();
void ClearMessageBoxes();

// ---- making calls fail ----

// The nth call (1 = the next one) of the named host call from now fails with code: it does
// nothing, leaves its outputs empty (null, 0, NULL_TAG) and answers code. Calls that answer
// directly answer false / NULL_TAG instead. uf5368_ reports code as its status. Code 0 is
// meaningful for the calls with a yes/no output (UF_CAM_is_session_initialized,
// UF_NCGROUP_can_accept_member, UF_PARAM_generate): they then succeed with the answer false.
void InjectError(std::string_view call, int nth, int code);
void ClearInjectedErrors();

// Options the host offers: CAM types, subtypes of "mill_planar" and CLSF formats. Withdrawing a
// name makes the host stop offering it (until Reset).
void WithdrawOption(std::string_view name);

// ---- the object store ----

// The object with this name (first made first), NULL_TAG when none.
tag_t FindObject(std::string_view name);
std::string ObjectName(tag_t object);  // empty when unnamed or unknown
bool ObjectExists(tag_t object);
// Members of a group or root, in order.
std::vector<tag_t> GroupMembers(tag_t group);
// Roots of the part's CAM setup (NULL_TAG without a part or setup).
struct SetupRoots {
  tag_t setup = NULL_TAG, program = NULL_TAG, machineTool = NULL_TAG, geometry = NULL_TAG,
        method = NULL_TAG;
};
SetupRoots Roots();
// Parameters stored on a tool or an operation.
std::optional<int> IntParameter(tag_t object, int index);
std::optional<double> DoubleParameter(tag_t object, int index);
// Feed sub-object as stored back (indices 10 to 19).
std::optional<UF_PARAM_feed_t> Feed(tag_t object, int index);
// Items appended to a machining geometry, by kind (UF_CAMGEOM_*).
std::vector<tag_t> GeometryItems(tag_t geometry, int kind);

// ---- pockets and tool paths ----

enum class PocketKind { Rectangular = 1, Cylindrical = 2, General = 3 };

// A pocket of the loaded part, in millimetres whatever the part's unit. The local frame has its
// origin at the centre of the pocket's opening, z along the pocket's axis (out of the
// material) and x along the pocket's length; the floor lies at local z = -depth.
struct PocketShape {
  tag_t feature = NULL_TAG;
  PocketKind kind = PocketKind::Rectangular;
  double origin[3] = {0, 0, 0};
  double axis[3] = {0, 0, 1};
  double xAxis[3] = {1, 0, 0};
  double length = 0, width = 0;  // rectangular
  double diameter = 0;           // cylindrical
  double cornerRadius = 0;       // rectangular; general: as reported
  double floorRadius = 0;
  double taperDegrees = 0;
  double depth = 0;
  std::vector<std::pair<double, double>> outline;  // general: local x, y at the opening
};
// Every pocket feature of the loaded part, in the part's order.
std::vector<PocketShape> Pockets();
std::optional<PocketShape> PocketOf(tag_t feature);

// One move of a tool path in part coordinates: a line to (x, y, z), or an arc to it around the
// centre, clockwise about the axis (i, j, k), with turns - 1 further full turns.
struct PathMove {
  bool arc = false;
  bool rapid = false;
  double x = 0, y = 0, z = 0;
  double cx = 0, cy = 0, cz = 0;
  double i = 0, j = 0, k = 1;
  double radius = 0;
  int turns = 1;
  double feed = 0;  // per minute, 0 for rapid moves
};

// The moves of a CLSF file as the stand-in writes it (RAPID, FEDRAT, GOTO, CIRCLE; other
// records skipped). Empty text on success, else "<file>:<line>: <what is wrong>".
std::string ReadClsf(const std::string& path, std::vector<PathMove>& moves);

// Checks that every point of the path that lies below the pocket's opening stays inside the
// pocket's outline at its height less the tool radius, and not below the floor (all in the
// units of pocket and moves alike, normally mm). Lines and arcs are followed, not only their
// ends; the path starts at its first move's end point. Answers an empty text when the path
// stays inside, else the first fault with the move's number (from 1) and the point.
std::string CheckPathInsidePocket(const PocketShape& pocket, std::span<const PathMove> moves,
                                  double toolRadius, double tolerance = 1e-3);

}  // namespace nxopen
