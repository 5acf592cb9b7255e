// The host's C API: parameters of tools and operations, path generation and CLSF output.
#include <cmath>
#include <cstdio>

#include "api_support.h"
#include "clsf.h"
#include "path_gen.h"

using namespace nxopen;

namespace {

// Collects what a generation needs from the operation and its groups.
std::string PathRequestOf(tag_t operation, PathRequest& q, const FeatureSpec*& feature) {
  // Returns an empty string on success, or a message for the first missing piece. The feature is
  // set only once the cut area resolves to a pocket floor, and the operation tag must already
  // exist because Find's result is dereferenced.
  const Object& op = *Find(operation);
  const tag_t toolTag = GroupOfKind(operation, ObjKind::Tool);
  if (!toolTag) return "the operation has no tool";
  const Object& tool = *Find(toolTag);
  const tag_t geomTag = GroupOfKind(operation, ObjKind::Geometry);
  if (!geomTag) return "the operation has no machining geometry";
  const Object& geom = *Find(geomTag);
  auto cut = geom.items.find(UF_CAMGEOM_CUT_AREA);
  if (cut == geom.items.end() || cut->second.empty()) return "the geometry has no cut area";
  // Only the first cut-area item decides which pocket is machined.
  const int index = FloorFeature(cut->second.front());
  if (index < 0) return "the cut area is not the floor of a pocket";
  feature = &Host().part.features[index];
  q.shape = feature->shape;
  // Parameter lookups fall back to a default when the value was never set on the object.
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
  // The clearance defaults to depth plus safety: a depth of 10 and a safety of 2 give 12.
  q.clearance = dbl(op, 266, q.shape.depth + q.safety);
  q.cutFeed = op.feeds.at(11).value;
  return {};
}

// Shared tail for the setters. The store callback runs only after the gate, tag, kind and index
// checks pass, so nothing is written on failure.
int SetParameter(Call& c, tag_t object, int index, auto store) {
  if (auto e = c.Gate()) return c.Done(*e);
  Object* o = Find(object);
  if (!o) return c.Done(UF_ERR_INVALID_TAG);
  if (o->kind != ObjKind::Tool && o->kind != ObjKind::Operation)
    return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // A negative index gives NOT_FOUND; any non-negative index is accepted and stored.
  if (index < 0) return c.Done(UF_ERR_NOT_FOUND);
  store(*o);
  return c.Done(0);
}

// Returns the operation only when code stays 0. Otherwise it returns null with code set, so the
// caller just reports code.
Object* FeedOwner(Call& c, tag_t object, int index, int& code) {
  code = 0;
  if (auto e = c.Gate())
    code = *e;
  else if (!Find(object))
    code = UF_ERR_INVALID_TAG;
  else if (Find(object)->kind != ObjKind::Operation)
    code = UF_ERR_WRONG_OBJECT_TYPE;
  else if (index < UF_PARAM_FEED_FIRST || index > UF_PARAM_FEED_LAST)
    code = UF_ERR_NOT_FOUND;
  return code ? nullptr : Find(object);
}

}  // namespace

extern "C" {

int UF_PARAM_set_int_value(tag_t object, int index, int value) {
  Call c(__func__, object, index, value);
  return SetParameter(c, object, index, [&](Object& o) { o.ints[index] = value; });
}

int UF_PARAM_set_double_value(tag_t object, int index, double value) {
  Call c(__func__, object, index, value);
  // When Gate reports no error, a non-finite value is refused before anything is stored.
  if (!std::isfinite(value) && !c.Gate()) return c.Done(UF_ERR_INVALID_ARGUMENT);
  return SetParameter(c, object, index, [&](Object& o) { o.doubles[index] = value; });
}

int UF_PARAM_ask_subobj_ptr_value(tag_t object, int index, void** record) {
  Call c(__func__, object, index);
  if (record) *record = nullptr;
  int code;
  Object* o = FeedOwner(c, object, index, code);
  if (!o) return c.Done(code);
  if (!record) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // The caller receives a pointer to a copy, so edits through it do not reach the stored feed
  // until they are passed back through UF_PARAM_set_subobj_ptr_value.
  o->feedCopies[index] = o->feeds[index];
  *record = &o->feedCopies[index];
  return c.Done(0);
}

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

int UF_PARAM_generate(tag_t operation, bool* generated) {
  Call c(__func__, operation);
  if (generated) *generated = false;
  // An injected zero reports success without generating, leaving generated false and the operation
  // untouched.
  if (c.Injection() && *c.Injection() == 0) return c.Done(0);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!generated) return c.Done(UF_ERR_INVALID_ARGUMENT);
  Object* op = Find(operation);
  if (!op) return c.Done(UF_ERR_INVALID_TAG);
  if (op->kind != ObjKind::Operation) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  // Earlier results are cleared first, so a failed generation leaves no stale path or fixture for
  // the CLSF export to use.
  op->generated = false;
  op->path.clear();
  op->fixture.clear();
  PathRequest request;
  const FeatureSpec* feature = nullptr;
  std::string why = PathRequestOf(operation, request, feature);
  // When the feature names a CLSF fixture, the file is only checked for readability; its path is
  // kept and copied at export time.
  if (why.empty() && !feature->clsfFixture.empty()) {
    std::string text;
    if (!ReadRegularFile(feature->clsfFixture, kMaxClsfFileBytes, text))
      why = "cannot read " + feature->clsfFixture;
    else
      op->fixture = feature->clsfFixture;
  } else if (why.empty()) {
    why = GeneratePath(request, op->path);
  }
  // Records why generation failed; the text is empty after a success.
  Host().generationError = why;
  if (!why.empty()) return c.Done(UF_ERR_PATH_GENERATION);
  op->generated = true;
  *generated = true;
  return c.Done(0);
}

