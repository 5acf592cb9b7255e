// The host's C API: start and end, memory, message boxes, the part, CAM options, setup roots,
// groups, object names and the CAM objects the plug-in creates.
#include <cstring>

#include "api_support.h"

using namespace nxopen;

namespace {

// Shared body of the five create calls. The output is cleared first, so every failure leaves
// NULL_TAG in it. The checks then run in order: Gate's error, null arguments, no loaded part, no
// CAM setup, and last the names. Type must be exactly kCamType, and neither type nor subtype may
// be withdrawn from its list. An operation also gets every feed from UF_PARAM_FEED_FIRST to
// UF_PARAM_FEED_LAST preset to zero in unit per minute, so Feed finds each one.
int CreateCam(Call& c, const char* type, const char* subtype, int cls, ObjKind kind, tag_t* out) {
  if (out) *out = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!out || !type || !subtype) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!Host().loaded) return c.Done(UF_ERR_NO_PART);
  if (!Host().part.camSetup) return c.Done(UF_ERR_NO_CAM_SETUP);
  if (std::strcmp(type, kCamType) != 0 || !IsAvailable(kTypeList, type) ||
      !IsAvailable(cls, subtype))
    return c.Done(UF_ERR_NOT_FOUND);
  *out = NewObject(kind);
  if (kind == ObjKind::Operation)
    for (int i = UF_PARAM_FEED_FIRST; i <= UF_PARAM_FEED_LAST; ++i)
      Find(*out)->feeds[i] = {UF_PARAM_FEED_UNIT_PER_MINUTE, 0.0};
  return c.Done(0);
}

// Which groups may hold which objects.
bool CanHold(ObjKind group, ObjKind member, std::string& reason) {
  bool ok = false;
  // Roots take only their own family's kind, and the program root also takes operations; programs,
  // methods, tools and geometry groups take only operations. Any other kind is not a group and
  // gets its own reason. The reason is written only on refusal, so callers start it empty.
  switch (group) {
    case ObjKind::ProgramRoot:
      ok = member == ObjKind::Program || member == ObjKind::Operation;
      break;
    case ObjKind::MachineToolRoot:
      ok = member == ObjKind::Tool;
      break;
    case ObjKind::GeometryRoot:
      ok = member == ObjKind::Geometry;
      break;
    case ObjKind::MethodRoot:
      ok = member == ObjKind::Method;
      break;
    case ObjKind::Program:
    case ObjKind::Method:
    case ObjKind::Tool:
    case ObjKind::Geometry:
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
  // Each root shares a number with the groups under it, so moving an operation from the program
  // root into a program takes it out of the root; kinds that are not groups all give 0.
  switch (kind) {
    case ObjKind::ProgramRoot:
    case ObjKind::Program:
      return 1;
    case ObjKind::MachineToolRoot:
    case ObjKind::Tool:
      return 2;
    case ObjKind::GeometryRoot:
    case ObjKind::Geometry:
      return 3;
    case ObjKind::MethodRoot:
    case ObjKind::Method:
      return 4;
    default:
      return 0;
  }
}

// Gives the message for each known code and nullptr for any other code, which UF_get_fail_message
// turns into "Unknown error code" and the number.
const char* FailText(int code) {
  switch (code) {
    case UF_ERR_NOT_INITIALIZED:
      return "The API has not been initialized";
    case UF_ERR_INVALID_TAG:
      return "Invalid object tag";
    case UF_ERR_INVALID_ARGUMENT:
      return "Invalid argument";
    case UF_ERR_WRONG_OBJECT_TYPE:
      return "The object is of the wrong type for this call";
    case UF_ERR_NOT_FOUND:
      return "Not found";
    case UF_ERR_NO_PART:
      return "No part is displayed";
    case UF_ERR_NO_CAM_SETUP:
      return "The part has no CAM setup";
    case UF_ERR_FILE:
      return "File error";
    case UF_ERR_PATH_GENERATION:
      return "The tool path cannot be generated";
    case UF_ERR_GEOMETRY:
      return "No geometry for this object";
    case UF_ERR_NOT_A_SHEET:
      return "The object is not a sheet body";
    default:
      return nullptr;
  }
}

// Shared body of the four root queries: which points to the SetupRoots member to answer, e.g.
// &SetupRoots::program. The output is cleared first; setup must be nonzero and equal the current
// setup tag, else the call fails with UF_ERR_INVALID_TAG.
int AskRoot(Call& c, tag_t setup, tag_t* root, tag_t SetupRoots::*which) {
  if (root) *root = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!root) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!setup || setup != Host().roots.setup) return c.Done(UF_ERR_INVALID_TAG);
  *root = Host().roots.*which;
  return c.Done(0);
}

}  // namespace

