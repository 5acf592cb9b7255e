// The host's C API over the stand-in's part model and object store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

#include "clsf.h"
#include "journal.h"
#include "path_gen.h"

using namespace nxopen;

// The list object behind UF_MODL_list_p. UF_MODL_ask_feat_faces makes it with new, and
// UF_MODL_delete_list releases it with delete, so it must not be handed to UF_free.
struct UF_MODL_list_s {
  std::vector<tag_t> items;
};

namespace {

// Returns a malloc'ed, zero-terminated copy, so the plug-in releases it with UF_free, or with
// UF_free_string_array when it is part of an array. Zero bytes inside text are copied too, so a C
// reader sees only the text up to the first one.
char* CopyText(std::string_view text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

// Writes at most limit characters plus the terminator, so buffer must hold limit + 1 bytes; longer
// text is cut. For example, limit 3 and "abcdef" leave "abc" followed by 0.
void CopyInto(char* buffer, std::string_view text, size_t limit) {
  const size_t n = std::min(text.size(), limit);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// Returns a malloc'ed copy for UF_free. An empty vector gives nullptr rather than a zero-size
// block, so callers pair a null array with count 0.
template <typename T>
T* CopyArray(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* out = static_cast<T*>(std::malloc(items.size() * sizeof(T)));
  std::copy(items.begin(), items.end(), out);
  return out;
}

// The only CAM type that CreateCam accepts. "drill" is offered by Offered(0), yet creating with it
// answers UF_ERR_NOT_FOUND, and UF_CAM_opt_ask_subtypes answers an empty list for it.
constexpr const char* kCamType = "mill_planar";

// What the host offers, by subtype class (index 0: the CAM types, 6: the CLSF formats).
const std::vector<std::string>& Offered(int cls) {
  // Entries 1 to 5 are looked up by the UF_CAM_OPT_CLASS_* value passed in, so their order follows
  // those constants. cls must stay within 0 to 6; UF_CAM_opt_ask_subtypes checks the class range
  // before it gets here.
  static const std::vector<std::string> kLists[] = {
      {"mill_planar", "drill"}, {"FACE_MILLING_AREA"}, {"PROGRAM"}, {"MILL"},
      {"MILL_METHOD"},          {"MILL_AREA"},         {"CLSF_STANDARD"}};
  return kLists[cls];
}

// Keeps the offered order and drops every name WithdrawOption put into Host().withdrawn. For
// example, withdrawing "drill" leaves {"mill_planar"} for class 0.
std::vector<std::string> Available(int cls) {
  std::vector<std::string> out;
  for (const std::string& name : Offered(cls))
    if (!Host().withdrawn.contains(name)) out.push_back(name);
  return out;
}

// A null name is never available, which also keeps later strcmp calls on the same name away from
// null.
bool IsAvailable(int cls, const char* name) {
  if (!name) return false;
  const auto list = Available(cls);
  return std::find(list.begin(), list.end(), name) != list.end();
}

// count is always set. An empty list returns before allocating, so *names keeps what the caller
// put there; every caller clears it to nullptr first. Each name is its own CopyText block, which
// matches UF_free_string_array freeing every entry and then the array.
int AskList(int cls, int* count, char*** names) {
  const auto list = Available(cls);
  *count = static_cast<int>(list.size());
  if (list.empty()) return 0;
  *names = static_cast<char**>(std::malloc(list.size() * sizeof(char*)));
  for (size_t i = 0; i < list.size(); ++i) (*names)[i] = CopyText(list[i]);
  return 0;
}

// Shared body of the five create calls. The output is cleared first, so every failure leaves
// NULL_TAG. The checks then run in a fixed order: gate, arguments, loaded part, CAM setup, type
// and subtype; the first that fails decides the code.
int CreateCam(Call& c, const char* type, const char* subtype, int cls, ObjKind kind, tag_t* out) {
  if (out) *out = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!out || !type || !subtype) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!Host().loaded) return c.Done(UF_ERR_NO_PART);
  if (!Host().part.camSetup) return c.Done(UF_ERR_NO_CAM_SETUP);
  if (std::strcmp(type, kCamType) != 0 || !IsAvailable(0, type) || !IsAvailable(cls, subtype))
    return c.Done(UF_ERR_NOT_FOUND);
  *out = NewObject(kind);
  // Every feed index of a new operation gets a per-minute entry of 0. PathRequestOf reads
  // feeds.at(11), and the feed calls copy feeds[index], so an operation made here always has these
  // entries.
  if (kind == ObjKind::Operation)
    for (int i = UF_PARAM_FEED_FIRST; i <= UF_PARAM_FEED_LAST; ++i)
      Find(*out)->feeds[i] = {UF_PARAM_FEED_UNIT_PER_MINUTE, 0.0};
  return c.Done(0);
}

// Which groups may hold which objects.
bool CanHold(ObjKind group, ObjKind member, std::string& reason) {
  bool ok = false;
  switch (group) {
    case ObjKind::ProgramRoot: ok = member == ObjKind::Program || member == ObjKind::Operation; break;
    case ObjKind::MachineToolRoot: ok = member == ObjKind::Tool; break;
    case ObjKind::GeometryRoot: ok = member == ObjKind::Geometry; break;
    case ObjKind::MethodRoot: ok = member == ObjKind::Method; break;
    case ObjKind::Program: case ObjKind::Method: case ObjKind::Tool: case ObjKind::Geometry:
      ok = member == ObjKind::Operation;
      break;
    default:
      reason = "the object is not a group";
      return false;
  }
  if (!ok) reason = "this group cannot hold an object of that kind";
  return ok;
}

// Groups of one family: an object sits in at most one of them.
int Family(ObjKind kind) {
  switch (kind) {
    case ObjKind::ProgramRoot: case ObjKind::Program: return 1;
    case ObjKind::MachineToolRoot: case ObjKind::Tool: return 2;
    case ObjKind::GeometryRoot: case ObjKind::Geometry: return 3;
    case ObjKind::MethodRoot: case ObjKind::Method: return 4;
    default: return 0;
  }
}

// Gives null both for unknown tags and for objects that are not features. Callers that must tell
// the two apart, such as UF_MODL_ask_feat_type, look the tag up again with Find.
const FeatureSpec* FeatureOf(tag_t tag) {
  const Object* o = Find(tag);
  if (!o || o->kind != ObjKind::Feature) return nullptr;
  return &Host().part.features[o->feature];
}

// Expression texts read "p<tag>_<name>=<value>": feature 42 with length 50 gives "p42_length="
// followed by FormatNumber's text for 50.
std::string Expression(tag_t feature, const char* name, double value) {
  return "p" + std::to_string(feature) + "_" + name + "=" + FormatNumber(value);
}

void CopyVec(double out[3], const Vec3& v) {
  for (int i = 0; i < 3; ++i) out[i] = v[i];
}

// Collects what a generation needs from the operation and its groups.
std::string PathRequestOf(tag_t operation, PathRequest& q, const FeatureSpec*& feature) {
  const Object& op = *Find(operation);
  const tag_t toolTag = GroupOfKind(operation, ObjKind::Tool);
  if (!toolTag) return "the operation has no tool";
  const Object& tool = *Find(toolTag);
  const tag_t geomTag = GroupOfKind(operation, ObjKind::Geometry);
  if (!geomTag) return "the operation has no machining geometry";
  const Object& geom = *Find(geomTag);
  auto cut = geom.items.find(UF_CAMGEOM_CUT_AREA);
  if (cut == geom.items.end() || cut->second.empty()) return "the geometry has no cut area";
  const int index = FloorFeature(cut->second.front());
  if (index < 0) return "the cut area is not the floor of a pocket";
  feature = &Host().part.features[index];
  q.shape = feature->shape;
  // A parameter that was never set falls back to the given value. This lets generation run on an
  // operation whose plug-in set only some parameters.
  auto dbl = [](const Object& o, int i, double fallback) {
    auto it = o.doubles.find(i);
    return it == o.doubles.end() ? fallback : it->second;
  };
  auto num = [](const Object& o, int i, int fallback) {
    auto it = o.ints.find(i);
    return it == o.ints.end() ? fallback : it->second;
  };
  q.toolDiameter = dbl(tool, 1000, 0);
  q.pattern = num(op, 300, 0);
  q.offsetDirection = num(op, 277, 1);
  q.levelDepth = dbl(op, 336, 0);
  q.stepPercent = dbl(op, 273, 0);
  q.safety = dbl(op, 348, 0);
  // The clearance falls back to depth plus safety. For example, a pocket 10 deep with safety 2 and
  // no value at index 266 gives a clearance of 12.
  q.clearance = dbl(op, 266, q.shape.depth + q.safety);
  q.cutFeed = op.feeds.at(11).value;
  return {};
}

// Unknown codes give null, and UF_get_fail_message then builds "Unknown error code <code>"
// instead.
const char* FailText(int code) {
  switch (code) {
    case UF_ERR_NOT_INITIALIZED: return "The API has not been initialized";
    case UF_ERR_INVALID_TAG: return "Invalid object tag";
    case UF_ERR_INVALID_ARGUMENT: return "Invalid argument";
    case UF_ERR_WRONG_OBJECT_TYPE: return "The object is of the wrong type for this call";
    case UF_ERR_NOT_FOUND: return "Not found";
    case UF_ERR_NO_PART: return "No part is displayed";
    case UF_ERR_NO_CAM_SETUP: return "The part has no CAM setup";
    case UF_ERR_FILE: return "File error";
    case UF_ERR_PATH_GENERATION: return "The tool path cannot be generated";
    case UF_ERR_GEOMETRY: return "No geometry for this object";
    case UF_ERR_NOT_A_SHEET: return "The object is not a sheet body";
    default: return nullptr;
  }
}

}  // namespace

