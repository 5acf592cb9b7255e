// The host's C API: modelling queries on features, faces, floor contours and sheets.
#include <cmath>

#include "api_support.h"

using namespace nxopen;

namespace {

// Resolves a tag to its feature specification. It returns null both for unknown tags and for
// objects of another kind, so a caller that must tell those apart calls Find again.
const FeatureSpec* FeatureOf(tag_t tag) {
  const Object* o = Find(tag);
  if (!o || o->kind != ObjKind::Feature) return nullptr;
  return &Host().part.features[o->feature];
}

// Builds the expression text handed back for a feature parameter. Feature 7 with name "depth"
// gives "p7_depth=" followed by FormatNumber's text for the value.
std::string Expression(tag_t feature, const char* name, double value) {
  return "p" + std::to_string(feature) + "_" + name + "=" + FormatNumber(value);
}

}  // namespace

extern "C" {

int UF_MODL_ask_list_count(UF_MODL_list_p list, int* count) {
  Call c(__func__, RawArg{list ? "ptr" : "null"});
  // The output is cleared before the gate and argument checks, so even a failing call leaves a
  // defined zero; the other queries follow the same pattern.
  if (count) *count = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!list || !count) return c.Done(UF_ERR_INVALID_ARGUMENT);
  *count = static_cast<int>(list->items.size());
  return c.Done(0);
}

int UF_MODL_ask_list_item(UF_MODL_list_p list, int index, tag_t* item) {
  Call c(__func__, RawArg{list ? "ptr" : "null"}, index);
  if (item) *item = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  // The index must lie in [0, size): a list of three items accepts 0 to 2, and anything else is
  // refused with the item left at NULL_TAG.
  if (!list || !item || index < 0 || index >= static_cast<int>(list->items.size()))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  *item = list->items[index];
  return c.Done(0);
}

int UF_MODL_delete_list(UF_MODL_list_p* list) {
  Call c(__func__, RawArg{list && *list ? "ptr" : "null"});
  // Only an injected result can stop the delete here. A null list pointer is refused, while a
  // pointer to a null list goes through, because deleting null does nothing.
  if (c.Injection()) return c.Done(*c.Injection());
  if (!list) return c.Done(UF_ERR_INVALID_ARGUMENT);
  delete *list;
  *list = nullptr;
  return c.Done(0);
}

int UF_MODL_ask_feat_type(tag_t feature, char** type) {
  Call c(__func__, feature);
  if (type) *type = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!type) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  // A tag that exists but is not a feature gives WRONG_OBJECT_TYPE, and an unknown tag gives
  // INVALID_TAG.
  if (!f) return c.Done(Find(feature) ? UF_ERR_WRONG_OBJECT_TYPE : UF_ERR_INVALID_TAG);
  *type = CopyText(f->type);
  return c.Done(0);
}

int UF_MODL_ask_rect_pocket_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                                  char** floor_radius, char** taper_angle) {
  Call c(__func__, feature, edit);
  // Gathers all six output slots, the three sizes included, so one loop can clear each slot the
  // caller provided before any check runs.
  char** outs[] = {sizes ? &sizes[0] : nullptr,
                   sizes ? &sizes[1] : nullptr,
                   sizes ? &sizes[2] : nullptr,
                   corner_radius,
                   floor_radius,
                   taper_angle};
  for (char** o : outs)
    if (o) *o = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  // Edit must be 0 or 1, although its value does not change what is returned.
  if (!sizes || !corner_radius || !floor_radius || !taper_angle || (edit != 0 && edit != 1))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  // Here an existing non-feature tag reports INVALID_TAG, and WRONG_OBJECT_TYPE is kept for a
  // feature of another type.
  if (f->type != "RECT_POCKET") return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  const PocketShape& s = f->shape;
  // Each output is an expression such as "p12_length=" plus FormatNumber's text of the length.
  sizes[0] = CopyText(Expression(feature, "length", s.length));
  sizes[1] = CopyText(Expression(feature, "width", s.width));
  sizes[2] = CopyText(Expression(feature, "depth", s.depth));
  *corner_radius = CopyText(Expression(feature, "corner_radius", s.cornerRadius));
  *floor_radius = CopyText(Expression(feature, "floor_radius", s.floorRadius));
  *taper_angle = CopyText(Expression(feature, "taper_angle", s.taperDegrees));
  return c.Done(0);
}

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