extern "C" {

bool UF_is_initialized(void) {
  Call c(__func__);
  // An injected result makes the answer false whatever its code; the bool is journaled as 0 or 1.
  const bool answer = !c.Injection() && Host().initialized;
  c.Done(answer);
  return answer;
}

int UF_initialize(void) {
  Call c(__func__);
  // Only an injected error can fail this call; it does not go through Gate.
  if (c.Injection()) return c.Done(*c.Injection());
  Host().initialized = true;
  return c.Done(0);
}

int UF_terminate(void) {
  Call c(__func__);
  if (auto e = c.Gate()) return c.Done(*e);
  // Unlike UF_initialize, this call goes through Gate first.
  Host().initialized = false;
  return c.Done(0);
}

int UF_CAM_is_session_initialized(bool* initialized) {
  Call c(__func__);
  if (initialized) *initialized = false;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!initialized) return c.Done(UF_ERR_INVALID_ARGUMENT);
  *initialized = Host().loaded && Host().part.camSession;
  return c.Done(0);
}

int UF_get_fail_message(int code, char* message) {
  Call c(__func__, code);
  // Cleared first, so even a failed call leaves an empty text.
  if (message) message[0] = 0;
  if (c.Injection()) return c.Done(*c.Injection());
  if (!message) return c.Done(UF_ERR_INVALID_ARGUMENT);
  std::string text;
  if (const char* known = FailText(code))
    text = known;
  else
    text = "Unknown error code " + std::to_string(code);
  // Only the path generation code gets the host's last generation error appended, after ": ".
  if (code == UF_ERR_PATH_GENERATION && !Host().generationError.empty())
    text += ": " + Host().generationError;
  // At most UF_FAIL_MESSAGE_LEN characters are copied and a terminator is added, so message must
  // hold one byte more.
  CopyInto(message, text, UF_FAIL_MESSAGE_LEN);
  return c.Done(0);
}

void UF_free(void* memory) {
  // Only whether the pointer is null is journaled, not its value.
  Call c(__func__, RawArg{memory ? "ptr" : "null"});
  // free on nullptr does nothing, so a null pointer is accepted.
  std::free(memory);
  c.Done(0);
}

void UF_free_string_array(int count, char** strings) {
  Call c(__func__, count, RawArg{strings ? "ptr" : "null"});
  // A null array skips the loop; otherwise exactly count entries are freed, then the array itself.
  if (strings)
    for (int i = 0; i < count; ++i) std::free(strings[i]);
  std::free(strings);
  c.Done(0);
}

int uc1601(const char* message, int mode) {
  Call c(__func__, message, mode);
  if (c.Injection()) return c.Done(*c.Injection());
  // Each box's text is kept in order for MessageBoxes; a null message is kept as an empty text,
  // and mode is only journaled.
  Host().boxes.push_back(message ? message : "");
  return c.Done(0);
}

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

tag_t UF_PART_ask_display_part(void) {
  Call c(__func__);
  // A Gate error yields NULL_TAG instead of a code; the tag is journaled as an int.
  const tag_t part = c.Gate() ? NULL_TAG : Host().partTag;
  c.Done(static_cast<int>(part));
  return part;
}

int UF_PART_ask_part_name(tag_t part, char* name) {
  Call c(__func__, part);
  if (name) name[0] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!name) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Only the displayed part's tag is accepted, and a zero tag is always refused.
  if (!part || part != Host().partTag) return c.Done(UF_ERR_INVALID_TAG);
  CopyInto(name, Host().part.name, UF_PART_NAME_LEN);
  return c.Done(0);
}

