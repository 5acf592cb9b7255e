/*
 * Writes a tool path as CLSF text and parses such text back into moves. WriteClsf emits a header,
 * then for each move an optional RAPID or FEDRAT, an optional CIRCLE and a GOTO. ReadClsf holds
 * the rapid flag, the last feed and a pending arc as state until the next GOTO turns them into one
 * move. Numbers are written with to_chars in fixed notation and read with from_chars, so the text
 * does not depend on the locale.
 */
#include "clsf.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <sstream>

#include "api_support.h"

namespace nxopen {
namespace {

std::string Fixed(double v, int decimals) {
  // Values that would round to zero print as zero, e.g. -0.00003 with 4 decimals gives "0.0000".
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;  // no "-0.0000"
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // A failed conversion writes "0".
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (true) {
    // Every comma starts a new field, so "1,,2" gives three fields, the middle one empty, and an
    // empty text gives one empty field.
    const size_t comma = text.find(',', pos);
    out.push_back(
        text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    if (comma == std::string_view::npos) return out;
    pos = comma + 1;
  }
}

bool Number(std::string_view text, double& v) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char* end = text.data() + text.size();
  // After spaces at both ends are trimmed, the whole rest must parse, and infinities and NaN are
  // refused.
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && ptr == end && std::isfinite(v);
}

// The first count arguments as numbers.
bool Numbers(const std::vector<std::string_view>& args, size_t count, double* out) {
  if (args.size() < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!Number(args[i], out[i])) return false;
  return true;
}

}  // namespace

std::string WriteClsf(const std::string& file, const ClsfHeader& h,
                      const std::vector<PathMove>& moves, double scale, bool inch) {
  // Lengths get 5 decimals in inch and 4 in mm; feeds always get 4 and the arc direction 7.
  const int d = inch ? 5 : 4;
  std::ostringstream out;
  auto xyz = [&](double x, double y, double z) {
    return Fixed(x * scale, d) + "," + Fixed(y * scale, d) + "," + Fixed(z * scale, d);
  };
  out << "TOOL PATH/" << h.operation << ",TOOL," << h.tool << "\n";
  out << "TLDATA/MILL," << Fixed(h.toolDiameter * scale, d) << ","
      << Fixed(h.toolCornerRadius * scale, d) << "\n";
  out << "MSYS/0.0000,0.0000,0.0000,1.0000000,0.0000000,0.0000000,0.0000000,1.0000000,0.0000000\n";
  out << "$$ units " << (inch ? "inch" : "mm") << "\n";
  // -1 matches no feed, so the first feed move always writes FEDRAT and later ones only when the
  // feed changes. Rapids in between do not count, because ReadClsf keeps the feed across a RAPID.
  double feed = -1;
  for (const PathMove& m : moves) {
    if (m.rapid) {
      out << "RAPID\n";
    } else if (m.feed != feed) {
      feed = m.feed;
      out << "FEDRAT/" << (inch ? "IPM," : "MMPM,") << Fixed(feed * scale, 4) << "\n";
    }
    // The CIRCLE record comes before the GOTO to the arc's end point; its direction i, j, k is not
    // scaled.
    if (m.arc)
      out << "CIRCLE/" << xyz(m.cx, m.cy, m.cz) << "," << Fixed(m.i, 7) << "," << Fixed(m.j, 7)
          << "," << Fixed(m.k, 7) << "," << Fixed(m.radius * scale, d) << "\n";
    out << "GOTO/" << xyz(m.x, m.y, m.z) << "\n";
  }
  out << "END-OF-PATH\n";
  // An empty text means success.
  if (!WriteWholeFile(file, out.str())) return "cannot write " + file;
  return {};
}

std::string ReadClsf(const std::string& path, std::vector<PathMove>& moves) {
  moves.clear();
  std::string text;
  if (!ReadRegularFile(path, kMaxClsfFileBytes, text)) {
    return path + (errno == EINVAL  ? ":0: not a regular file"
                   : errno == EFBIG ? ":0: larger than 1 GiB: not a CLSF file"
                                    : ":0: cannot open the file");
  }
  std::istringstream f(text);
  std::string line;
  int lineNo = 0;
  bool rapid = false, arcPending = false;
  double feed = 0;
  PathMove arc;
  auto fail = [&](const std::string& what) {
    return path + ":" + std::to_string(lineNo) + ": " + what;
  };
  while (std::getline(f, line)) {
    ++lineNo;
    // CRLF line ends are accepted. Blank lines and "$$" comments are skipped, and any keyword not
    // handled below, such as TOOL PATH or TLDATA, is ignored.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("$$", 0) == 0) continue;
    const size_t slash = line.find('/');
    const std::string_view keyword = std::string_view(line).substr(0, slash);
    const std::vector<std::string_view> args =
        slash == std::string::npos ? std::vector<std::string_view>{}
                                   : Split(std::string_view(line).substr(slash + 1));
    if (keyword == "RAPID") {
      rapid = true;
    } else if (keyword == "FEDRAT") {
      double v;
      // Accepts "FEDRAT/MMPM,v" with the value second, or a bare "FEDRAT/v"; the unit word itself
      // is not checked.
      if (!(args.size() == 2 && Number(args[1], v)) && !(args.size() == 1 && Number(args[0], v)))
        return fail("bad FEDRAT record");
      feed = v;
    } else if (keyword == "CIRCLE") {
      double v[7];
      if (!Numbers(args, 7, v)) return fail("a CIRCLE record needs 7 numbers");
      arc = PathMove{};
      arc.arc = true;
      arc.cx = v[0], arc.cy = v[1], arc.cz = v[2], arc.i = v[3], arc.j = v[4], arc.k = v[5];
      arc.radius = v[6];
      // After the seven numbers, a TIMES field followed by a number of at least 1 sets the turns,
      // truncated, e.g. "TIMES,2.7" gives 2.
      for (size_t i = 7; i + 1 < args.size(); ++i)
        if (args[i] == "TIMES") {
          double t;
          if (!Number(args[i + 1], t) || t < 1) return fail("bad TIMES in a CIRCLE record");
          arc.turns = static_cast<int>(t);
        }
      arcPending = true;
    } else if (keyword == "GOTO") {
      double v[3];
      if (!Numbers(args, 3, v)) return fail("a GOTO record needs 3 numbers");
      // A GOTO takes the pending arc if any, the rapid flag and the feed, which stays 0 until a
      // FEDRAT; a rapid move gets feed 0. Rapid and arc are then cleared, but the feed persists.
      PathMove m = arcPending ? arc : PathMove{};
      m.x = v[0], m.y = v[1], m.z = v[2];
      m.rapid = rapid;
      m.feed = rapid ? 0 : feed;
      moves.push_back(m);
      rapid = arcPending = false;
    }
  }
  return {};
}

}  // namespace nxopen