int UF_SETUP_generate_clsf(tag_t setup, tag_t operation, const char* format, const char* file,
                           int output_units) {
  Call c(__func__, setup, operation, format, file, output_units);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!format || !file || !*file || output_units < UF_SETUP_OUTPUT_UNITS_PART ||
      output_units > UF_SETUP_OUTPUT_UNITS_INCH)
    return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Only the host's own setup root is accepted.
  if (!setup || setup != Host().roots.setup) return c.Done(UF_ERR_INVALID_TAG);
  const Object* op = Find(operation);
  if (!op) return c.Done(UF_ERR_INVALID_TAG);
  if (op->kind != ObjKind::Operation) return c.Done(UF_ERR_WRONG_OBJECT_TYPE);
  if (!IsAvailable(kFormatList, format)) return c.Done(UF_ERR_NOT_FOUND);
  if (!op->generated) {
    Host().generationError = "the operation has no generated path";
    return c.Done(UF_ERR_PATH_GENERATION);
  }
  // A fixture file is copied verbatim, with no unit scaling or header.
  if (!op->fixture.empty()) {
    std::string text;
    return c.Done(ReadRegularFile(op->fixture, kMaxClsfFileBytes, text) &&
                          WriteWholeFile(file, text)
                      ? 0
                      : UF_ERR_FILE);
  }
  const int partUnits = Host().part.units;
  // Output is in inches when asked for explicitly, or when it follows the part's units and the
  // part is in inches.
  const bool inch = output_units == UF_SETUP_OUTPUT_UNITS_INCH ||
                    (output_units == UF_SETUP_OUTPUT_UNITS_PART && partUnits == UF_PART_UNITS_INCH);
  // For inch output the scale is UnitsFactor divided by 25.4; otherwise it is UnitsFactor
  // unchanged.
  const double scale = UnitsFactor(partUnits) / (inch ? 25.4 : 1.0);
  ClsfHeader header;
  // Unnamed objects fall back to their tag number as text.
  header.operation = op->named ? op->name : std::to_string(operation);
  const tag_t toolTag = GroupOfKind(operation, ObjKind::Tool);
  const Object* tool = Find(toolTag);
  header.tool = tool && tool->named ? tool->name : std::to_string(toolTag);
  if (tool) {
    if (auto it = tool->doubles.find(1000); it != tool->doubles.end())
      header.toolDiameter = it->second;
    if (auto it = tool->doubles.find(1005); it != tool->doubles.end())
      header.toolCornerRadius = it->second;
  }
  // WriteClsf returns an empty string on success; any message maps to FILE.
  if (!WriteClsf(file, header, op->path, scale, inch).empty()) return c.Done(UF_ERR_FILE);
  return c.Done(0);
}

int uc4561(const char* file, int mode) {
  Call c(__func__, file, mode);
  if (auto e = c.Gate()) return c.Done(*e);
  if (!file || mode != 0) return c.Done(UF_ERR_INVALID_ARGUMENT);
  // Mode must be 0. The file is removed with std::remove, and any failure reports FILE.
  return c.Done(std::remove(file) == 0 ? 0 : UF_ERR_FILE);
}

}  // extern "C"
