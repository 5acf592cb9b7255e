/*
 * Reads a JSON case file from disk and turns it into a CaseFile, then into an operation the
 * engines can run. ReadCaseFile reads a size-limited regular file, and ParseCase sends each
 * top-level key to a reader for pocket, operation, setup, motions or run, keeping keys the schema
 * lists as its own unparsed in Own. The readers check types and ranges through CaseNumber,
 * CaseInteger, CaseBoolean and SettingReal. Every failure throws runtime_error naming the dotted
 * key path, with a hint for keys that have moved. CheckContour requires the pocket contour to be
 * closed loops that have area and do not cross, and NewCaseOperation replays the parsed motions,
 * in file order, into a new operation on the case's pocket.
 */
#include "tools/wbtool/case_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>

#include "model/motion_stream.h"
#include "model/pocket_fields.h"
#include "model/settings/run_limits.h"
#include "platform/fs/regular_file.h"

namespace wbtool {
namespace {

using nlohmann::json;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What a value is, for an error: itself when short.
std::string Describe(const json& value) {
  constexpr std::size_t kShown = 40;
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
    case json::value_t::array: {
      // Containers whose dump is over 40 characters are named only by their kind, so a long
      // contour array shows as "an array" rather than filling the message.
      std::string text = value.dump();
      if (text.size() <= kShown) return text;
      return value.is_array() ? "an array" : "an object";
    }
    case json::value_t::string:
      // A text is dumped so it appears with its quotes and escapes, for example: the text "abc".
      return "the text " + value.dump();
    case json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    default:
      return value.dump();
  }
}

// Marked noreturn, so callers such as CaseBoolean can end on a call to it without a return; the
// message reads "key: expected what, got description".
[[noreturn]] void Expected(std::string_view key, std::string_view what, const json& value) {
  throw std::runtime_error(std::string(key) + ": expected " + std::string(what) + ", got " +
                           Describe(value));
}

// Returns its argument unchanged, so the check can sit inline in a range-for header.
const json& Object(const json& value, std::string_view key) {
  if (!value.is_object()) Expected(key, "an object", value);
  return value;
}

const json& Array(const json& value, std::string_view key) {
  if (!value.is_array()) Expected(key, "an array", value);
  return value;
}

// Builds index paths for messages, e.g. Item("motions", 2) gives "motions[2]", and nesting gives
// "pocket.contour[3][5]".
std::string Item(std::string_view key, std::size_t i) {
  return std::string(key) + "[" + std::to_string(i) + "]";
}

// Where the keys of earlier case files went.
const std::map<std::string, std::string, std::less<>> kMovedKeys = {
    {"Pocket", "pocket"},
    {"Contour", "pocket.contour"},
    {"Code", "operation.Code"},
    {"Layer1SizeIndex", "setup.NeuralNetLayer1Size"},
    {"Layer2SizeIndex", "setup.NeuralNetLayer2Size"},
    {"Epsilon", "setup.ErrorOfApproximation"},
    {"SynapSpiral2Check", "setup.EnableSynapSpiralVariableStepStrategy"},
    {"Switches", "the visualisation keys of setup"},
    {"tool", "pocket.ToolD, ToolL, ToolFL and setup.ToolMaterialYoungModulus"},
    {"N", "setup.DynamicWindowSize"},
    {"width", "setup.DynamicWindowWidth"},
    {"shift", "setup.DynamicWindowShiftStep"},
    {"window", "setup.PeriodogrammWindowMethod"},
    {"bandsPerDecade", "setup.LogarithmicSpectrStep"},
    {"spindle", "setup.EnableSpindelResonance, SpindelResonaceFrequency, SpindelResonaceFriction"},
    {"blank", "setup.EnableBlankResonance, BlankResonaceFrequency, BlankResonaceFriction"},
    {"fmin", "setup.MinimalFrequencyAutoSet and MinimalFrequency"},
    {"fmax", "setup.MaximalFrequencyAutoSet and MaximalFrequency"},
};

// The hint lookup uses the key exactly as passed, so a top-level "Epsilon" fails with: unknown key
// "Epsilon" (now setup.ErrorOfApproximation).
[[noreturn]] void UnknownKey(std::string_view key) {
  std::string message = "unknown key " + Quoted(key);
  if (const auto moved = kMovedKeys.find(key); moved != kMovedKeys.end()) {
    message += " (now " + moved->second + ")";
  }
  throw std::runtime_error(message);
}

// Only JSON booleans and the integers 0 and 1 are accepted; 1.0 is stored as a float, so it fails
// is_number_integer and is rejected like 2.
bool CaseBoolean(const json& value, std::string_view key) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() &&
      (value.get<std::int64_t>() == 0 || value.get<std::int64_t>() == 1)) {
    return value.get<std::int64_t>() == 1;
  }
  Expected(key, "true, false, 0 or 1", value);
}

