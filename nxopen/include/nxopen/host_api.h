/* The C API of the CAM host as the plug-in calls it, served here by an in-process stand-in
 * (libnxopen.so) that plays the host from a part file.
 *
 * Conventions:
 * - Every call returns an int, 0 for success; a nonzero code turns into text with
 *   UF_get_fail_message. The few calls that answer a value directly say so.
 * - Objects are 32-bit tags; 0 (NULL_TAG) is none.
 * - Memory handed out is the caller's: texts and arrays go back with UF_free, text arrays with
 *   UF_free_string_array, face lists with UF_MODL_delete_list, general-pocket data with
 *   UF_MODL_free_general_pocket.
 * - Lengths are in the part's unit unless a call says otherwise; angles in degrees.
 * - Texts are zero-terminated; the host's own texts (part names, object names) are UTF-8.
 */
#ifndef NXOPEN_HOST_API_H
#define NXOPEN_HOST_API_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define UF_API __attribute__((visibility("default")))
#else
#define UF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t tag_t;
#define NULL_TAG ((tag_t)0)

/* ---- error codes (nonzero results) ---- */
#define UF_ERR_NOT_INITIALIZED 1001   /* the API was not started with UF_initialize */
#define UF_ERR_INVALID_TAG 1002       /* no such object */
#define UF_ERR_INVALID_ARGUMENT 1003  /* a null pointer, an empty text, a value out of range */
#define UF_ERR_WRONG_OBJECT_TYPE 1004 /* the object is not of the kind the call works on */
#define UF_ERR_NOT_FOUND 1005         /* unknown type, subtype, format or parameter index */
#define UF_ERR_NO_PART 1006           /* no part is displayed */
#define UF_ERR_NO_CAM_SETUP 1007      /* the part has no CAM setup */
#define UF_ERR_FILE 1008              /* a file could not be written or read */
#define UF_ERR_PATH_GENERATION 1009   /* the operation cannot produce a tool path */
#define UF_ERR_GEOMETRY 1010          /* a geometric query has no answer for this object */
#define UF_ERR_NOT_A_SHEET 1011       /* mass properties asked of something other than a sheet */

/* UF_get_fail_message writes at most this many characters plus the terminating zero. */
#define UF_FAIL_MESSAGE_LEN 132
/* Message box texts (uc1601) longer than this are cut; "*" starts a new line. */
#define UF_MESSAGE_BOX_LEN 132
/* Object names (UF_OBJ_ask_name, UF_OBJ_set_name): at most this many characters. */
#define UF_OBJ_NAME_LEN 30
/* Part names (UF_PART_ask_part_name): at most this many characters. */
#define UF_PART_NAME_LEN 1024
/* Reason texts of UF_NCGROUP_can_accept_member: at most this many characters. */
#define UF_NCGROUP_REASON_LEN 132

/* ---- start and end ---- */
UF_API bool UF_is_initialized(void); /* answers directly */
UF_API int UF_initialize(void);
UF_API int UF_terminate(void);
UF_API int UF_CAM_is_session_initialized(bool* initialized);
/* message: a buffer of at least UF_FAIL_MESSAGE_LEN + 1 characters. Unknown codes get a
 * generic text naming the code. */
UF_API int UF_get_fail_message(int code, char* message);

/* ---- memory handed out ---- */
UF_API void UF_free(void* memory);
UF_API void UF_free_string_array(int count, char** strings);

/* ---- user interface ---- */
/* Shows (in the stand-in: records) a message box; mode 1 is a plain information box. */
UF_API int uc1601(const char* message, int mode);
UF_API int UF_UI_ONT_refresh(void); /* operation navigator */
UF_API int UF_DISP_refresh(void);

/* ---- part ---- */
#define UF_PART_UNITS_MM 1
#define UF_PART_UNITS_INCH 2
UF_API tag_t UF_PART_ask_display_part(void); /* answers directly, NULL_TAG when none */
/* name: a buffer of at least UF_PART_NAME_LEN + 1 characters. */
UF_API int UF_PART_ask_part_name(tag_t part, char* name);
UF_API int UF_PART_ask_units(tag_t part, int* units); /* UF_PART_UNITS_MM or _INCH */

