/*
 * Parses a part file into a PartSpec and supplies the plane geometry of pocket features. ParsePart
 * runs PartParser over the text line by line: each line loses its # comment, is split into a few
 * words and is handled as a part statement or, after a feature line, as a statement of the latest
 * feature. Whole features are checked once every line has been read, and general outlines are then
 * turned counter-clockwise. FrameOf gives a pocket's local frame, and OutlineAt, OutlineArea and
 * OutlineDistance describe the outline at a local height, shrunk by the taper and an extra inset.
 */
#include "part_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/text/message_excerpt.h"

namespace nxopen {

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A right-handed cross product: Cross({0,0,1}, {1,0,0}) is {0,1,0}, which is how FrameOf gets y
// from z and x.
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

namespace {

constexpr double kPi = std::numbers::pi;

// The longest statement is a keyword and three numbers; one word more is enough to tell that
// a line has too many, so no more are collected.
constexpr std::size_t kMaxStatementWords = 5;
// Bytes of a word that a message quotes.
constexpr std::size_t kQuotedBytes = 80;

// A message stays short whatever the file holds.
std::string Excerpt(std::string_view word) { return text::Excerpt(word, kQuotedBytes); }

std::string Quoted(std::string_view word) { return "\"" + Excerpt(word) + "\""; }

// The words of a line, blank-separated, at most kMaxStatementWords of them. A word longer than
// kMaxPartWordBytes is an error: the scan stops there, so a file of junk costs no more than
// that per line.
std::string Tokens(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t i = 0;
  // Words past the fifth are never scanned; a statement with extra words still fails its count
  // check on the five it sees.
  while (i < line.size() && out.size() < kMaxStatementWords) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
      // The check runs before the next byte is taken, so a word of exactly kMaxPartWordBytes bytes
      // passes and one byte more fails.
      if (j - i == kMaxPartWordBytes)
        return "a word longer than " + std::to_string(kMaxPartWordBytes) +
               " bytes: " + Quoted(line.substr(i, j - i));
      ++j;
    }
    // Trailing blanks leave j equal to i, which adds no empty word.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return {};
}

// The whole text must be one finite number. "1.5x" fails on the leftover text, "inf" and "nan"
// fail isfinite, and from_chars rejects a leading plus sign.
bool ParseNumber(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Reads the lines of a part file into PartSpec; checks of whole features come after.
class PartParser {
 public:
  PartParser(std::string_view name, PartSpec& part) : name_(name), part_(part) {}

  std::string Run(std::string_view text) {
    // Editors that write UTF-8 may put a byte-order mark first.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    size_t pos = 0;
    std::vector<std::string_view> words;
    // Using <= lets text with no final line break still have its last line read. Text ending in a
    // break reads one more empty line, which yields no words.
    while (pos <= text.size()) {
      // Lines end with LF, CR LF or a lone CR.
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      ++lineNo_;
      if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      std::string error = Tokens(line, words);
      if (error.empty()) error = Statement(words);
      // Parsing stops at the first bad line.
      if (!error.empty()) return Fail(lineNo_, error);
      // Skips a two-byte CR LF or a single LF or CR. On the last line end equals the size, so pos
      // passes it and the loop ends.
      pos = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    // Features are checked only after every line, since a feature's statements may come in any
    // order; each error names the feature's own line.
    for (FeatureSpec& f : part_.features)
      if (std::string error = CheckFeature(f); !error.empty()) return Fail(f.line, error);
    return {};
  }

 private:
  // Control characters of the file (a NUL, a lone CR) are shown as \xNN, never copied raw;
  // so is a byte-order mark past the first (it shows as nothing and would hide the fault).
  std::string Fail(int line, const std::string& what) const {
    // Messages take the form name:line: text.
    return std::string(name_) + ":" + std::to_string(line) + ": " + text::EscapeControlBytes(what);
  }

  // Exactly count numbers must follow the keyword: "depth 5 6" fails on the count and "depth x"
  // names the bad word. On failure values may be partly written.
  std::string Numbers(const std::vector<std::string_view>& t, size_t count, double* values) {
    if (t.size() != count + 1)
      return Quoted(t[0]) + " takes " + std::to_string(count) +
             (count == 1 ? " number" : " numbers");
    for (size_t i = 0; i < count; ++i)
      if (!ParseNumber(t[i + 1], values[i])) return "not a number: " + Quoted(t[i + 1]);
    return {};
  }

  std::string OnOff(const std::vector<std::string_view>& t, bool& flag) {
    if (t.size() != 2 || (t[1] != "on" && t[1] != "off")) return Quoted(t[0]) + " takes on or off";
    flag = t[1] == "on";
    return {};
  }

  // Part-level keywords are matched first. Any other keyword goes to the latest feature, and
  // before the first feature it is an error.
  std::string Statement(const std::vector<std::string_view>& t) {
    if (t.empty()) return {};
    const std::string_view key = t[0];
    if (key == "part") {
      if (t.size() != 2) return "\"part\" takes one name without blanks";
      part_.name = t[1];
      return {};
    }
    if (key == "units") {
      if (t.size() == 2 && t[1] == "mm")
        part_.units = UF_PART_UNITS_MM;
      else if (t.size() == 2 && t[1] == "inch")
        part_.units = UF_PART_UNITS_INCH;
      else
        return "\"units\" takes mm or inch";
      return {};
    }
    if (key == "cam") return OnOff(t, part_.camSession);
    if (key == "setup") return OnOff(t, part_.camSetup);
    if (key == "existing") {
      if (t.size() != 3 ||
          (t[1] != "program" && t[1] != "tool" && t[1] != "geometry" && t[1] != "method"))
        return "\"existing\" takes program, tool, geometry or method and a name";
      // A name may be up to UF_OBJ_NAME_LEN bytes long.
      if (t[2].size() > UF_OBJ_NAME_LEN) return "object name longer than 30 characters";
      part_.existing.push_back({std::string(t[1]), std::string(t[2])});
      return {};
    }
    if (key == "feature") {
      if (t.size() != 2) return "\"feature\" takes one type text";
      FeatureSpec f;
      f.line = lineNo_;
      f.type = t[1];
      // Other types are kept with isPocket false, and they accept only the at statement.
      if (f.type == "RECT_POCKET")
        f.shape.kind = PocketKind::Rectangular;
      else if (f.type == "CYL_POCKET")
        f.shape.kind = PocketKind::Cylindrical;
      else if (f.type == "GENERAL_POCKET")
        f.shape.kind = PocketKind::General;
      f.isPocket = f.type == "RECT_POCKET" || f.type == "CYL_POCKET" || f.type == "GENERAL_POCKET";
      part_.features.push_back(std::move(f));
      return {};
    }
    if (part_.features.empty()) return "unknown statement " + Quoted(key);
    return FeatureStatement(t, part_.features.back());
  }

  // The kind flags limit each keyword to the pocket kinds it fits; a keyword that fits none falls
  // through to the final error.
  std::string FeatureStatement(const std::vector<std::string_view>& t, FeatureSpec& f) {
    const std::string_view key = t[0];
    PocketShape& s = f.shape;
    const bool rect = f.isPocket && s.kind == PocketKind::Rectangular;
    const bool cyl = f.isPocket && s.kind == PocketKind::Cylindrical;
    const bool general = f.isPocket && s.kind == PocketKind::General;
    auto vec = [&](double* target) { return Numbers(t, 3, target); };
    auto one = [&](double& target) { return Numbers(t, 1, &target); };
    // at is accepted for every feature, pocket or not.
    if (key == "at") return vec(s.origin);
    if (!f.isPocket) return Quoted(key) + " does not belong to a " + Excerpt(f.type);
    if (key == "axis") return vec(s.axis);
    if (key == "xaxis") return vec(s.xAxis);
    if (key == "depth") return one(s.depth);
    if (key == "floor_radius") return one(s.floorRadius);
    if (key == "floor_normal") {
      Vec3 n;
      if (std::string e = Numbers(t, 3, n.data()); !e.empty()) return e;
      f.floorNormal = n;
      return {};
    }
    if (key == "floor") {
      if (t.size() != 2 || t[1] != "none") return "\"floor\" takes none";
      f.hasFloor = false;
      return {};
    }
    if (rect && key == "length") return one(s.length);
    if (rect && key == "width") return one(s.width);
    if ((rect || general) && key == "corner") return one(s.cornerRadius);
    if ((rect || cyl) && key == "taper") return one(s.taperDegrees);
    if (cyl && key == "diameter") return one(s.diameter);
    if (general && key == "base_radius") return one(f.baseRadius);
    if (general && key == "point") {
      double xy[2];
      if (std::string e = Numbers(t, 2, xy); !e.empty()) return e;
      // The numbers are parsed before the cap is checked, so a bad point reports the bad number
      // first.
      if (s.outline.size() == kMaxOutlinePoints)
        return "a general pocket takes at most " + std::to_string(kMaxOutlinePoints) +
               " outline points";
      s.outline.emplace_back(xy[0], xy[1]);
      return {};
    }
    if (general && key == "outline") {
      static const char* kNames[] = {"SINGLE_OUTLINE",           "DOUBLE_OUTLINE",
                                     "SINGLE_OUTLINE_CORNER",    "DOUBLE_OUTLINE_CORNER",
                                     "SINGLE_OUTLINE_NO_ATTACH", "DOUBLE_OUTLINE_NO_ATTACH"};
      // The position in kNames becomes outlineType, 0 to 5.
      for (int i = 0; i < 6; ++i)
        if (t.size() == 2 && t[1] == kNames[i]) {
          f.outlineType = i;
          return {};
        }
      return "unknown outline type";
    }
    if (general && key == "clsf") {
      if (t.size() != 2) return "\"clsf\" takes one file name without blanks";
      f.clsfFixture = t[1];
      // A relative file name is taken relative to the part file's directory, so a.clsf in /d/p.prt
      // becomes /d/a.clsf. t[1] is never empty, so front() has a byte to read.
      if (f.clsfFixture.front() != '/') f.clsfFixture = part_.directory + f.clsfFixture;
      return {};
    }
    return Quoted(key) + " does not belong to a " + Excerpt(f.type);
  }

  // Normalises the axis and makes the x axis a unit vector square to it, writing both back so
  // FrameOf can use them as an orthonormal pair. For example, axis (0,0,2) and x (1,0,1) become
  // (0,0,1) and (1,0,0).
  static std::string CheckFrame(PocketShape& s) {
    Vec3 axis{s.axis[0], s.axis[1], s.axis[2]}, x{s.xAxis[0], s.xAxis[1], s.xAxis[2]};
    if (Norm(axis) < 1e-9) return "the axis is a zero vector";
    if (Norm(x) < 1e-9) return "the x axis is a zero vector";
    axis = Scale(axis, 1.0 / Norm(axis));
    x = Add(x, Scale(axis, -Dot(x, axis)));  // square to the axis
    if (Norm(x) < 1e-9) {
      // An x axis along the pocket's axis (the default for a pocket along x): take the part's
      // x, else its y, squared to the axis.
      const Vec3 guess = std::fabs(axis[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
      x = Add(guess, Scale(axis, -Dot(guess, axis)));
    }
    x = Scale(x, 1.0 / Norm(x));
    for (int i = 0; i < 3; ++i) s.axis[i] = axis[i], s.xAxis[i] = x[i];
    return {};
  }

  static std::string CheckFeature(FeatureSpec& f) {
    if (!f.isPocket) return {};
    PocketShape& s = f.shape;
    if (std::string e = CheckFrame(s); !e.empty()) return e;
    if (!(s.depth > 0)) return "the pocket needs a depth above 0";
    if (s.floorRadius < 0 || s.cornerRadius < 0 || f.baseRadius < 0)
      return "radii must not be negative";
    if (s.taperDegrees < 0 || s.taperDegrees >= 45) return "the taper must lie in [0, 45) degrees";
    // inset is how far the floor outline lies inside the top outline. A depth of 10, a taper whose
    // tangent is 0.1 and a floor radius of 1 give an inset of 2.
    const double inset = s.depth * std::tan(s.taperDegrees * kPi / 180) + s.floorRadius;
    switch (s.kind) {
      case PocketKind::Rectangular:
        if (!(s.length > 0 && s.width > 0)) return "the pocket needs a length and a width above 0";
        if (s.cornerRadius > std::min(s.length, s.width) / 2)
          return "the corner radius is larger than half the shorter side";
        // The floor must keep some width: a width of 6 with an inset of 3 fails, because 3 > 3 is
        // false.
        if (!(std::min(s.length, s.width) / 2 > inset))
          return "the taper and floor radius leave no floor";
        break;
      case PocketKind::Cylindrical:
        if (!(s.diameter > 0)) return "the pocket needs a diameter above 0";
        if (!(s.diameter / 2 > inset)) return "the taper and floor radius leave no floor";
        break;
      case PocketKind::General:
        if (s.outline.size() < 3) return "a general pocket needs at least 3 outline points";
        // A general outline is tested at the top with no inset, because its outline ignores taper.
        if (std::fabs(OutlineArea(s, 0, 0)) < 1e-12) return "the outline encloses no area";
        break;
    }
    return {};
  }

  std::string_view name_;
  PartSpec& part_;
  int lineNo_ = 0;
};

// Signed area of a polygon, positive counter-clockwise.
double PolygonArea(const std::vector<Point2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2& u = p[i];
    const Point2& v = p[(i + 1) % p.size()];
    // Shoelace sum: for (0,0), (1,0), (0,1) the terms are 0, 1 and 0, so the area is 0.5.
    a += u.first * v.second - v.first * u.second;
  }
  return a / 2;
}

std::vector<Point2> CounterClockwise(std::vector<Point2> p) {
  // A clockwise polygon is reversed; one of zero area is left as it is.
  if (PolygonArea(p) < 0) std::reverse(p.begin(), p.end());
  return p;
}

double Inset(const PocketShape& s, double z, double extra) {
  // z is a local height, 0 at the top and negative below, so -z is the depth reached. At z = -10
  // with a taper whose tangent is 0.1, the outline is inset by 1 plus extra.
  return -z * std::tan(s.taperDegrees * kPi / 180) + extra;
}

}  // namespace

// The name and directory are set before parsing, so a part line can rename the part and a clsf
// line can use the directory. On any error the whole part is reset, so a caller never receives
// half a part.
std::string ParsePart(std::string_view text, std::string_view name, PartSpec& part) {
  part = PartSpec{};
  part.name = name;
  std::string n(name);
  if (auto slash = n.rfind('/'); slash != std::string::npos)
    part.directory = n.substr(0, slash + 1);
  PartParser parser(name, part);
  std::string error = parser.Run(text);
  if (!error.empty())
    part = PartSpec{};
  else {
    // The general pocket's outline is kept counter-clockwise for the inside tests.
    for (FeatureSpec& f : part.features)
      if (f.isPocket && f.shape.kind == PocketKind::General)
        f.shape.outline = CounterClockwise(f.shape.outline);
  }
  return error;
}

Vec3 Frame::ToGlobal(double lx, double ly, double lz) const {
  return Add(origin, Add(Scale(x, lx), Add(Scale(y, ly), Scale(z, lz))));
}

// ToLocal undoes ToGlobal through dot products, which holds because CheckFrame and FrameOf leave
// x, y and z orthonormal.
Vec3 Frame::ToLocal(const Vec3& p) const {
  const Vec3 d{p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  return {Dot(d, x), Dot(d, y), Dot(d, z)};
}

Frame FrameOf(const PocketShape& s) {
  Frame f;
  f.origin = {s.origin[0], s.origin[1], s.origin[2]};
  f.z = {s.axis[0], s.axis[1], s.axis[2]};
  f.x = {s.xAxis[0], s.xAxis[1], s.xAxis[2]};
  // y is z cross x, so the frame is right-handed.
  f.y = Cross(f.z, f.x);
  return f;
}

std::vector<ContourPiece> OutlineAt(const PocketShape& s, double z, double extra) {
  std::vector<ContourPiece> pieces;
  auto line = [&](Point2 a, Point2 b) {
    // Pieces no longer than 1e-12 are dropped. With a corner radius of half the shorter side, the
    // short straight sides vanish.
    if (std::hypot(b.first - a.first, b.second - a.second) > 1e-12)
      pieces.push_back({false, a, b, {}, 0, 0, 0});
  };
  auto arc = [&](Point2 c, double r, double start, double sweep) {
    ContourPiece p{true,
                   {c.first + r * std::cos(start), c.second + r * std::sin(start)},
                   {c.first + r * std::cos(start + sweep), c.second + r * std::sin(start + sweep)},
                   c,
                   r,
                   start,
                   sweep};
    pieces.push_back(p);
  };
  const double t = Inset(s, z, extra);
  switch (s.kind) {
    case PocketKind::Rectangular: {
      // The half-sides and the corner radius shrink by the inset, keeping the corner centres. A 10
      // by 6 rectangle with t = 1 gives a = 4 and b = 2, and a corner radius of 2 becomes 1.
      const double a = s.length / 2 - t, b = s.width / 2 - t;
      // When nothing is left of the outline, the result is an empty list.
      if (a <= 1e-12 || b <= 1e-12) return {};
      const double r = std::max(s.cornerRadius - t, 0.0);
      const double h = kPi / 2;
      // Pieces run counter-clockwise, each starting where the last ended: bottom side, lower-right
      // corner, right side, upper-right corner, top, upper-left corner, left side, lower-left
      // corner.
      line({-a + r, -b}, {a - r, -b});
      if (r > 0) arc({a - r, -b + r}, r, -h, h);
      line({a, -b + r}, {a, b - r});
      if (r > 0) arc({a - r, b - r}, r, 0, h);
      line({a - r, b}, {-a + r, b});
      if (r > 0) arc({-a + r, b - r}, r, h, h);
      line({-a, b - r}, {-a, -b + r});
      if (r > 0) arc({-a + r, -b + r}, r, 2 * h, h);
      break;
    }
    case PocketKind::Cylindrical: {
      const double r = s.diameter / 2 - t;
      if (r <= 1e-12) return {};
      // One full-circle arc starting at the bottom of the circle.
      arc({0, 0}, r, -kPi / 2, 2 * kPi);
      break;
    }
    case PocketKind::General:
      // A general outline ignores z and extra: the polygon is used as it is, and the last piece
      // closes back to the first point.
      for (size_t i = 0; i < s.outline.size(); ++i)
        line(s.outline[i], s.outline[(i + 1) % s.outline.size()]);
      break;
  }
  return pieces;
}

double OutlineArea(const PocketShape& s, double z, double extra) {
  const double t = Inset(s, z, extra);
  switch (s.kind) {
    case PocketKind::Rectangular: {
      const double a = s.length - 2 * t, b = s.width - 2 * t;
      if (a <= 0 || b <= 0) return 0;
      const double r = std::max(s.cornerRadius - t, 0.0);
      // Each rounded corner takes away r*r - pi*r*r/4 from the rectangle. An 8 by 4 rectangle with
      // r = 1 has area 32 - 0.858.
      return a * b - (4 - kPi) * r * r;
    }
    case PocketKind::Cylindrical: {
      const double r = std::max(s.diameter / 2 - t, 0.0);
      return kPi * r * r;
    }
    case PocketKind::General:
      return std::fabs(PolygonArea(s.outline));
  }
  return 0;
}

// Signed distance from the local point (x, y) to the outline at height z: negative inside,
// positive outside.
double OutlineDistance(const PocketShape& s, double z, double x, double y) {
  const double t = Inset(s, z, 0);
  switch (s.kind) {
    case PocketKind::Rectangular: {
      const double r = std::max(s.cornerRadius - t, 0.0);
      // Rounded-box distance, where q is how far the point lies beyond the rectangle of corner
      // centres. For a 10 by 10 pocket with r = 1 and t = 0, the point (6, 0) gives qx = 2 and qy
      // = -4, so the distance is 2 + 0 - 1 = 1.
      const double qx = std::fabs(x) - (s.length / 2 - t - r);
      const double qy = std::fabs(y) - (s.width / 2 - t - r);
      return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    }
    case PocketKind::Cylindrical:
      return std::hypot(x, y) - (s.diameter / 2 - t);
    case PocketKind::General: {
      double best = 1e300;
      bool inside = false;
      const auto& p = s.outline;
      // j trails i, so each pair (j, i) is an edge, starting with the edge from the last point
      // back to the first. Each edge both flips inside when a ray to the right of the point
      // crosses it and updates the nearest distance.
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        // The division happens only when yi and yj lie on different sides of y, so they differ.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        const double dx = xi - xj, dy = yi - yj;
        const double len2 = dx * dx + dy * dy;
        // u is the projection of the point onto the edge from p[j], clamped to the segment; a
        // zero-length edge uses p[j] itself.
        double u = len2 > 0 ? ((x - xj) * dx + (y - yj) * dy) / len2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (xj + u * dx), y - (yj + u * dy)));
      }
      return inside ? -best : best;
    }
  }
  return 0;
}

std::vector<ContourPiece> FloorContour(const PocketShape& s) {
  // At the floor, rectangular and cylindrical outlines shrink further by the floor radius, the
  // width the blend takes.
  return OutlineAt(s, -s.depth, s.kind == PocketKind::General ? 0 : s.floorRadius);
}

double FloorArea(const PocketShape& s) {
  return OutlineArea(s, -s.depth, s.kind == PocketKind::General ? 0 : s.floorRadius);
}

std::vector<Point2> PiecePoints(const ContourPiece& p, double tol) {
  if (!p.arc) return {p.from, p.to};
  double step = kPi / 2;
  // A chord spanning angle s lies r(1 - cos(s/2)) inside its arc, so the step keeps that gap
  // within tol. With r = 10 and tol = 0.1, the step is 2*acos(0.99), about 0.283 rad. The step
  // never exceeds a quarter turn, and a tol at or above the radius keeps the quarter turn.
  if (tol < p.radius) step = std::min(step, 2 * std::acos(1 - tol / p.radius));
  // The -1e-9 stops rounding from adding a segment when the sweep is an exact multiple of the
  // step: a full circle at a quarter-turn step gives 4.
  const int n = std::clamp(static_cast<int>(std::ceil(p.sweep / step - 1e-9)), 1, 100000);
  std::vector<Point2> out;
  // n + 1 points are produced, both ends of the arc included.
  for (int i = 0; i <= n; ++i) {
    const double a = p.start + p.sweep * i / n;
    out.emplace_back(p.centre.first + p.radius * std::cos(a),
                     p.centre.second + p.radius * std::sin(a));
  }
  return out;
}

}  // namespace nxopen