// A real setting: a number, or a text with "." or "," as the decimal separator.
double SettingReal(const json& value, std::string_view key) {
  if (!value.is_string()) {
    if (!value.is_number()) Expected(key, "a number or a text holding one", value);
    // Plain numbers go through CaseNumber, which adds its finiteness check.
    return CaseNumber(value, key);
  }
  std::string text = value.get<std::string>();
  // Only the first comma is replaced, so "1,5" becomes "1.5", while "1,5,0" keeps its second comma
  // and fails the full-length check below.
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts no leading spaces or plus sign, the end check rejects trailing text such as
  // "1.5mm", and isfinite rejects "inf" and "nan", which from_chars does parse.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    Expected(key, "a number or a text holding one", value);
  }
  return v;
}

// Each name must be in the settings table; its value is converted by the table's type and stored
// through SetSetupValue, whose non-empty result means the setup has no field for that setting.
void ReadSetup(const json& setup, CaseFile& c) {
  for (const auto& [name, value] : Object(setup, "setup").items()) {
    const std::string key = "setup." + name;
    const wb::SettingKey* k = wb::FindSettingKey(name);
    if (!k) UnknownKey(key);
    wb::SettingValue v;
    switch (k->Type) {
      case wb::SettingType::kBoolean:
        v = CaseBoolean(value, key);
        break;
      case wb::SettingType::kInteger:
        // The range passed is exactly the int32 range, so the narrowing cast cannot change the
        // value.
        v = static_cast<std::int32_t>(CaseInteger(value, key,
                                                  std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
        break;
      case wb::SettingType::kReal:
        v = SettingReal(value, key);
        break;
    }
    if (!wb::SetSetupValue(c.Setup, name, v).empty()) {
      throw std::runtime_error(key + ": a setting that no engine reads");
    }
  }
  // The window's check before a run: a tolerance finer than the program's resolution only
  // multiplies the chords of every arc.
  wb::RunLimitsInput limits;
  // Only the tolerance comes from the case; the emulation and neural flags are cleared before the
  // check.
  limits.ErrorOfApproximation = c.Setup.ErrorOfApproximation;
  limits.Emulation = limits.Neural = false;
  if (const auto refusal = wb::CheckRunLimits(limits)) {
    // The refusal text is kept from after its first line break; if it has none, find returns npos
    // and npos + 1 wraps to 0, so the whole text is kept.
    throw std::runtime_error("setup.ErrorOfApproximation: " +
                             refusal->Box.substr(refusal->Box.find('\n') + 1));
  }
}

// The six numbers go into the segment in file order; a segment of the wrong shape is reported
// under its own index path.
wb::ContourSegment Segment(const json& s, const std::string& key) {
  if (!s.is_array() || s.size() != 6) Expected(key, "an array of 6 numbers", s);
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = CaseNumber(s[i], Item(key, i));
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void ReadPocket(const json& pocket, CaseFile& c) {
  for (const auto& [name, value] : Object(pocket, "pocket").items()) {
    const std::string key = "pocket." + name;
    if (name == "contour") {
      for (std::size_t i = 0; i < Array(value, key).size(); ++i) {
        // All segments are read before CheckContour runs, so its messages can point at any segment
        // by index.
        c.Contour.push_back(Segment(value[i], Item(key, i)));
      }
      if (const std::string error = CheckContour(c.Contour); !error.empty()) {
        throw std::runtime_error(key + ": " + error);
      }
      continue;
    }
    // Every other pocket field must be a number. An error from SetPocketField that starts with
    // "unknown" is reported as an unknown key, so the moved-key hint still applies; any other
    // error is reported as out of range.
    const double v = CaseNumber(value, key);
    if (const std::string error = wb::SetPocketField(c.Pocket, name, v); !error.empty()) {
      if (error.starts_with("unknown")) UnknownKey(key);
      throw std::runtime_error(key + ": expected a whole number in the field's range, got " +
                               Describe(value));
    }
  }
}

void ReadOperation(const json& operation, CaseFile& c) {
  for (const auto& [name, value] : Object(operation, "operation").items()) {
    const std::string key = "operation." + name;
    if (name == "Code") {
      c.Code = static_cast<std::int32_t>(CaseInteger(value, key,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
      // HasCode records that a code was given, because any int32, 0 included, is an accepted code.
      c.HasCode = true;
    } else if (name == "Status") {
      // Status accepts 0 through the uint32 maximum, so the cast is exact.
      c.Status = static_cast<std::uint32_t>(
          CaseInteger(value, key, 0, std::numeric_limits<std::uint32_t>::max()));
    } else if (name == "Duration") {
      c.Duration = CaseNumber(value, key);
    } else {
      UnknownKey(key);
    }
  }
}

float MotionValue(const json& value, const std::string& key) {
  const double v = CaseNumber(value, key);
  // Narrowing a double beyond the float range would give infinity; values inside the range are
  // accepted even though they lose precision.
  if (std::fabs(v) > std::numeric_limits<float>::max()) {
    Expected(key, "a number within single precision", value);
  }
  return static_cast<float>(v);
}

void ReadMotions(const json& motions, CaseFile& c) {
  for (std::size_t m = 0; m < Array(motions, "motions").size(); ++m) {
    const json& motion = motions[m];
    const std::string at = Item("motions", m);
    // Exactly one key, line or arc: {"line": [...], "arc": [...]} has size 2 and is rejected.
    if (!motion.is_object() || motion.size() != 1 ||
        !(motion.contains("line") || motion.contains("arc"))) {
      Expected(at, "{\"line\": [...]} or {\"arc\": [...]}", motion);
    }
    CaseMotion move;
    move.Arc = motion.contains("arc");
    const std::string key = at + (move.Arc ? ".arc" : ".line");
    // With a single key present, begin() is that key's value.
    const json& v = motion.begin().value();
    const std::size_t count = move.Arc ? 12 : 4;
    if (!v.is_array() || v.size() != count) {
      Expected(key, move.Arc ? "[feed, x, y, z, cx, cy, cz, i, j, k, r, turns]" : "[feed, x, y, z]",
               v);
    }
    // The first min(count, 11) entries are floats: 4 for a line, 11 for an arc, whose twelfth
    // entry (index 11) is the integer turn count read below.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 11); ++i) {
      move.Values[i] = MotionValue(v[i], Item(key, i));
    }
    if (move.Arc) {
      move.Turns = static_cast<std::int32_t>(CaseInteger(v[11], Item(key, 11),
                                                         std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
    }
    c.Motions.push_back(move);
  }
}

// Geometry of the contour check, in the plane of the floor.
struct P {
  double x, y;
};
// The z component of (a - o) × (b - o): positive when b lies left of the ray from o through a,
// e.g. Cross({0,0},{1,0},{0,1}) = 1·1 − 0·0 = 1.
double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
bool Same(P a, P b) { return a.x == b.x && a.y == b.y; }
// Exact collinearity plus a bounding-box test; coordinates are compared exactly, with no
// tolerance.
bool OnSegment(P a, P b, P p) {
  return Cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}
int Sign(double v) { return (v > 0) - (v < 0); }
// Whether segments ab and cd share any point.
bool Touch(P a, P b, P c, P d) {
  // A proper crossing needs each segment's ends on strictly opposite sides of the other; failing
  // that, they touch only if some endpoint lies on the other segment, which also covers collinear
  // overlap.
  const int d1 = Sign(Cross(c, d, a)), d2 = Sign(Cross(c, d, b));
  const int d3 = Sign(Cross(a, b, c)), d4 = Sign(Cross(a, b, d));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return OnSegment(c, d, a) || OnSegment(c, d, b) || OnSegment(a, b, c) || OnSegment(a, b, d);
}

}  // namespace

double CaseNumber(const json& value, std::string_view key) {
  if (!value.is_number()) Expected(key, "a number", value);
  // Integer JSON values are read as doubles here too.
  const double v = value.get<double>();
  if (!std::isfinite(v)) Expected(key, "a finite number", value);
  return v;
}

std::int64_t CaseInteger(const json& value, std::string_view key, std::int64_t low,
                         std::int64_t high) {
  const std::string what = "an integer from " + std::to_string(low) + " to " + std::to_string(high);
  // Unsigned values can exceed the int64 range. A negative high rejects them all, and the cast to
  // int64 is reached only after v <= high has shown it fits.
  if (value.is_number_unsigned()) {
    const std::uint64_t v = value.get<std::uint64_t>();
    if (high < 0 || v > static_cast<std::uint64_t>(high) || static_cast<std::int64_t>(v) < low) {
      Expected(key, what, value);
    }
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) {
    const std::int64_t v = value.get<std::int64_t>();
    if (v < low || v > high) Expected(key, what, value);
    return v;
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // Whole and within range before converting: the bounds are exact in a double here.
    if (v != std::trunc(v) || !(v >= static_cast<double>(low) && v <= static_cast<double>(high))) {
      Expected(key, what, value);
    }
    return static_cast<std::int64_t>(v);
  }
  Expected(key, what, value);
}

std::string CaseText(const json& value, std::string_view key) {
  if (!value.is_string()) Expected(key, "a text", value);
  return value.get<std::string>();
}

// Returns an empty string for a valid contour, otherwise the first problem found. A first pass
// splits the segments into chained loops, and a second pass tests every pair for contact.
std::string CheckContour(const std::vector<wb::ContourSegment>& contour) {
  const std::size_t n = contour.size();
  if (n == 0) return "no segments; a contour is closed loops of segments";
  const auto start = [&](std::size_t i) { return P{contour[i].X1, contour[i].Y1}; };
  const auto end = [&](std::size_t i) { return P{contour[i].X2, contour[i].Y2}; };
  std::vector<std::size_t> loopOf(n);
  std::vector<std::size_t> loopStarts;
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (Same(start(i), end(i))) return "segment " + std::to_string(i) + " has no length";
    loopOf[i] = loopStarts.size();
    // Inside a loop, each segment must start exactly where the one before it ends.
    if (i > first && !Same(start(i), end(i - 1))) {
      return "segment " + std::to_string(i) + " does not start where segment " +
             std::to_string(i - 1) + " ends, and the loop from segment " + std::to_string(first) +
             " is not closed";
    }
    // A loop closes at the first segment that ends at its first segment's start; the next segment
    // begins a new loop.
    if (!Same(end(i), start(first))) continue;
    const std::size_t count = i - first + 1;
    if (count < 3) {
      return "the loop from segment " + std::to_string(first) + " has " + std::to_string(count) +
             " segments; a loop needs at least 3";
    }
    double area = 0;
    // Summing the cross products around a loop gives twice its signed area. For
    // (0,0)→(1,0)→(0,1)→(0,0) the terms are 0, 1 and 0, a sum of 1; a loop that only runs back and
    // forth along one line sums to 0.
    for (std::size_t k = first; k <= i; ++k) area += Cross(P{0, 0}, start(k), end(k));
    if (area == 0) return "the loop from segment " + std::to_string(first) + " has no area";
    loopStarts.push_back(first);
    first = i + 1;
  }
  if (first < n) return "the loop from segment " + std::to_string(first) + " is not closed";
  // With the sentinel n, loopStarts[l + 1] − 1 is the last segment of loop l, the final loop
  // included.
  loopStarts.push_back(n);
  // Neighbours in a loop share their joint only; every other pair shares nothing.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t loopBegin = loopStarts[loopOf[i]], loopEnd = loopStarts[loopOf[i] + 1] - 1;
    for (std::size_t j = i + 1; j < n; ++j) {
      const bool next = loopOf[j] == loopOf[i] && j == i + 1;
      // A loop's first and last segments share the first segment's start.
      const bool wraps = loopOf[j] == loopOf[i] && i == loopBegin && j == loopEnd;
      bool touches;
      if (next || wraps) {
        // Shared joint: they cross only when one folds back along the other.
        const P joint = next ? end(i) : start(i);
        const P a = next ? start(i) : end(i);
        const P b = next ? end(j) : start(j);
        touches = OnSegment(joint, a, b) || OnSegment(joint, b, a);
      } else {
        touches = Touch(start(i), end(i), start(j), end(j));
      }
      if (touches) {
        return "segments " + std::to_string(i) + " and " + std::to_string(j) +
               (loopOf[i] == loopOf[j] ? " cross: a loop crosses itself" : " of two loops cross");
      }
    }
  }
  return "";
}

std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path& path,
                                          std::uintmax_t maxBytes) {
  // An EINVAL from this call is reported as "not a regular file"; any other failure is reported as
  // "cannot open".
  const int fd = files::OpenRegularFile(path);
  if (fd < 0) {
    throw std::runtime_error(errno == EINVAL ? Quoted(path.string()) + " is not a regular file"
                                             : "cannot open " + Quoted(path.string()));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + Quoted(path.string()));
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  // The size limit is checked before the buffer is allocated.
  if (size > maxBytes) {
    throw std::runtime_error(Quoted(path.string()) + " is larger than " + std::to_string(maxBytes) +
                             " bytes");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // Interrupted reads are retried; a return of 0 before the expected size was read, as when the
    // file shrinks, is an error.
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot read " + Quoted(path.string()));
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

CaseFile ParseCase(std::string_view text, const CaseSchema& schema) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {  // a syntax fault, or a number beyond a double
    throw std::runtime_error(std::string("not JSON: ") + e.what());
  }
  if (!root.is_object()) Expected("the case", "an object", root);
  CaseFile c;
  // Schema keys are accepted only if they are not among the five built-in keys, which are tested
  // first.
  for (const auto& [key, value] : root.items()) {
    if (key == "pocket") {
      ReadPocket(value, c);
    } else if (key == "operation") {
      ReadOperation(value, c);
    } else if (key == "setup") {
      ReadSetup(value, c);
    } else if (key == "motions") {
      ReadMotions(value, c);
    } else if (key == "run") {
      c.Run = CaseText(value, key);
      if (c.Run != "measure" && c.Run != "full" && c.Run != "passes") {
        Expected(key, "\"measure\", \"full\" or \"passes\"", value);
      }
    } else if (std::ranges::find(schema.OwnKeys, key) != schema.OwnKeys.end()) {
      // These values are stored unparsed, for the command to read later.
      c.Own[key] = value;
    } else {
      UnknownKey(key);
    }
  }
  // Checked after the loop, because the pocket key may appear anywhere in the object.
  if (schema.NeedsContour && c.Contour.empty()) {
    throw std::runtime_error("pocket.contour: missing; the command needs the pocket's contour");
  }
  return c;
}

std::unique_ptr<wb::TOperationData> NewCaseOperation(CaseFile& c) {
  // Takes the address of c.Pocket, so c must be a non-const lvalue.
  auto operation = wb::NewOperation(&c.Pocket, 0);
  operation->Code = c.Code;
  operation->Status = c.Status;
  operation->Duration = c.Duration;
  for (const CaseMotion& m : c.Motions) {
    const float* v = m.Values;
    if (m.Arc) {
      wb::WriteCircleMotion(*operation, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                            v[10], m.Turns);
    } else {
      wb::WriteLineMotion(*operation, v[0], v[1], v[2], v[3]);
    }
  }
  return operation;
}

CaseFile ReadCaseFile(const std::filesystem::path& path, const CaseSchema& schema) {
  // Read errors already name the path and are thrown outside the try, so only parse errors get the
  // path prefix added below.
  const std::vector<std::uint8_t> bytes = ReadRegularFile(path, kMaxCaseFileBytes);
  try {
    CaseFile c = ParseCase(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), schema);
    c.Path = path;
    return c;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(Quoted(path.string()) + ": " + e.what());
  }
}

}  // namespace wbtool