int UF_PART_ask_units(tag_t part, int* units) {
  Call c(__func__, part);
  if (units) *units = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!units) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (!part || part != Host().partTag) return c.Done(UF_ERR_INVALID_TAG);
  *units = Host().part.units;
  return c.Done(0);
}

int UF_CAM_opt_ask_types(int* count, char*** types) {
  Call c(__func__);
  if (count) *count = 0;
  if (types) *types = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !types) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // For an empty list AskList leaves *types as the clearing above set it, null.
  return c.Done(AskList(kTypeList, count, types));
}

int UF_CAM_opt_ask_subtypes(const char* type, int subtype_class, int* count, char*** subtypes) {
  Call c(__func__, type, subtype_class);
  if (count) *count = 0;
  if (subtypes) *subtypes = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  // subtype_class must lie in the operation-to-geometry class range; the class also serves as the
  // list number passed to AskList.
  if (!count || !subtypes || subtype_class < UF_CAM_OPT_CLASS_OPERATION ||
      subtype_class > UF_CAM_OPT_CLASS_GEOMETRY)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  // IsAvailable refuses a null type, so the strcmp below never sees null; a withdrawn type gives
  // NOT_FOUND.
  if (!IsAvailable(kTypeList, type)) return c.Done(UF_ERR_NOT_FOUND);
  if (std::strcmp(type, kCamType) != 0) return c.Done(0);  // the other types offer nothing here
  return c.Done(AskList(subtype_class, count, subtypes));
}

int UF_CAM_opt_ask_clsf_names(int* count, char*** formats) {
  Call c(__func__);
  if (count) *count = 0;
  if (formats) *formats = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !formats) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return c.Done(AskList(kFormatList, count, formats));
}

int UF_SETUP_ask_setup(tag_t* setup) {
  Call c(__func__);
  if (setup) *setup = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!setup) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Only a loaded part is required here, not a CAM setup.
  if (!Host().loaded) return c.Done(UF_ERR_NO_PART);
  *setup = Host().roots.setup;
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

int UF_NCGROUP_ask_member_list(tag_t group, int* count, tag_t** members) {
  Call c(__func__, group);
  if (count) *count = 0;
  if (members) *members = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!count || !members) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* g = Find(group);
  if (!g) return c.Done(UF_ERR_INVALID_TAG);
  // The group must be of a group kind. Its members are copied, in order, into a malloc'd array for
  // UF_free, which is left null when there are none.
  if (!IsGroup(g->kind)) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  *count = static_cast<int>(g->members.size());
  *members = CopyArray(g->members);
  return c.Done(0);
}

int UF_NCGROUP_can_accept_member(tag_t group, tag_t object, bool* answer, char* reason) {
  Call c(__func__, group, object);
  if (answer) *answer = false;
  if (reason) reason[0] = 0;
  // An injected zero makes the call succeed with a refusal and a fixed reason, before Gate runs;
  // any other injection is left to Gate.
  if (c.Injection() && *c.Injection() == 0) {
    if (reason) CopyInto(reason, "the group refuses the object", UF_NCGROUP_REASON_LEN);
    return c.Done(0);
  }
  if (auto e = c.Gate()) return c.Done(*e);
  // Both outputs are required here; reason must hold UF_NCGROUP_REASON_LEN plus one bytes.
  if (!answer || !reason) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* g = Find(group);
  const Object* o = Find(object);
  if (!g || !o) return c.Done(UF_ERR_INVALID_TAG);
  std::string why;
  *answer = CanHold(g->kind, o->kind, why);
  // why stays empty on acceptance, so an accepted object gets an empty reason.
  CopyInto(reason, why, UF_NCGROUP_REASON_LEN);
  return c.Done(0);
}