/* ---- CAM options offered by the host ---- */
/* Subtype classes of UF_CAM_opt_ask_subtypes. */
#define UF_CAM_OPT_CLASS_OPERATION 1
#define UF_CAM_OPT_CLASS_PROGRAM 2
#define UF_CAM_OPT_CLASS_TOOL 3
#define UF_CAM_OPT_CLASS_METHOD 4
#define UF_CAM_OPT_CLASS_GEOMETRY 5
/* Each hands out a text array (free with UF_free_string_array); count 0 gives a null array. */
UF_API int UF_CAM_opt_ask_types(int* count, char*** types);
UF_API int UF_CAM_opt_ask_subtypes(const char* type, int subtype_class, int* count,
                                   char*** subtypes);
UF_API int UF_CAM_opt_ask_clsf_names(int* count, char*** formats);

/* ---- CAM setup and groups ---- */
UF_API int UF_SETUP_ask_setup(tag_t* setup); /* NULL_TAG with result 0 when the part has none */
UF_API int UF_SETUP_ask_program_root(tag_t setup, tag_t* root);
UF_API int UF_SETUP_ask_mct_root(tag_t setup, tag_t* root); /* machine tools */
UF_API int UF_SETUP_ask_geom_root(tag_t setup, tag_t* root);
UF_API int UF_SETUP_ask_mthd_root(tag_t setup, tag_t* root); /* methods */
/* members: an array of count tags (free with UF_free); count 0 gives a null array. */
UF_API int UF_NCGROUP_ask_member_list(tag_t group, int* count, tag_t** members);
/* answer false comes with a reason text (at least UF_NCGROUP_REASON_LEN + 1 characters). */
UF_API int UF_NCGROUP_can_accept_member(tag_t group, tag_t object, bool* answer, char* reason);
/* Puts object into group. An operation keeps one program group, one method, one tool and
 * one geometry: accepting it into another group of the same kind moves it. */
UF_API int UF_NCGROUP_accept_member(tag_t group, tag_t object);

/* ---- objects ---- */
#define UF_OBJ_TYPE_FEATURE 205
/* Next object of the type after previous (NULL_TAG: the first) in the part's order;
 * answers directly, NULL_TAG after the last. */
UF_API tag_t UF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t previous);
/* name: a buffer of at least UF_OBJ_NAME_LEN + 1 characters; an unnamed object fails with
 * UF_ERR_NOT_FOUND. */
UF_API int UF_OBJ_ask_name(tag_t object, char* name);
UF_API int UF_OBJ_set_name(tag_t object, const char* name); /* longer than UF_OBJ_NAME_LEN: error */
/* Only CAM objects and sheets can be deleted; deleting a group deletes the operations it holds. */
UF_API int UF_OBJ_delete_object(tag_t object);

/* ---- CAM objects: type "mill_planar" with a subtype of the matching class ---- */
UF_API int UF_NCPROG_create(const char* type, const char* subtype, tag_t* program);
UF_API int UF_NCMTHD_create(const char* type, const char* subtype, tag_t* method);
UF_API int UF_OPER_create(const char* type, const char* subtype, tag_t* operation);
UF_API int UF_CUTTER_create(const char* type, const char* subtype, tag_t* tool);
UF_API int UF_NCGEOM_create(const char* type, const char* subtype, tag_t* geometry);

/* Item kinds of a machining geometry. */
#define UF_CAMGEOM_PART 0
#define UF_CAMGEOM_CUT_AREA 4
#define UF_CAMGEOM_WALL 5
/* The data record that goes with each geometry item: ints and doubles in this order, at their
 * natural alignment. The host keeps them; their meaning is its own. */
typedef struct UF_CAMGEOM_item_data_s {
  int value1;
  double value2;
  int value3;
  double value4;
  double value5;
  double value6;
  int value7;
  double value8;
  double value9;
  int value10;
  int value11;
  double value12;
  int value13;
  double value14;
  int value15;
  int value16;
} UF_CAMGEOM_item_data_t;
/* Appends count items (bodies for UF_CAMGEOM_PART, faces for the others), each with its data
 * record (data[i]), to a machining geometry. */
UF_API int UF_CAMGEOM_append_items(tag_t geometry, int kind, int count, const tag_t* items,
                                   const UF_CAMGEOM_item_data_t* data);