extern "C" {

// Answers directly, and the journal records the answer as the result. An injected error only
// forces false; this call does not go through Gate.
bool UF_is_initialized(void) {
  Call c(__func__);
  const bool answer = !c.Injection() && Host().initialized;
  c.Done(answer);
  return answer;
}

// Only an injected error stops it. It does not go through Gate, so initialising is never refused
// for any other reason.
int UF_initialize(void) {
  Call c(__func__);
  if (c.Injection()) return c.Done(*c.Injection());
  Host().initialized = true;
  return c.Done(0);
}

// Clears only the initialised flag; the part, objects, journal and message boxes stay as they
// were.
int UF_terminate(void) {
  Call c(__func__);
  if (auto e = c.Gate()) return c.Done(*e);
  Host().initialized = false;
  return c.Done(0);
}

// The output is cleared before anything else. It becomes true only when a part is loaded and that
// part has a CAM session.
int UF_CAM_is_session_initialized(bool* initialized) {
  Call c(__func__);
  if (initialized) *initialized = false;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!initialized) return c.Done(UF_ERR_INVALID_ARGUMENT);
  *initialized = Host().loaded && Host().part.camSession;
  return c.Done(0);
}

// The buffer is emptied first, so every failure leaves an empty text. For UF_ERR_PATH_GENERATION,
// the reason stored by the latest UF_PARAM_generate or UF_SETUP_generate_clsf is appended, as in
// "The tool path cannot be generated: the operation has no tool". The text is cut at
// UF_FAIL_MESSAGE_LEN characters.
int UF_get_fail_message(int code, char* message) {
  Call c(__func__, code);
  if (message) message[0] = 0;
  if (c.Injection()) return c.Done(*c.Injection());
  if (!message) return c.Done(UF_ERR_INVALID_ARGUMENT);
  std::string text;
  if (const char* known = FailText(code)) text = known;
  else text = "Unknown error code " + std::to_string(code);
  if (code == UF_ERR_PATH_GENERATION && !Host().generationError.empty())
    text += ": " + Host().generationError;
  CopyInto(message, text, UF_FAIL_MESSAGE_LEN);
  return c.Done(0);
}