int UF_MODL_ask_feat_direction(tag_t feature, double direction[3]) {
  Call c(__func__, feature);
  if (direction) direction[0] = direction[1] = direction[2] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!direction) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  // Any pocket feature, whatever its type string, answers with its stored axis; other features are
  // refused.
  if (!f->isPocket) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  for (int i = 0; i < 3; ++i) direction[i] = f->shape.axis[i];
  return c.Done(0);
}

int UF_MODL_ask_general_pocket(tag_t feature, UF_MODL_general_pocket_t** data) {
  Call c(__func__, feature);
  if (data) *data = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!data) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const FeatureSpec* f = FeatureOf(feature);
  if (!f) return c.Done(UF_ERR_INVALID_TAG);
  if (f->type != "GENERAL_POCKET") return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // Curve and face tags come from Host().features, a collection separate from the part's specs but
  // indexed by the same feature number.
  const FeatureTags& tags = Host().features[Find(feature)->feature];
  // calloc zeroes the record, so the outline left unfilled keeps a zero count and null curves, and
  // the free function can release both outlines without checking the type.
  auto* d =
      static_cast<UF_MODL_general_pocket_t*>(std::calloc(1, sizeof(UF_MODL_general_pocket_t)));
  d->outline_type = f->outlineType;
  // Odd outline types fill double_outline and even ones fill single_outline: type 3 selects the
  // double outline and type 2 the single one.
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
  std::vector<tag_t> floors;
  // A zero floor-face tag is left out, so floor_face_count is 0 or 1.
  if (tags.floorFace) floors.push_back(tags.floorFace);
  d->floor_face_count = static_cast<int>(floors.size());
  d->floor_faces = CopyArray(floors);
  *data = d;
  return c.Done(0);
}

int UF_MODL_free_general_pocket(UF_MODL_general_pocket_t* data) {
  Call c(__func__, RawArg{data ? "ptr" : "null"});
  if (c.Injection()) return c.Done(*c.Injection());
  // Null data is accepted and still succeeds. Otherwise each array and text the ask call attached
  // is released, then the record itself.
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

int UF_MODL_ask_face_data(tag_t face, int* type, double point[3], double direction[3]) {
  Call c(__func__, face);
  if (type) *type = 0;
  for (double* v : {point, direction})
    if (v) v[0] = v[1] = v[2] = 0;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!type || !point || !direction) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(face);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  // The type, point and direction are copied from what the face object stores.
  if (o->kind != ObjKind::Face) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  *type = o->faceType;
  CopyVec(point, o->facePoint);
  CopyVec(direction, o->faceDirection);
  return c.Done(0);
}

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

int UF_MODL_ask_feat_body(tag_t feature, tag_t* body) {
  Call c(__func__, feature);
  if (body) *body = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  if (!body) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Every valid feature reports the same body, Host().bodyTag.
  if (!FeatureOf(feature)) return c.Done(UF_ERR_INVALID_TAG);
  *body = Host().bodyTag;
  return c.Done(0);
}

int UF_MODL_extract_face(tag_t face, int mode, tag_t* sheet) {
  Call c(__func__, face, mode);
  if (sheet) *sheet = NULL_TAG;
  if (auto e = c.Gate()) return c.Done(*e);
  // Only mode 0 is accepted.
  if (!sheet || mode != 0) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(face);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Face) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // Only faces marked as floors can be extracted; other faces give GEOMETRY.
  if (!o->isFloor) return c.Done(UF_ERR_GEOMETRY);
  *sheet = NewObject(ObjKind::Sheet);
  // The sheet remembers its source face, and the mass-property query follows this link to reach
  // the pocket shape.
  Find(*sheet)->source = face;
  return c.Done(0);
}

