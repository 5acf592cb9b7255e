// Placeholder bodies until the stand-in is filled in: every call fails.
#include "nxopen/standin.h"

extern "C" {
bool UF_is_initialized(void) { return false; }
int UF_initialize(void) { return UF_ERR_NOT_INITIALIZED; }
// Terminating, the refreshes, uc1601, deleting a list and freeing a general pocket all return 0
// without doing anything.
int UF_terminate(void) { return 0; }
int UF_CAM_is_session_initialized(bool*) { return UF_ERR_NOT_INITIALIZED; }
// An empty string is written when a buffer is given; a null buffer is left alone and the call
// still returns 0.
int UF_get_fail_message(int, char* m) { if (m) m[0] = 0; return 0; }
// Nothing here allocates, so freeing does nothing.
void UF_free(void*) {}
void UF_free_string_array(int, char**) {}
int uc1601(const char*, int) { return 0; }
int UF_UI_ONT_refresh(void) { return 0; }
int UF_DISP_refresh(void) { return 0; }
// There is no display part; asking a part's name or units fails without writing the outputs.
tag_t UF_PART_ask_display_part(void) { return NULL_TAG; }
int UF_PART_ask_part_name(tag_t, char*) { return UF_ERR_NOT_INITIALIZED; }
int UF_PART_ask_units(tag_t, int*) { return UF_ERR_NOT_INITIALIZED; }
// Option queries fail and leave the count and array unwritten, so a caller must not read them
// after the error.
int UF_CAM_opt_ask_types(int*, char***) { return UF_ERR_NOT_INITIALIZED; }
int UF_CAM_opt_ask_subtypes(const char*, int, int*, char***) { return UF_ERR_NOT_INITIALIZED; }
int UF_CAM_opt_ask_clsf_names(int*, char***) { return UF_ERR_NOT_INITIALIZED; }
// The setup and each of its four roots fail alike, leaving the tags unwritten.
int UF_SETUP_ask_setup(tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_SETUP_ask_program_root(tag_t, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_SETUP_ask_mct_root(tag_t, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_SETUP_ask_geom_root(tag_t, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_SETUP_ask_mthd_root(tag_t, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
// Group membership queries and changes fail; can_accept_member writes neither its flag nor its
// text.
int UF_NCGROUP_ask_member_list(tag_t, int*, tag_t**) { return UF_ERR_NOT_INITIALIZED; }
int UF_NCGROUP_can_accept_member(tag_t, tag_t, bool*, char*) { return UF_ERR_NOT_INITIALIZED; }
int UF_NCGROUP_accept_member(tag_t, tag_t) { return UF_ERR_NOT_INITIALIZED; }
// Cycling returns NULL_TAG at once, so any loop over a part's objects ends before its first
// object.
tag_t UF_OBJ_cycle_objs_in_part(tag_t, int, tag_t) { return NULL_TAG; }
int UF_OBJ_ask_name(tag_t, char*) { return UF_ERR_NOT_INITIALIZED; }
int UF_OBJ_set_name(tag_t, const char*) { return UF_ERR_NOT_INITIALIZED; }
int UF_OBJ_delete_object(tag_t) { return UF_ERR_NOT_INITIALIZED; }
// Every create call fails and leaves its tag unset.
int UF_NCPROG_create(const char*, const char*, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_NCMTHD_create(const char*, const char*, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_OPER_create(const char*, const char*, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_CUTTER_create(const char*, const char*, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_NCGEOM_create(const char*, const char*, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_CAMGEOM_append_items(tag_t, int, int, const tag_t*, const UF_CAMGEOM_item_data_t*) { return UF_ERR_NOT_INITIALIZED; }
// Face, list and feature queries fail with their outputs untouched.
int UF_MODL_ask_list_count(UF_MODL_list_p, int*) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_list_item(UF_MODL_list_p, int, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_delete_list(UF_MODL_list_p*) { return 0; }
int UF_MODL_ask_feat_type(tag_t, char**) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_rect_pocket_parms(tag_t, int, char*[3], char**, char**, char**) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_cyl_pocket_parms(tag_t, int, char**, char**, char**, char**) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_feat_direction(tag_t, double[3]) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_general_pocket(tag_t, UF_MODL_general_pocket_t**) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_free_general_pocket(UF_MODL_general_pocket_t*) { return 0; }
int UF_MODL_ask_face_data(tag_t, int*, double[3], double[3]) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_feat_faces(tag_t, UF_MODL_list_p*) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_feat_body(tag_t, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_extract_face(tag_t, int, tag_t*) { return UF_ERR_NOT_INITIALIZED; }
int UF_MODL_ask_mass_props_3d(const tag_t*, int, int, int, double, int, const double[11], UF_MODL_mass_props_t*) { return UF_ERR_NOT_INITIALIZED; }
// Writes NULL_TAG and 1 through the two output pointers, skipping either one that is null, and
// returns nothing else.
void uf5368_(const tag_t*, const int*, const int*, tag_t* e, int* s) { if (e) *e = NULL_TAG; if (s) *s = 1; }
int UF_MODL_ask_curve_points(tag_t, double, double, double, int*, double**) { return UF_ERR_NOT_INITIALIZED; }
// Parameter access and generation fail, so no operation gets values or a path.
int UF_PARAM_set_int_value(tag_t, int, int) { return UF_ERR_NOT_INITIALIZED; }
int UF_PARAM_set_double_value(tag_t, int, double) { return UF_ERR_NOT_INITIALIZED; }
int UF_PARAM_ask_subobj_ptr_value(tag_t, int, void**) { return UF_ERR_NOT_INITIALIZED; }
int UF_PARAM_set_subobj_ptr_value(tag_t, int, const void*) { return UF_ERR_NOT_INITIALIZED; }
int UF_PARAM_generate(tag_t, bool*) { return UF_ERR_NOT_INITIALIZED; }
int UF_SETUP_generate_clsf(tag_t, tag_t, const char*, const char*, int) { return UF_ERR_NOT_INITIALIZED; }
// This one answers UF_ERR_FILE rather than UF_ERR_NOT_INITIALIZED.
int uc4561(const char*, int) { return UF_ERR_FILE; }
}

namespace nxopen {
namespace {
// Empty lists that Journal and MessageBoxes return by reference; nothing here ever adds to them.
std::vector<JournalEntry> journal;
std::vector<std::string> boxes;
}  // namespace
std::string LoadPartFile(const std::string& path) { return path + ":0: not implemented yet"; }
std::string LoadPartText(std::string_view, std::string_view name) { return std::string(name) + ":0: not implemented yet"; }
// Reset, the clears, error injection and option withdrawal have no effect.
void Reset() {}
const std::vector<JournalEntry>& Journal() { return journal; }
void ClearJournal() {}
std::vector<JournalEntry> JournalOf(std::string_view) { return {}; }
const std::vector<std::string>& MessageBoxes() { return boxes; }
void ClearMessageBoxes() {}
void InjectError(std::string_view, int, int) {}
void ClearInjectedErrors() {}
void WithdrawOption(std::string_view) {}
// Lookups find nothing: a null tag, an empty name, false, and empty lists and roots.
tag_t FindObject(std::string_view) { return NULL_TAG; }
std::string ObjectName(tag_t) { return {}; }
bool ObjectExists(tag_t) { return false; }
std::vector<tag_t> GroupMembers(tag_t) { return {}; }
SetupRoots Roots() { return {}; }
// Parameter and feed queries answer empty optionals, as if no value were set.
std::optional<int> IntParameter(tag_t, int) { return {}; }
std::optional<double> DoubleParameter(tag_t, int) { return {}; }
std::optional<UF_PARAM_feed_t> Feed(tag_t, int) { return {}; }
std::vector<tag_t> GeometryItems(tag_t, int) { return {}; }
std::vector<PocketShape> Pockets() { return {}; }
std::optional<PocketShape> PocketOf(tag_t) { return {}; }
// Reading a CLSF file fails in the same text form, leaving the moves untouched.
std::string ReadClsf(const std::string& path, std::vector<PathMove>&) { return path + ":0: not implemented yet"; }
// A path check here always fails, since the text is never empty.
std::string CheckPathInsidePocket(const PocketShape&, std::span<const PathMove>, double, double) { return "not implemented yet"; }
}  // namespace nxopen