// The journal gets only "ptr" or "null", never an address. The memory must come from malloc, as
// every array and text handed out here does.
void UF_free(void* memory) {
  Call c(__func__, RawArg{memory ? "ptr" : "null"});
  std::free(memory);
  c.Done(0);
}

// Frees count entries, then the array. A null array frees nothing, and a count of 0 or less frees
// only the array.
void UF_free_string_array(int count, char** strings) {
  Call c(__func__, count, RawArg{strings ? "ptr" : "null"});
  if (strings)
    for (int i = 0; i < count; ++i) std::free(strings[i]);
  std::free(strings);
  c.Done(0);
}

// Records the text as given, with null stored as empty. mode is only journaled. Only an injected
// error stops the box; Gate is not consulted.
int uc1601(const char* message, int mode) {
  Call c(__func__, message, mode);
  if (c.Injection()) return c.Done(*c.Injection());
  Host().boxes.push_back(message ? message : "");
  return c.Done(0);
}

// Does nothing beyond the gate. A refresh is journaled and can be made to fail like any other
// call.
int UF_UI_ONT_refresh(void) {
  Call c(__func__);
  if (auto e = c.Gate()) return c.Done(*e);
  return c.Done(0);
}

int UF_DISP_refresh(void) {
  Call c(__func__);
  if (auto e = c.Gate()) return c.Done(*e);
  return c.Done(0);
}

// Answers directly. A gated failure gives NULL_TAG, and the journal's result is the tag as an int.
tag_t UF_PART_ask_display_part(void) {
  Call c(__func__);
  const tag_t part = c.Gate() ? NULL_TAG : Host().partTag;
  c.Done(static_cast<int>(part));
  return part;
}

// Accepts only the tag of the displayed part. The name is cut at UF_PART_NAME_LEN characters, so
// the buffer needs one more byte.
int UF_PART_ask_part_name(tag_t part, char* name) {
  Call c(__func__, part);
  if (name) name[0] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!name) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!part || part != Host().partTag) return c.Done(UF_ERR_INVALID_TAG);
  CopyInto(name, Host().part.name, UF_PART_NAME_LEN);
  return c.Done(0);
}

// The answer is the raw units value stored with the loaded part.
int UF_PART_ask_units(tag_t part, int* units) {
  Call c(__func__, part);
  if (units) *units = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!units) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!part || part != Host().partTag) return c.Done(UF_ERR_INVALID_TAG);
  *units = Host().part.units;
  return c.Done(0);
}

// Both outputs are cleared before the gate, so a failing call leaves 0 and null for the caller to
// test.
int UF_CAM_opt_ask_types(int* count, char*** types) {
  Call c(__func__);
  if (count) *count = 0;
  if (types) *types = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !types) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return c.Done(AskList(0, count, types));
}

// After the argument checks, an unavailable or null type answers UF_ERR_NOT_FOUND. Because
// IsAvailable already refused null, the strcmp below never sees a null type. An offered type other
// than "mill_planar" succeeds with count 0.
int UF_CAM_opt_ask_subtypes(const char* type, int subtype_class, int* count, char*** subtypes) {
  Call c(__func__, type, subtype_class);
  if (count) *count = 0;
  if (subtypes) *subtypes = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !subtypes || subtype_class < UF_CAM_OPT_CLASS_OPERATION ||
      subtype_class > UF_CAM_OPT_CLASS_GEOMETRY)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!IsAvailable(0, type)) return c.Done(UF_ERR_NOT_FOUND);
  if (std::strcmp(type, kCamType) != 0) return c.Done(0);  // the other types offer nothing here
  return c.Done(AskList(subtype_class, count, subtypes));
}

// Class index 6 of Offered holds the CLSF formats, minus any withdrawn.
int UF_CAM_opt_ask_clsf_names(int* count, char*** formats) {
  Call c(__func__);
  if (count) *count = 0;
  if (formats) *formats = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !formats) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return c.Done(AskList(6, count, formats));
}

// Succeeds with whatever Host().roots.setup holds. The header's Roots() documents this as NULL_TAG
// when the part has no setup.
int UF_SETUP_ask_setup(tag_t* setup) {
  Call c(__func__);
  if (setup) *setup = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!setup) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!Host().loaded) return c.Done(UF_ERR_NO_PART);
  *setup = Host().roots.setup;
  return c.Done(0);
}

// which names the root to hand out, through a pointer to a SetupRoots member. Any setup tag other
// than the current one answers UF_ERR_INVALID_TAG.
static int AskRoot(Call& c, tag_t setup, tag_t* root, tag_t SetupRoots::*which) {
  if (root) *root = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!root) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!setup || setup != Host().roots.setup) return c.Done(UF_ERR_INVALID_TAG);
  *root = Host().roots.*which;
  return c.Done(0);
}

int UF_SETUP_ask_program_root(tag_t setup, tag_t* root) {
  Call c(__func__, setup);
  return AskRoot(c, setup, root, &SetupRoots::program);
}

int UF_SETUP_ask_mct_root(tag_t setup, tag_t* root) {
  Call c(__func__, setup);
  return AskRoot(c, setup, root, &SetupRoots::machineTool);
}