/* ---- modelling ---- */
/* Face types (UF_MODL_ask_face_data). */
#define UF_FACE_CYLINDRICAL 16
#define UF_FACE_CONICAL 17
#define UF_FACE_SPHERICAL 18
#define UF_FACE_TOROIDAL 19
#define UF_FACE_SWEPT 20
#define UF_FACE_PLANAR 22
#define UF_FACE_BLENDING 23
#define UF_FACE_PARAMETRIC 43
#define UF_FACE_OFFSET 65
#define UF_FACE_FOREIGN 66

/* A list of object tags handed out by the host (free with UF_MODL_delete_list). */
typedef struct UF_MODL_list_s* UF_MODL_list_p;
UF_API int UF_MODL_ask_list_count(UF_MODL_list_p list, int* count);
/* index from 0 to count - 1. */
UF_API int UF_MODL_ask_list_item(UF_MODL_list_p list, int index, tag_t* item);
UF_API int UF_MODL_delete_list(UF_MODL_list_p* list); /* sets *list to null */

/* type: the feature's type text ("RECT_POCKET", "CYL_POCKET", "GENERAL_POCKET" or another),
 * free with UF_free. */
UF_API int UF_MODL_ask_feat_type(tag_t feature, char** type);
/* Parameters come as expression texts "name=value" (free each with UF_free); edit is 1.
 * sizes: length, width, depth. */
UF_API int UF_MODL_ask_rect_pocket_parms(tag_t feature, int edit, char* sizes[3],
                                         char** corner_radius, char** floor_radius,
                                         char** taper_angle);
UF_API int UF_MODL_ask_cyl_pocket_parms(tag_t feature, int edit, char** diameter, char** depth,
                                        char** floor_radius, char** taper_angle);
/* The pocket's axis, a unit vector from its floor towards its opening. */
UF_API int UF_MODL_ask_feat_direction(tag_t feature, double direction[3]);

/* Outline types of a general pocket, in the host's order. */
#define UF_POCKET_SINGLE_OUTLINE 0
#define UF_POCKET_DOUBLE_OUTLINE 1
#define UF_POCKET_SINGLE_OUTLINE_CORNER 2
#define UF_POCKET_DOUBLE_OUTLINE_CORNER 3
#define UF_POCKET_SINGLE_OUTLINE_NO_ATTACH 4
#define UF_POCKET_DOUBLE_OUTLINE_NO_ATTACH 5
typedef struct UF_MODL_pocket_outline_s {
  int curve_count;      /* curves that form the outline */
  tag_t* curves;        /* curve_count tags */
  double corner_radius; /* part units; meaningful for the *_CORNER and *_NO_ATTACH types */
} UF_MODL_pocket_outline_t;
typedef struct UF_MODL_general_pocket_s {
  int outline_type;                        /* UF_POCKET_* */
  UF_MODL_pocket_outline_t single_outline; /* used by the SINGLE_* types */
  UF_MODL_pocket_outline_t double_outline; /* used by the DOUBLE_* types */
  char* floor_depth;                       /* expression texts, as for the other pockets */
  char* base_radius;
  char* floor_radius;
  int base_face_count;
  tag_t* base_faces;
  int floor_face_count;
  tag_t* floor_faces;
} UF_MODL_general_pocket_t;
/* data: handed out, free with UF_MODL_free_general_pocket. */
UF_API int UF_MODL_ask_general_pocket(tag_t feature, UF_MODL_general_pocket_t** data);
UF_API int UF_MODL_free_general_pocket(UF_MODL_general_pocket_t* data);

/* type: UF_FACE_*; point: a point on the face; direction: the normal of a planar face (the
 * axis of a cylindrical one). */
UF_API int UF_MODL_ask_face_data(tag_t face, int* type, double point[3], double direction[3]);
UF_API int UF_MODL_ask_feat_faces(tag_t feature, UF_MODL_list_p* faces);
UF_API int UF_MODL_ask_feat_body(tag_t feature, tag_t* body);
/* Copies a face into a new sheet body; mode 0 (an unassociated copy) is the one supported. */
UF_API int UF_MODL_extract_face(tag_t face, int mode, tag_t* sheet);