int UF_MODL_ask_mass_props_3d(const tag_t* objects, int count, int body_type, int units,
                              double density, int accuracy_kind, const double accuracy[11],
                              UF_MODL_mass_props_t* props) {
  // A negative count is clamped to zero for logging, so TagList never receives a negative size.
  Call c(__func__, TagList(objects, std::max(count, 0)), body_type, units, density, accuracy_kind);
  if (props) *props = UF_MODL_mass_props_t{};
  if (auto e = c.Gate()) return c.Done(*e);
  // Accepts only sheet bodies, metre units, value accuracy, and positive density and first
  // accuracy; the !(x > 0) form also refuses NaN.
  if (!objects || count < 1 || !props || !accuracy || body_type != UF_MODL_BODY_SHEET ||
      units != UF_MODL_MASS_UNITS_METRES || !(density > 0) ||
      accuracy_kind != UF_MODL_ACCURACY_VALUES || !(accuracy[0] > 0))
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Factor converting part lengths to metres, taken as UnitsFactor divided by 1000.
  const double metres = UnitsFactor(Host().part.units) / 1000;
  double area = 0;
  Vec3 weighted{0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const Object* o = Find(objects[i]);
    if (!o) return c.Done(UF_ERR_INVALID_TAG);
    if (o->kind != ObjKind::Sheet) return c.Done(UF_ERR_NOT_A_SHEET);
    const Object& face = *Find(o->source);
    // Each floor area is scaled by the factor squared: with a factor of 0.001, an area of 2000
    // becomes 0.002.
    const double a = FloorArea(Host().part.features[face.feature].shape) * metres * metres;
    area += a;
    // The centroid is accumulated as area-weighted face points in metres. Two sheets of area 1 and
    // 3 put it three quarters of the way toward the second point.
    weighted = Add(weighted, Scale(face.facePoint, a * metres));
  }
  props->surface_area = area;
  // A zero total area yields a zero centroid instead of a division by zero.
  CopyVec(props->centroid, Scale(weighted, area > 0 ? 1 / area : 0));
  return c.Done(0);
}

// Every argument is passed by pointer, and the result comes back through status rather than a
// return value.
void uf5368_(const tag_t* face, const int* loop, const int* edge, tag_t* edge_tag, int* status) {
  Call c(__func__, face ? *face : 0u, loop ? *loop : 0, edge ? *edge : 0);
  if (edge_tag) *edge_tag = NULL_TAG;
  int result = 0;
  if (auto e = c.Gate()) {
    result = *e;
  } else if (!face || !loop || !edge || !edge_tag) {
    result = UF_ERR_INVALID_ARGUMENT;
  } else {
    // A negative index means the face is not a pocket floor. An existing tag then gives GEOMETRY
    // and an unknown tag INVALID_TAG.
    const int feature = FloorFeature(*face);
    if (feature < 0) {
      result = Find(*face) ? UF_ERR_GEOMETRY : UF_ERR_INVALID_TAG;
    } else {
      const auto& edges = Host().features[feature].floorEdges;
      // Only loop 1 exists, and edges count from 1: edge 1 maps to edges[0], and edge 4 on a
      // three-edge floor gives NOT_FOUND.
      if (*loop != 1 || *edge < 1 || *edge > static_cast<int>(edges.size()))
        result = UF_ERR_NOT_FOUND;
      else
        *edge_tag = edges[*edge - 1];
    }
  }
  // The status is written only when a pointer is given, but the result is logged either way.
  if (status) *status = result;
  c.Done(result);
}

int UF_MODL_ask_curve_points(tag_t curve, double chord_tolerance, double angle_tolerance,
                             double max_step, int* count, double** points) {
  Call c(__func__, curve, chord_tolerance, angle_tolerance, max_step);
  if (count) *count = 0;
  if (points) *points = nullptr;
  if (auto e = c.Gate()) return c.Done(*e);
  // Only the chord tolerance is checked and used for sampling; the angle tolerance and maximum
  // step are only logged.
  if (!count || !points || !(chord_tolerance > 0)) return c.Done(UF_ERR_INVALID_ARGUMENT);
  const Object* o = Find(curve);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Edge && o->kind != ObjKind::Curve)
    return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // Uses the local frame of the pocket that the edge or curve belongs to.
  const Frame frame = FrameOf(Host().part.features[o->feature].shape);
  std::vector<double> xyz;
  // Each sampled 2D point of the piece is lifted to pieceZ and converted to global coordinates.
  for (const auto& [x, y] : PiecePoints(o->piece, chord_tolerance)) {
    const Vec3 g = frame.ToGlobal(x, y, o->pieceZ);
    xyz.insert(xyz.end(), g.begin(), g.end());
  }
  *count = static_cast<int>(xyz.size() / 3);
  *points = CopyArray(xyz);
  return c.Done(0);
}

}  // extern "C"