int UF_SETUP_ask_geom_root(tag_t setup, tag_t* root) {
  Call c(__func__, setup);
  return AskRoot(c, setup, root, &SetupRoots::geometry);
}

int UF_SETUP_ask_mthd_root(tag_t setup, tag_t* root) {
  Call c(__func__, setup);
  return AskRoot(c, setup, root, &SetupRoots::method);
}

// The caller frees the copy with UF_free. An empty group gives count 0 and a null array.
int UF_NCGROUP_ask_member_list(tag_t group, int* count, tag_t** members) {
  Call c(__func__, group);
  if (count) *count = 0;
  if (members) *members = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !members) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* g = Find(group);
  if (!g) return c.Done(UF_ERR_INVALID_TAG);
  if (!IsGroup(g->kind)) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  *count = static_cast<int>(g->members.size());
  *members = CopyArray(g->members);
  return c.Done(0);
}

// An injected code of 0 is handled before the gate: the call succeeds, answers false and gives a
// fixed reason. On a real answer, reason is empty when the group accepts the object; it is cut at
// UF_NCGROUP_REASON_LEN characters.
int UF_NCGROUP_can_accept_member(tag_t group, tag_t object, bool* answer, char* reason) {
  Call c(__func__, group, object);
  if (answer) *answer = false;
  if (reason) reason[0] = 0;
  if (c.Injection() && *c.Injection() == 0) {
    if (reason) CopyInto(reason, "the group refuses the object", UF_NCGROUP_REASON_LEN);
    return c.Done(0);
  }
  if (auto e = c.Gate()) return c.Done(*e);
  if (!answer || !reason) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* g = Find(group);
  const Object* o = Find(object);
  if (!g || !o) return c.Done(UF_ERR_INVALID_TAG);
  std::string why;
  *answer = CanHold(g->kind, o->kind, why);
  CopyInto(reason, why, UF_NCGROUP_REASON_LEN);
  return c.Done(0);
}

// Adding an object that is already a member succeeds without changing the member order.
int UF_NCGROUP_accept_member(tag_t group, tag_t object) {
  Call c(__func__, group, object);
  if (auto e = c.Gate()) return c.Done(*e);
  Object* g = Find(group);
  const Object* o = Find(object);
  if (!g || !o) return c.Done(UF_ERR_INVALID_TAG);
  std::string why;
  if (!CanHold(g->kind, o->kind, why)) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  if (std::find(g->members.begin(), g->members.end(), object) != g->members.end())
    return c.Done(0);
  // Before appending, the object leaves every group of the same family. For example, an operation
  // moved from program A to program B leaves A, but stays in its tool and geometry groups.
  for (tag_t other : GroupsOf(object))
    if (Family(Find(other)->kind) == Family(g->kind)) std::erase(Find(other)->members, object);
  g->members.push_back(object);
  return c.Done(0);
}

// Only features of the displayed part are cycled, in load order. A null previous starts at the
// first feature. After the last feature, or with a previous that is not a feature, the answer is
// NULL_TAG.
tag_t UF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t previous) {
  Call c(__func__, part, type, previous);
  tag_t next = NULL_TAG;
  if (!c.Gate() && part && part == Host().partTag && type == UF_OBJ_TYPE_FEATURE) {
    const auto& features = Host().features;
    auto it = features.begin();
    if (previous) {
      it = std::find_if(features.begin(), features.end(),
                        [&](const FeatureTags& f) { return f.feature == previous; });
      if (it != features.end()) ++it;
    }
    if (it != features.end()) next = it->feature;
  }
  c.Done(static_cast<int>(next));
  return next;
}

// An object that exists but was never named answers UF_ERR_NOT_FOUND with an empty name.
int UF_OBJ_ask_name(tag_t object, char* name) {
  Call c(__func__, object);
  if (name) name[0] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!name) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (!o->named) return c.Done(UF_ERR_NOT_FOUND);
  CopyInto(name, o->name, UF_OBJ_NAME_LEN);
  return c.Done(0);
}

// The name must be non-empty and at most UF_OBJ_NAME_LEN characters, so UF_OBJ_ask_name never cuts
// it. Names need not be unique; FindObject then returns the object made first.
int UF_OBJ_set_name(tag_t object, const char* name) {
  Call c(__func__, object, name);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!name || !*name || std::strlen(name) > UF_OBJ_NAME_LEN) return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  o->name = name;
  o->named = true;
  return c.Done(0);
}

// Only kinds the plug-in creates can be deleted. Part objects such as features, faces, bodies and
// roots answer UF_ERR_WRONG_OBJECT_TYPE.
int UF_OBJ_delete_object(tag_t object) {
  Call c(__func__, object);
  if (auto e = c.Gate()) return c.Done(*e);
  const Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  switch (o->kind) {
    case ObjKind::Program: case ObjKind::Method: case ObjKind::Operation: case ObjKind::Tool:
    case ObjKind::Geometry: case ObjKind::Sheet:
      DeleteObject(object);
      return c.Done(0);
    default:
      return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  }
}

// The class constant decides which subtype list the subtype is checked against.
int UF_NCPROG_create(const char* type, const char* subtype, tag_t* program) {
  Call c(__func__, type, subtype);
  return CreateCam(c, type, subtype, UF_CAM_OPT_CLASS_PROGRAM, ObjKind::Program, program);
}

int UF_NCMTHD_create(const char* type, const char* subtype, tag_t* method) {
  Call c(__func__, type, subtype);
  return CreateCam(c, type, subtype, UF_CAM_OPT_CLASS_METHOD, ObjKind::Method, method);
}

int UF_OPER_create(const char* type, const char* subtype, tag_t* operation) {
  Call c(__func__, type, subtype);
  return CreateCam(c, type, subtype, UF_CAM_OPT_CLASS_OPERATION, ObjKind::Operation, operation);
}