#define UF_MODL_BODY_SHEET 2
#define UF_MODL_MASS_UNITS_METRES 4 /* lengths in metres, areas in square metres */
#define UF_MODL_ACCURACY_VALUES 1   /* accuracy[] holds values, not a tolerance */
typedef struct UF_MODL_mass_props_s {
  double surface_area; /* in the units asked for */
  double centroid[3];  /* of the surface */
} UF_MODL_mass_props_t;
/* Mass properties of count sheets (body_type UF_MODL_BODY_SHEET); units must be
 * UF_MODL_MASS_UNITS_METRES; density > 0; accuracy_kind UF_MODL_ACCURACY_VALUES with 11 values
 * whose first one is above 0. */
UF_API int UF_MODL_ask_mass_props_3d(const tag_t* objects, int count, int body_type, int units,
                                     double density, int accuracy_kind, const double accuracy[11],
                                     UF_MODL_mass_props_t* props);

/* Edge number edge (from 1) of loop number loop (from 1) of a face: status 0 gives its tag;
 * status nonzero means there is no such edge (or loop) and edge_tag is NULL_TAG. Loop 1 is the
 * outer loop. Arguments by address, as the host's old numbered calls take them. */
UF_API void uf5368_(const tag_t* face, const int* loop, const int* edge, tag_t* edge_tag,
                    int* status);
/* Points along a curve at chord tolerance (angle_tolerance and max_step 0 = not used):
 * count points, *points holds 3 * count doubles (X, Y, Z), free with UF_free. An open curve
 * gives both ends; a closed one repeats its first point last. */
UF_API int UF_MODL_ask_curve_points(tag_t curve, double chord_tolerance, double angle_tolerance,
                                    double max_step, int* count, double** points);

/* ---- parameters and output ---- */
/* Integer and double parameters of tools and operations, by index. */
UF_API int UF_PARAM_set_int_value(tag_t object, int index, int value);
UF_API int UF_PARAM_set_double_value(tag_t object, int index, double value);
/* Feed-rate sub-objects of an operation: indices 10 to 19. */
#define UF_PARAM_FEED_FIRST 10
#define UF_PARAM_FEED_LAST 19
#define UF_PARAM_FEED_UNIT_PER_MINUTE 1
typedef struct UF_PARAM_feed_s {
  int32_t unit; /* UF_PARAM_FEED_UNIT_PER_MINUTE: part units per minute */
  double value;
} UF_PARAM_feed_t;
/* *record points into the host's own copy of the sub-object (valid until the next call on the
 * object); changes count only once stored back with UF_PARAM_set_subobj_ptr_value. */
UF_API int UF_PARAM_ask_subobj_ptr_value(tag_t object, int index, void** record);
UF_API int UF_PARAM_set_subobj_ptr_value(tag_t object, int index, const void* record);
/* Generates the operation's tool path; generated tells whether a path came out. */
UF_API int UF_PARAM_generate(tag_t operation, bool* generated);

/* Output units of UF_SETUP_generate_clsf. */
#define UF_SETUP_OUTPUT_UNITS_PART 0 /* the part's own units */
#define UF_SETUP_OUTPUT_UNITS_MM 1   /* millimetres, feeds MMPM */
#define UF_SETUP_OUTPUT_UNITS_INCH 2 /* inches, feeds IPM */
/* Writes the generated path of operation as a CL source file in format (e.g.
 * "CLSF_STANDARD") to file. */
UF_API int UF_SETUP_generate_clsf(tag_t setup, tag_t operation, const char* format,
                                  const char* file, int output_units);

/* Deletes a file; mode 0. Answers 0 when it was deleted, nonzero otherwise. */
UF_API int uc4561(const char* file, int mode);

/* ---- the plug-in's side: user-function entry points the host calls ---- */
#define UF_UNLOAD_IMMEDIATELY 1
#define UF_UNLOAD_SEL_DIALOG 2
typedef void (*UF_ufusr_t)(char* parameter, int* return_code, int parameter_length);
typedef int (*UF_ufusr_ask_unload_t)(void);
typedef void (*UF_ufusr_cleanup_t)(void);

#ifdef __cplusplus
}
#endif

#endif /* NXOPEN_HOST_API_H */