int UF_NCGROUP_accept_member(tag_t group, tag_t object) {
  Call c(__func__, group, object);
  if (auto e = c.Gate()) return c.Done(*e);
  Object* g = Find(group);
  const Object* o = Find(object);
  if (!g || !o) return c.Done(UF_ERR_INVALID_TAG);
  std::string why;
  // The same rule as in UF_NCGROUP_can_accept_member, with a refusal reported as
  // UF_ERR_WRONG_OBJECT_TYPE.
  if (!CanHold(g->kind, o->kind, why)) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const std::vector<tag_t> groups = GroupsOf(object);
  // An object already in this group is left as it is, and the call reports success.
  if (std::find(groups.begin(), groups.end(), group) != groups.end()) return c.Done(0);
  // Before the object is added, it leaves any group of the same family, so it never sits in two
  // programs or two tool groups, while groups of other families keep it. E.g. an operation in
  // program A and tool T, accepted by program B, ends in B and T.
  for (tag_t other : groups)
    if (Family(Find(other)->kind) == Family(g->kind)) RemoveMember(other, object);
  AddMember(group, object);
  return c.Done(0);
}

tag_t UF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t previous) {
  Call c(__func__, part, type, previous);
  tag_t next = NULL_TAG;
  // Only the displayed part and the feature type are cycled; anything else, or a Gate error,
  // answers NULL_TAG.
  if (!c.Gate() && part && part == Host().partTag && type == UF_OBJ_TYPE_FEATURE) {
    const auto& features = Host().features;
    auto it = features.begin();
    // A null previous starts at the first feature. An unknown previous leaves the iterator at the
    // end, so the cycle ends, as it does after the last feature.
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

int UF_OBJ_ask_name(tag_t object, char* name) {
  Call c(__func__, object);
  if (name) name[0] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!name) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  // An object that was never named fails with NOT_FOUND instead of answering an empty name.
  if (!o->named) return c.Done(UF_ERR_NOT_FOUND);
  CopyInto(name, o->name, UF_OBJ_NAME_LEN);
  return c.Done(0);
}

int UF_OBJ_set_name(tag_t object, const char* name) {
  Call c(__func__, object, name);
  if (auto e = c.Gate()) return c.Done(*e);
  // The name must be nonempty and at most UF_OBJ_NAME_LEN characters, the most UF_OBJ_ask_name
  // copies back. The name is checked before the tag.
  if (!name || !*name || std::strlen(name) > UF_OBJ_NAME_LEN)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  o->name = name;
  o->named = true;
  return c.Done(0);
}

int UF_OBJ_delete_object(tag_t object) {
  Call c(__func__, object);
  if (auto e = c.Gate()) return c.Done(*e);
  const Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  // Only these six kinds can be deleted; roots and every other kind are refused.
  switch (o->kind) {
    case ObjKind::Program:
    case ObjKind::Method:
    case ObjKind::Operation:
    case ObjKind::Tool:
    case ObjKind::Geometry:
    case ObjKind::Sheet:
      DeleteObject(object);
      return c.Done(0);
    default:
      return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  }
}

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

int UF_CAMGEOM_append_items(tag_t geometry, int kind, int count, const tag_t* items,
                            const UF_CAMGEOM_item_data_t* data) {
  // std::max keeps a negative count from reaching TagList as a length.
  Call c(__func__, geometry, kind, count, TagList(items, std::max(count, 0)));
  if (auto e = c.Gate()) return c.Done(*e);
  if (count < 1 || !items || !data) return c.Done(UF_ERR_INVALID_ARGUMENT);
  if (kind != UF_CAMGEOM_PART && kind != UF_CAMGEOM_CUT_AREA && kind != UF_CAMGEOM_WALL)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* g = Find(geometry);
  if (!g) return c.Done(UF_ERR_INVALID_TAG);
  if (g->kind != ObjKind::Geometry) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // Part geometry takes bodies; cut area and wall geometry take faces.
  const ObjKind wanted = kind == UF_CAMGEOM_PART ? ObjKind::Body : ObjKind::Face;
  // Every item is checked before any is appended, so one bad tag leaves the list unchanged.
  for (int i = 0; i < count; ++i) {
    const Object* o = Find(items[i]);
    if (!o) return c.Done(UF_ERR_INVALID_TAG);
    if (o->kind != wanted) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  }
  // Items go after those already there, and repeats are kept.
  auto& list = g->items[kind];
  list.insert(list.end(), items, items + count);
  return c.Done(0);
}

}  // extern "C"