int UF_CUTTER_create(const char* type, const char* subtype, tag_t* tool) {
  Call c(__func__, type, subtype);
  return CreateCam(c, type, subtype, UF_CAM_OPT_CLASS_TOOL, ObjKind::Tool, tool);
}

int UF_NCGEOM_create(const char* type, const char* subtype, tag_t* geometry) {
  Call c(__func__, type, subtype);
  return CreateCam(c, type, subtype, UF_CAM_OPT_CLASS_GEOMETRY, ObjKind::Geometry, geometry);
}

// The journal's tag list uses max(count, 0), so a negative count is journaled as an empty list.
int UF_CAMGEOM_append_items(tag_t geometry, int kind, int count, const tag_t* items,
                            const UF_CAMGEOM_item_data_t* data) {
  Call c(__func__, geometry, kind, count, TagList(items, std::max(count, 0)));
  if (auto e = c.Gate()) return c.Done(*e);
  if (count < 1 || !items || !data) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (kind != UF_CAMGEOM_PART && kind != UF_CAMGEOM_CUT_AREA && kind != UF_CAMGEOM_WALL)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* g = Find(geometry);
  if (!g) return c.Done(UF_ERR_INVALID_TAG);
  if (g->kind != ObjKind::Geometry) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const ObjKind wanted = kind == UF_CAMGEOM_PART ? ObjKind::Body : ObjKind::Face;
  // Every item is checked before any is appended, so one bad tag leaves the geometry unchanged.
  // PART items must be bodies; cut-area and wall items must be faces. Repeated appends add to the
  // end, duplicates included, and PathRequestOf uses only the first cut-area item. data must not
  // be null, but its contents are not read.
  for (int i = 0; i < count; ++i) {
    const Object* o = Find(items[i]);
    if (!o) return c.Done(UF_ERR_INVALID_TAG);
    if (o->kind != wanted) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  }
  auto& list = g->items[kind];
  list.insert(list.end(), items, items + count);
  return c.Done(0);
}

int UF_MODL_ask_list_count(UF_MODL_list_p list, int* count) {
  Call c(__func__, RawArg{list ? "ptr" : "null"});
  if (count) *count = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!list || !count) return c.Done(UF_ERR_INVALID_ARGUMENT);
  *count = static_cast<int>(list->items.size());
  return c.Done(0);
}

// Valid indices run from 0 to count - 1; anything else answers UF_ERR_INVALID_ARGUMENT with
// NULL_TAG.
int UF_MODL_ask_list_item(UF_MODL_list_p list, int index, tag_t* item) {
  Call c(__func__, RawArg{list ? "ptr" : "null"}, index);
  if (item) *item = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!list || !item || index < 0 || index >= static_cast<int>(list->items.size()))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  *item = list->items[index];
  return c.Done(0);
}

// A null *list is accepted, since deleting nullptr does nothing. Setting *list to null makes a
// second call with the same variable harmless.
int UF_MODL_delete_list(UF_MODL_list_p* list) {
  Call c(__func__, RawArg{list && *list ? "ptr" : "null"});
  if (c.Injection()) return c.Done(*c.Injection());
  if (!list) return c.Done(UF_ERR_INVALID_ARGUMENT);
  delete *list;
  *list = nullptr;
  return c.Done(0);
}

// An unknown tag answers UF_ERR_INVALID_TAG, and a known object that is not a feature answers
// UF_ERR_WRONG_OBJECT_TYPE.
int UF_MODL_ask_feat_type(tag_t feature, char** type) {
  Call c(__func__, feature);
  if (type) *type = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!type) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(Find(feature) ? UF_ERR_WRONG_OBJECT_TYPE : UF_ERR_INVALID_TAG);
  *type = CopyText(f->type);
  return c.Done(0);
}

// All six outputs are cleared first, so a failure never leaves old pointers. edit must be 0 or 1
// but does not change the answer. Each text is a separate malloc'ed Expression that the caller
// frees with UF_free.
int UF_MODL_ask_rect_pocket_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                                  char** floor_radius, char** taper_angle) {
  Call c(__func__, feature, edit);
  char** outs[] = {sizes ? &sizes[0] : nullptr, sizes ? &sizes[1] : nullptr,
                   sizes ? &sizes[2] : nullptr, corner_radius, floor_radius, taper_angle};
  for (char** o : outs)
    if (o) *o = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!sizes || !corner_radius || !floor_radius || !taper_angle || (edit != 0 && edit != 1))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  if (f->type != "RECT_POCKET") return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const PocketShape& s = f->shape;
  sizes[0] = CopyText(Expression(feature, "length", s.length));
  sizes[1] = CopyText(Expression(feature, "width", s.width));
  sizes[2] = CopyText(Expression(feature, "depth", s.depth));
  *corner_radius = CopyText(Expression(feature, "corner_radius", s.cornerRadius));
  *floor_radius = CopyText(Expression(feature, "floor_radius", s.floorRadius));
  *taper_angle = CopyText(Expression(feature, "taper_angle", s.taperDegrees));
  return c.Done(0);
}

// Works like the rectangular query, with four outputs and the CYL_POCKET type.
int UF_MODL_ask_cyl_pocket_parms(tag_t feature, int edit, char** diameter, char** depth,
                                 char** floor_radius, char** taper_angle) {
  Call c(__func__, feature, edit);
  for (char** o : {diameter, depth, floor_radius, taper_angle})
    if (o) *o = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!diameter || !depth || !floor_radius || !taper_angle || (edit != 0 && edit != 1))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  if (f->type != "CYL_POCKET") return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const PocketShape& s = f->shape;
  *diameter = CopyText(Expression(feature, "diameter", s.diameter));
  *depth = CopyText(Expression(feature, "depth", s.depth));
  *floor_radius = CopyText(Expression(feature, "floor_radius", s.floorRadius));
  *taper_angle = CopyText(Expression(feature, "taper_angle", s.taperDegrees));
  return c.Done(0);
}

