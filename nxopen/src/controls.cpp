// The stand-in's own controls for tests and the host program.
#include <cerrno>

#include "api_support.h"
#include "host_state.h"

namespace nxopen {

std::string LoadPartText(std::string_view text, std::string_view name) {
  PartSpec part;
  // A part that fails to parse also drops the part already loaded, so a failed load leaves no
  // part.
  if (std::string error = ParsePart(text, name, part); !error.empty()) {
    DropPart();
    return error;
  }
  InstallPart(std::move(part));
  return {};
}

std::string LoadPartFile(const std::string& path) {
  std::string text;
  if (!ReadRegularFile(path, kMaxPartFileBytes, text)) {
    // errno is saved before DropPart can change it.
    const int error = errno;
    DropPart();
    if (error == EFBIG)
      return path + ":0: larger than " + std::to_string(kMaxPartFileBytes >> 20) +
             " MiB: not a part file";
    return path + (error == EINVAL ? ":0: not a regular file" : ":0: cannot open the file");
  }
  return LoadPartText(text, path);
}

// Replaces the whole host state, so objects, journal, boxes, injections and withdrawn options all
// start afresh.
void Reset() { Host() = HostState{}; }

const std::vector<JournalEntry>& Journal() { return Host().journal; }
void ClearJournal() { Host().journal.clear(); }

std::vector<JournalEntry> JournalOf(std::string_view call) {
  std::vector<JournalEntry> out;
  for (const JournalEntry& e : Host().journal)
    if (e.call == call) out.push_back(e);
  return out;
}

const std::vector<std::string>& MessageBoxes() { return Host().boxes; }
void ClearMessageBoxes() { Host().boxes.clear(); }

void InjectError(std::string_view call, int nth, int code) {
  // Counts below 1 are ignored instead of stored.
  if (nth >= 1) Host().injections.push_back({std::string(call), nth, code});
}

void ClearInjectedErrors() { Host().injections.clear(); }

// A withdrawn name stays withdrawn until Reset.
void WithdrawOption(std::string_view name) { Host().withdrawn.emplace(name); }

tag_t FindObject(std::string_view name) {
  // The first named object found with that name is the answer; unnamed objects never match.
  for (const auto& [tag, o] : Host().objects)
    if (o.named && o.name == name) return tag;
  return NULL_TAG;
}

std::string ObjectName(tag_t object) {
  const Object* o = Find(object);
  // An unnamed or unknown object gives an empty text.
  return o && o->named ? o->name : std::string();
}

bool ObjectExists(tag_t object) { return Find(object) != nullptr; }

std::vector<tag_t> GroupMembers(tag_t group) {
  const Object* o = Find(group);
  return o ? o->members : std::vector<tag_t>{};
}

SetupRoots Roots() { return Host().roots; }

std::optional<int> IntParameter(tag_t object, int index) {
  const Object* o = Find(object);
  if (!o) return std::nullopt;
  auto it = o->ints.find(index);
  return it == o->ints.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<double> DoubleParameter(tag_t object, int index) {
  const Object* o = Find(object);
  if (!o) return std::nullopt;
  auto it = o->doubles.find(index);
  return it == o->doubles.end() ? std::nullopt : std::optional<double>(it->second);
}

std::optional<UF_PARAM_feed_t> Feed(tag_t object, int index) {
  const Object* o = Find(object);
  if (!o) return std::nullopt;
  auto it = o->feeds.find(index);
  return it == o->feeds.end() ? std::nullopt : std::optional<UF_PARAM_feed_t>(it->second);
}

std::vector<tag_t> GeometryItems(tag_t geometry, int kind) {
  const Object* o = Find(geometry);
  if (!o) return {};
  auto it = o->items.find(kind);
  return it == o->items.end() ? std::vector<tag_t>{} : it->second;
}

std::vector<PocketShape> Pockets() {
  std::vector<PocketShape> out;
  const HostState& h = Host();
  // Lengths are stored in part units and multiplied by the units factor here.
  const double f = UnitsFactor(h.part.units);
  for (size_t i = 0; i < h.part.features.size(); ++i) {
    const FeatureSpec& spec = h.part.features[i];
    if (!spec.isPocket) continue;
    PocketShape s = spec.shape;
    // Feature specs and host feature tags are paired by index, so both lists must share order and
    // length.
    s.feature = h.features[i].feature;
    for (double& v : s.origin) v *= f;
    for (double* v : {&s.length, &s.width, &s.diameter, &s.cornerRadius, &s.floorRadius, &s.depth})
      *v *= f;
    for (auto& [x, y] : s.outline) x *= f, y *= f;
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<PocketShape> PocketOf(tag_t feature) {
  // Every pocket is recomputed for each lookup; an unknown feature gives nullopt.
  for (PocketShape& s : Pockets())
    if (s.feature == feature) return s;
  return std::nullopt;
}

}  // namespace nxopen