// Any pocket feature answers the axis of its stored shape; other features answer
// UF_ERR_WRONG_OBJECT_TYPE.
int UF_MODL_ask_feat_direction(tag_t feature, double direction[3]) {
  Call c(__func__, feature);
  if (direction) direction[0] = direction[1] = direction[2] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!direction) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  if (!f->isPocket) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  for (int i = 0; i < 3; ++i) direction[i] = f->shape.axis[i];
  return c.Done(0);
}

// The record comes from calloc, so the outline that is not used stays zeroed. That lets
// UF_MODL_free_general_pocket free both outlines' curves without checking which one was filled.
int UF_MODL_ask_general_pocket(tag_t feature, UF_MODL_general_pocket_t** data) {
  Call c(__func__, feature);
  if (data) *data = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!data) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  if (f->type != "GENERAL_POCKET") return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const FeatureTags& tags = Host().features[Find(feature)->feature];
  auto* d = static_cast<UF_MODL_general_pocket_t*>(std::calloc(1, sizeof(UF_MODL_general_pocket_t)));
  d->outline_type = f->outlineType;
  // An odd outline type fills the double outline and an even one fills the single outline. For
  // example, type 3 fills double_outline.
  const bool isDouble = f->outlineType % 2 == 1;
  UF_MODL_pocket_outline_t& used = isDouble ? d->double_outline : d->single_outline;
  used.curve_count = static_cast<int>(tags.outlineCurves.size());
  used.curves = CopyArray(tags.outlineCurves);
  used.corner_radius = f->shape.cornerRadius;
  d->floor_depth = CopyText(Expression(feature, "floor_depth", f->shape.depth));
  d->base_radius = CopyText(Expression(feature, "base_radius", f->baseRadius));
  d->floor_radius = CopyText(Expression(feature, "floor_radius", f->shape.floorRadius));
  d->base_face_count = static_cast<int>(tags.baseFaces.size());
  d->base_faces = CopyArray(tags.baseFaces);
  // A pocket has at most one floor face, so floor_face_count is 0 or 1.
  std::vector<tag_t> floors;
  if (tags.floorFace) floors.push_back(tags.floorFace);
  d->floor_face_count = static_cast<int>(floors.size());
  d->floor_faces = CopyArray(floors);
  *data = d;
  return c.Done(0);
}

// Frees every array and text of the record, then the record; a null record is accepted.
int UF_MODL_free_general_pocket(UF_MODL_general_pocket_t* data) {
  Call c(__func__, RawArg{data ? "ptr" : "null"});
  if (c.Injection()) return c.Done(*c.Injection());
  if (data) {
    std::free(data->single_outline.curves);
    std::free(data->double_outline.curves);
    std::free(data->floor_depth);
    std::free(data->base_radius);
    std::free(data->floor_radius);
    std::free(data->base_faces);
    std::free(data->floor_faces);
    std::free(data);
  }
  return c.Done(0);
}

// Type, point and direction are the values stored with the face when the part was loaded.
int UF_MODL_ask_face_data(tag_t face, int* type, double point[3], double direction[3]) {
  Call c(__func__, face);
  if (type) *type = 0;
  for (double* v : {point, direction})
    if (v) v[0] = v[1] = v[2] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!type || !point || !direction) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(face);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Face) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  *type = o->faceType;
  CopyVec(point, o->facePoint);
  CopyVec(direction, o->faceDirection);
  return c.Done(0);
}

// The list copies the feature's faces; release it with UF_MODL_delete_list.
int UF_MODL_ask_feat_faces(tag_t feature, UF_MODL_list_p* faces) {
  Call c(__func__, feature);
  if (faces) *faces = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!faces) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(feature);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Feature) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  *faces = new UF_MODL_list_s{Host().features[o->feature].faces};
  return c.Done(0);
}

// Any feature answers the part's single body tag.
int UF_MODL_ask_feat_body(tag_t feature, tag_t* body) {
  Call c(__func__, feature);
  if (body) *body = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!body) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!FeatureOf(feature)) return c.Done(UF_ERR_INVALID_TAG);
  *body = Host().bodyTag;
  return c.Done(0);
}

// Only pocket floor faces can be extracted; other faces answer UF_ERR_GEOMETRY. The new sheet
// remembers its face, and UF_MODL_ask_mass_props_3d measures the sheet through that face.
int UF_MODL_extract_face(tag_t face, int mode, tag_t* sheet) {
  Call c(__func__, face, mode);
  if (sheet) *sheet = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!sheet || mode != 0) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(face);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Face) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  if (!o->isFloor) return c.Done(UF_ERR_GEOMETRY);
  *sheet = NewObject(ObjKind::Sheet);
  Find(*sheet)->source = face;
  return c.Done(0);
}

// density and accuracy are only validated; they never change the result.
int UF_MODL_ask_mass_props_3d(const tag_t* objects, int count, int body_type, int units,
                              double density, int accuracy_kind, const double accuracy[11],
                              UF_MODL_mass_props_t* props) {
  Call c(__func__, TagList(objects, std::max(count, 0)), body_type, units, density, accuracy_kind);
  if (props) *props = UF_MODL_mass_props_t{};
  if (auto e = c.Gate()) return c.Done(*e);
  if (!objects || count < 1 || !props || !accuracy || body_type != UF_MODL_BODY_SHEET ||
      units != UF_MODL_MASS_UNITS_METRES || !(density > 0) ||
      accuracy_kind != UF_MODL_ACCURACY_VALUES || !(accuracy[0] > 0))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Lengths are turned into metres through UnitsFactor and 1000. Each sheet adds its floor area a
  // in square metres, and its face's facePoint weighted by a. The centroid is that sum divided by
  // the total area, so two sheets of equal area give the point midway between their face points. A
  // total area of 0 gives the origin. A sheet listed twice counts twice.
  const double metres = UnitsFactor(Host().part.units) / 1000;
  double area = 0;
  Vec3 weighted{0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const Object* o = Find(objects[i]);
    if (!o) return c.Done(UF_ERR_INVALID_TAG);
    if (o->kind != ObjKind::Sheet) return c.Done(UF_ERR_NOT_A_SHEET);
    const Object& face = *Find(o->source);
    const double a = FloorArea(Host().part.features[face.feature].shape) * metres * metres;
    area += a;
    weighted = Add(weighted, Scale(face.facePoint, a * metres));
  }
  props->surface_area = area;
  CopyVec(props->centroid, Scale(weighted, area > 0 ? 1 / area : 0));
  return c.Done(0);
}

// Every argument is passed by pointer and the result comes back through status; with a null
// status, the result only reaches the journal. The journal shows 0 for null inputs. Only loop 1
// exists, and edges count from 1: a floor with 4 edges answers edges[3] for edge 4 and
// UF_ERR_NOT_FOUND for edge 5. A known face that is not a floor answers UF_ERR_GEOMETRY.
void uf5368_(const tag_t* face, const int* loop, const int* edge, tag_t* edge_tag, int* status) {
  Call c(__func__, face ? *face : 0u, loop ? *loop : 0, edge ? *edge : 0);
  if (edge_tag) *edge_tag = NULL_TAG;
  int result = 0;
  if (auto e = c.Gate()) {
    result = *e;
  } else if (!face || !loop || !edge || !edge_tag) {
    result = UF_ERR_INVALID_ARGUMENT;
  } else {
    const int feature = FloorFeature(*face);
    if (feature < 0) {
      result = Find(*face) ? UF_ERR_GEOMETRY : UF_ERR_INVALID_TAG;
    } else {
      const auto& edges = Host().features[feature].floorEdges;
      if (*loop != 1 || *edge < 1 || *edge > static_cast<int>(edges.size())) result = UF_ERR_NOT_FOUND;
      else *edge_tag = edges[*edge - 1];
    }
  }
  if (status) *status = result;
  c.Done(result);
}

// angle_tolerance and max_step are only journaled. PiecePoints gets just the chord tolerance, and
// each local (x, y) at the piece's height is turned into part coordinates through the feature's
// frame. The output is a flat x, y, z array, so count is its size divided by 3.
int UF_MODL_ask_curve_points(tag_t curve, double chord_tolerance, double angle_tolerance,
                             double max_step, int* count, double** points) {
  Call c(__func__, curve, chord_tolerance, angle_tolerance, max_step);
  if (count) *count = 0;
  if (points) *points = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !points || !(chord_tolerance > 0)) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(curve);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Edge && o->kind != ObjKind::Curve) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const Frame frame = FrameOf(Host().part.features[o->feature].shape);
  std::vector<double> xyz;
  for (const auto& [x, y] : PiecePoints(o->piece, chord_tolerance)) {
    const Vec3 g = frame.ToGlobal(x, y, o->pieceZ);
    xyz.insert(xyz.end(), g.begin(), g.end());
  }
  *count = static_cast<int>(xyz.size() / 3);
  *points = CopyArray(xyz);
  return c.Done(0);
}

// store runs only after every check has passed. Any non-negative index is accepted and overwrites
// an earlier value; only tools and operations hold parameters.
static int SetParameter(Call& c, tag_t object, int index, auto store) {
  if (auto e = c.Gate()) return c.Done(*e);
  Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Tool && o->kind != ObjKind::Operation)
    return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  if (index < 0) return c.Done(UF_ERR_NOT_FOUND);
  store(*o);
  return c.Done(0);
}

int UF_PARAM_set_int_value(tag_t object, int index, int value) {
  Call c(__func__, object, index, value);
  return SetParameter(c, object, index, [&](Object& o) { o.ints[index] = value; });
}

int UF_PARAM_set_double_value(tag_t object, int index, double value) {
  Call c(__func__, object, index, value);
  // NaN and infinity are refused with UF_ERR_INVALID_ARGUMENT, unless the gate already fails, in
  // which case SetParameter reports the gated code.
  if (!std::isfinite(value) && !c.Gate()) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return SetParameter(c, object, index, [&](Object& o) { o.doubles[index] = value; });
}

// Answers the operation, or null with code set from the first check that fails: gate, unknown tag,
// wrong kind, then an index outside UF_PARAM_FEED_FIRST to UF_PARAM_FEED_LAST.
static Object* FeedOwner(Call& c, tag_t object, int index, int& code) {
  code = 0;
  if (auto e = c.Gate()) code = *e;
  else if (!Find(object)) code = UF_ERR_INVALID_TAG;
  else if (Find(object)->kind != ObjKind::Operation) code = UF_ERR_WRONG_OBJECT_TYPE;
  else if (index < UF_PARAM_FEED_FIRST || index > UF_PARAM_FEED_LAST) code = UF_ERR_NOT_FOUND;
  return code ? nullptr : Find(object);
}

int UF_PARAM_ask_subobj_ptr_value(tag_t object, int index, void** record) {
  Call c(__func__, object, index);
  if (record) *record = nullptr;
  int code;
  Object* o = FeedOwner(c, object, index, code);
  if (!o) return c.Done(code);
  if (!record) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // The caller gets the address of a per-index copy held by the operation, not the stored feed. It
  // must not be freed, and editing it changes nothing until UF_PARAM_set_subobj_ptr_value is
  // called. A later ask on the same index overwrites the copy.
  o->feedCopies[index] = o->feeds[index];
  *record = &o->feedCopies[index];
  return c.Done(0);
}

// The journal shows the record as "{unit, value}". The whole record is stored, and only its value
// is checked to be finite; the unit is taken as given.
int UF_PARAM_set_subobj_ptr_value(tag_t object, int index, const void* record) {
  const auto* feed = static_cast<const UF_PARAM_feed_t*>(record);
  Call c(__func__, object, index,
         RawArg{feed ? "{" + std::to_string(feed->unit) + ", " + FormatNumber(feed->value) + "}"
                     : "null"});
  int code;
  Object* o = FeedOwner(c, object, index, code);
  if (!o) return c.Done(code);
  if (!feed || !std::isfinite(feed->value)) return c.Done(UF_ERR_INVALID_ARGUMENT);
  o->feeds[index] = *feed;
  return c.Done(0);
}

// An injected code of 0 succeeds with the answer false and changes nothing.
int UF_PARAM_generate(tag_t operation, bool* generated) {
  Call c(__func__, operation);
  if (generated) *generated = false;
  if (c.Injection() && *c.Injection() == 0) return c.Done(0);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!generated) return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* op = Find(operation);
  if (!op) return c.Done(UF_ERR_INVALID_TAG);
  if (op->kind != ObjKind::Operation) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // The old path and fixture are dropped before the request is built. A failed generation
  // therefore leaves the operation ungenerated, and UF_SETUP_generate_clsf refuses it.
  op->generated = false;
  op->path.clear();
  op->fixture.clear();
  PathRequest request;
  const FeatureSpec* feature = nullptr;
  std::string why = PathRequestOf(operation, request, feature);
  // General pockets are not computed: the part must name a CLSF file, which has to be readable now
  // and is copied when the CLSF is written. All other pockets get their moves from GeneratePath.
  if (why.empty() && feature->shape.kind == PocketKind::General) {
    if (feature->clsfFixture.empty()) why = "a general pocket needs a CLSF file named in the part";
    else if (!std::ifstream(feature->clsfFixture)) why = "cannot read " + feature->clsfFixture;
    else op->fixture = feature->clsfFixture;
  } else if (why.empty()) {
    why = GeneratePath(request, op->path);
  }
  // Set on every generation, and emptied on success, so UF_get_fail_message never appends an older
  // reason after a later success.
  Host().generationError = why;
  if (!why.empty()) return c.Done(UF_ERR_PATH_GENERATION);
  op->generated = true;
  *generated = true;
  return c.Done(0);
}

// The checks run in order: gate, arguments, setup tag, operation, offered format, generated path.
int UF_SETUP_generate_clsf(tag_t setup, tag_t operation, const char* format, const char* file,
                           int output_units) {
  Call c(__func__, setup, operation, format, file, output_units);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!format || !file || !*file || output_units < UF_SETUP_OUTPUT_UNITS_PART ||
      output_units > UF_SETUP_OUTPUT_UNITS_INCH)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!setup || setup != Host().roots.setup) return c.Done(UF_ERR_INVALID_TAG);
  const Object* op = Find(operation);
  if (!op) return c.Done(UF_ERR_INVALID_TAG);
  if (op->kind != ObjKind::Operation) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  if (!IsAvailable(6, format)) return c.Done(UF_ERR_NOT_FOUND);
  if (!op->generated) {
    Host().generationError = "the operation has no generated path";
    return c.Done(UF_ERR_PATH_GENERATION);
  }
  // A fixture is copied byte for byte, whatever the format or output units. The call answers
  // UF_ERR_FILE when either stream failed.
  if (!op->fixture.empty()) {
    std::ifstream in(op->fixture, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    return c.Done(in && out ? 0 : UF_ERR_FILE);
  }
  // Output is in inches when inch is asked for, or when part units are asked for and the part is
  // in inches. scale takes part lengths through UnitsFactor and then divides by 25.4 for inch
  // output.
  const int partUnits = Host().part.units;
  const bool inch = output_units == UF_SETUP_OUTPUT_UNITS_INCH ||
                    (output_units == UF_SETUP_OUTPUT_UNITS_PART && partUnits == UF_PART_UNITS_INCH);
  const double scale = UnitsFactor(partUnits) / (inch ? 25.4 : 1.0);
  // The operation and tool appear by name when named, else by tag number. The diameter and corner
  // radius are copied only when they were set, at indices 1000 and 1005; otherwise ClsfHeader's
  // own values stay.
  ClsfHeader header;
  header.operation = op->named ? op->name : std::to_string(operation);
  const tag_t toolTag = GroupOfKind(operation, ObjKind::Tool);
  const Object* tool = Find(toolTag);
  header.tool = tool && tool->named ? tool->name : std::to_string(toolTag);
  if (tool) {
    if (auto it = tool->doubles.find(1000); it != tool->doubles.end()) header.toolDiameter = it->second;
    if (auto it = tool->doubles.find(1005); it != tool->doubles.end())
      header.toolCornerRadius = it->second;
  }
  if (!WriteClsf(file, header, op->path, scale, inch).empty()) return c.Done(UF_ERR_FILE);
  return c.Done(0);
}

// Deletes the file with std::remove; mode must be 0, and a file that cannot be removed, missing
// ones included, answers UF_ERR_FILE.
int uc4561(const char* file, int mode) {
  Call c(__func__, file, mode);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!file || mode != 0) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return c.Done(std::remove(file) == 0 ? 0 : UF_ERR_FILE);
}

}  // extern "C"
