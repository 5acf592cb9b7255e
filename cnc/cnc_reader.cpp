/*
 * Reads a machine program or a CLSF text line by line into motion records on a ResultStream,
 * counting moves, summing path length and time, and collecting warnings with repeats merged.
 * ReadCncProgram empties the stream, runs one CncReader over the input, and switches the stream to
 * the compressed level once it holds more than 256 bytes. The reader keeps the feed, the point
 * being built and the last appended point as state across lines. A RAPID or CIRCLE command is only
 * remembered until the next GOTO or GODLTA uses it, so the order of lines decides which move it
 * shapes. CncWarningsText turns the collected warnings into one message.
 */
#include "cnc/cnc_reader.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "cnc/cnc_numbers.h"
#include "model/arc_geometry.h"
#include "model/result_stream.h"

namespace wb {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRapidFeed = 16;  // mm/s, the machine's fastest

enum class LineRead { kLine, kTooLong, kEnd };

// One whole line without its CR LF or LF; a longer one than the limit is passed over.
LineRead ReadLine(std::streambuf& in, std::string& line) {
  line.clear();
  bool tooLong = false;
  int c = in.sbumpc();
  // End of input before any character ends reading; a last line without an LF is still returned as
  // kLine.
  if (c == std::char_traits<char>::eof()) return LineRead::kEnd;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (line.size() <= kCncMaxLineBytes) {  // room for the CR of a CR LF
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
    c = in.sbumpc();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kCncMaxLineBytes) tooLong = true;
  return tooLong ? LineRead::kTooLong : LineRead::kLine;
}

// Only the characters of a are upper-cased, so b must already be written in capitals.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

bool InRange(double coordinate) { return std::fabs(coordinate) <= kCncMaxCoordinate; }

constexpr std::string_view kCoordinateTooFar =
    "».\nКоординаты дальше 1000000 мм от начала не принимаются, перемещение пропущено.";
constexpr std::string_view kFeedOutOfRange =
    "».\nПодача принимается от 0.001 до 1000000 мм/мин, будет использована ускоренная "
    "подача.";

class CncReader {
 public:
  CncReader(ResultStream& stream, CncKind kind) : stream_(stream), kind_(kind) {}

  void Read(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return;
    std::string line;
    for (;;) {
      const LineRead r = ReadLine(*buffer, line);
      if (r == LineRead::kEnd) break;
      if (r == LineRead::kTooLong) {
        Warn("Ошибка!\nСтрока длиннее 64 КБ пропущена.");
        continue;
      }
      if (kind_ == CncKind::kClsf) {
        ClsfLine(line);
      } else {
        ProgramLine(line);
      }
    }
  }

  CncReadResult Result() const { return result_; }

 private:
  struct Point {
    double x = kNaN, y = kNaN, z = kNaN;
    bool Known() const { return !std::isnan(x) && !std::isnan(y) && !std::isnan(z); }
    Vec3 AsVec() const { return {x, y, z}; }
  };

  // Identical texts share one entry and raise its count. Once kCncWarningsKept distinct texts are
  // held, a new text only raises OtherWarnings, while repeats of texts already held are still
  // counted on their entries.
  void Warn(std::string text) {
    if (const auto it = warningIndex_.find(text); it != warningIndex_.end()) {
      ++result_.Warnings[it->second].Count;
      return;
    }
    if (result_.Warnings.size() == kCncWarningsKept) {
      ++result_.OtherWarnings;
      return;
    }
    warningIndex_.emplace(text, result_.Warnings.size());
    result_.Warnings.push_back({std::move(text), 1});
  }

  // The feed in mm/s; one that is no sensible feed gives the rapid feed, with a warning
  // naming `word`.
  void SetFeed(double perSecond, std::string_view word) {
    feed_ = perSecond;
    // The negated test also catches NaN, so a zero, negative or NaN feed silently becomes the
    // rapid feed; only a positive feed outside the per-minute limits is warned about.
    if (!(feed_ > 0)) {
      feed_ = kRapidFeed;
    } else if (!(feed_ * 60 >= kCncMinFeedPerMinute && feed_ * 60 <= kCncMaxFeedPerMinute)) {
      Warn("Ошибка!\nНедопустимая подача «" + std::string(word) + std::string(kFeedOutOfRange));
      feed_ = kRapidFeed;
    }
  }

  void Append(float feed, const Point& p, const TCircleMotionData* arc) {
    TMotionRecord head{arc ? kArcMotion : kLineMotion, feed, static_cast<float>(p.x),
                       static_cast<float>(p.y), static_cast<float>(p.z)};
    AppendMotion(stream_, head, arc);
    ++result_.Moves;
  }

  // Non-finite lengths are skipped. Time is added only while the feed is positive, and comes out
  // in seconds because the feed is in mm/s.
  void AddMove(double d) {
    if (!std::isfinite(d)) return;
    result_.Length += d;
    if (feed_ > 0) result_.Time += d / feed_;
  }

  // ---- Programs -------------------------------------------------------------------------

  void ProgramLine(std::string_view line) {
    // Coordinate words are divided by the scale of the program kind.
    const double unit = 1.0 / CncScale(kind_);
    bool move = false;
    bool refused = false;  // a coordinate out of range: the line appends no move
    // Each space-separated token is an address letter followed by its number; a token whose
    // remainder does not parse, such as a bare letter, is passed over.
    for (std::string_view token : SplitTokens(line, " ")) {
      const auto number = cnc::ParseDataNumber(token.substr(1));
      if (!number) continue;
      double* axis = nullptr;
      switch (token.front()) {
        case 'F':
        case 'f':
          SetFeed(*number / 12.5, token);
          break;
        case 'X':
        case 'x':
          axis = &current_.x;
          break;
        case 'Y':
        case 'y':
          axis = &current_.y;
          break;
        case 'Z':
        case 'z':
          axis = &current_.z;
          break;
        default:
          break;
      }
      if (axis == nullptr) continue;
      move = true;
      // A refused value leaves that axis unchanged and stops the line from appending a move, but
      // other in-range axes on the same line still update the current point.
      if (!InRange(*number * unit)) {
        Warn("Ошибка!\nКоордината «" + std::string(token) + std::string(kCoordinateTooFar));
        refused = true;
        continue;
      }
      *axis = *number * unit;
    }
    // No move is appended until all three axes have been given. For example, a line "X10 Y0"
    // appends nothing while Z is unknown; a later "Z5" appends (10, 0, 5) but adds no length,
    // since no earlier point exists.
    if (!move || refused || !current_.Known()) return;
    Append(static_cast<float>(feed_), current_, nullptr);
    if (previous_.Known()) AddMove(Norm(current_.AsVec() - previous_.AsVec()));
    previous_ = current_;
  }

  // ---- CLSF -----------------------------------------------------------------------------

  void ClsfLine(std::string_view line) {
    // Lines shorter than two characters and lines starting with "$$" are skipped.
    if (line.size() < 2 || (line[0] == '$' && line[1] == '$')) return;
    // Splitting on commas and slashes turns "GOTO/1,2,3" into the tokens GOTO, 1, 2 and 3.
    const auto tokens = SplitTokens(line, ",/");
    if (tokens.empty()) return;
    const std::string_view key = tokens[0];
    if (EqualsNoCase(key, "TOOL PATH") || EqualsNoCase(key, "TLDATA") ||
        EqualsNoCase(key, "PAINT") || EqualsNoCase(key, "END-OF-PATH")) {
      return;
    }
    if (EqualsNoCase(key, "MSYS")) {
      Msys(line, tokens);
    } else if (EqualsNoCase(key, "RAPID")) {
      // RAPID changes no state other than this flag, which makes the next GOTO or GODLTA use the
      // rapid feed and is cleared after that move.
      rapidPending_ = true;
    } else if (EqualsNoCase(key, "FEDRAT")) {
      Fedrat(tokens);
    } else if (EqualsNoCase(key, "GOTO") || EqualsNoCase(key, "GODLTA")) {
      Goto(tokens, EqualsNoCase(key, "GODLTA"));
    } else if (EqualsNoCase(key, "CIRCLE")) {
      Circle(tokens);
    } else {
      Warn("Ошибка!\nНайдена неизвестная команда " + Quoted(key) + ".");
    }
  }

  // True only when the tokens starting at first parse to exactly the listed values in order; a
  // missing or non-numeric token fails the test.
  static bool NumbersAre(const std::vector<std::string_view>& tokens, std::size_t first,
                         std::initializer_list<double> values) {
    std::size_t i = first;
    for (double v : values) {
      const auto n = i < tokens.size() ? cnc::ParseDataNumber(tokens[i]) : std::nullopt;
      if (!n || *n != v) return false;
      ++i;
    }
    return true;
  }

  void Msys(std::string_view line, const std::vector<std::string_view>& tokens) {
    // Tokens 1 to 9 must be origin 0,0,0 with axes 1,0,0 and 0,1,0 for a silent pass; otherwise
    // only a warning is given, and the coordinates that follow are read unchanged either way.
    if (tokens.size() >= 10 && NumbersAre(tokens, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0})) return;
    Warn("Ошибка!\nНайдена неизвестная система координат в команде " + Quoted(line) +
         ".\nБудет использована стандартная система координат.");
  }

  void SetClsfFeed(std::string_view token) {
    const auto n = cnc::ParseDataNumber(token);
    // A feed value that does not parse leaves the previous feed in place without a warning.
    if (!n) return;
    SetFeed(*n * factor_, token);
  }

  // With a unit word, the factor converting to mm/s is set before the value is read: FEDRAT/IPM,60
  // gives 60 × 25.4 / 60 = 25.4 mm/s. FEDRAT with a single value reuses the last factor, which
  // starts as mm per minute.
  void Fedrat(const std::vector<std::string_view>& tokens) {
    if (tokens.size() >= 3) {
      if (EqualsNoCase(tokens[1], "MMPM")) {
        factor_ = 1.0 / 60;
      } else if (EqualsNoCase(tokens[1], "IPM")) {
        factor_ = 25.4 / 60;
      } else {
        Warn("Ошибка!\nНеизвестные единицы измерения скорости подачи " + Quoted(tokens[1]) +
             ".\nБудут использованы миллиметры в минуту.");
        factor_ = 1.0 / 60;
      }
      SetClsfFeed(tokens[2]);
    } else if (tokens.size() == 2) {
      SetClsfFeed(tokens[1]);
    }
  }

  void Goto(const std::vector<std::string_view>& tokens, bool delta) {
    // For GOTO, a tool axis other than 0,0,1 only raises a warning and the move is still read;
    // GODLTA is not checked.
    if (!delta && tokens.size() >= 7 && !NumbersAre(tokens, 4, {0, 0, 1})) {
      Warn("Ошибка!\nНеизвестное направление оси инструмента «" + std::string(tokens[4]) + "," +
           std::string(tokens[5]) + "," + std::string(tokens[6]) +
           "».\nБудут использовано направление «0,0,1».");
    }
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
      const auto n =
          std::size_t(i + 1) < tokens.size() ? cnc::ParseDataNumber(tokens[i + 1]) : std::nullopt;
      if (!n) {
        Warn("Ошибка!\nВ команде «" + std::string(tokens[0]) +
             "» нет трёх чисел координат.\nКоманда пропущена.");
        return;
      }
      xyz[i] = *n;
    }
    // The feed starts as NaN, so GOTO and GODLTA moves are dropped without a warning until a
    // FEDRAT has set a feed.
    if (std::isnan(feed_)) return;
    if (delta && !previous_.Known()) return;
    Point next{xyz[0], xyz[1], xyz[2]};
    // The numbers are offsets from the last appended point: a previous point of (10, 0, 5) and
    // GODLTA/1,2,-1 give (11, 2, 4).
    if (delta) next = {xyz[0] + previous_.x, xyz[1] + previous_.y, xyz[2] + previous_.z};
    if (!InRange(next.x) || !InRange(next.y) || !InRange(next.z)) {
      Warn("Ошибка!\nКоманда «" + std::string(tokens[0]) + "/" + std::string(tokens[1]) + "," +
           std::string(tokens[2]) + "," + std::string(tokens[3]) + std::string(kCoordinateTooFar));
      return;
    }
    current_ = next;
    const float feed = static_cast<float>(rapidPending_ ? kRapidFeed : feed_);
    if (arcPending_ && FullTurn()) {
      // The same point as stored, so that every reader of the stream takes it as a whole turn.
      current_ = previous_;
      Warn(
          "Ошибка!\nДуга заканчивается в своей начальной точке.\nОна прочитана как полный "
          "оборот.");
    }
    Append(feed, current_, arcPending_ ? &arc_ : nullptr);
    // The first appended point adds no length, because there is nothing before it to measure from.
    if (previous_.Known()) AddMove(MoveLength());
    previous_ = current_;
    // Both pending flags apply to this one move only.
    rapidPending_ = false;
    arcPending_ = false;
  }

  // The arc's end is its start as stored (in singles), and the start lies off the axis.
  bool FullTurn() const {
    if (!previous_.Known()) return false;
    const auto single = [](double v) { return static_cast<float>(v); };
    // The points are compared as floats, so two points that differ as doubles but round to the
    // same floats count as the same point.
    if (single(previous_.x) != single(current_.x) || single(previous_.y) != single(current_.y) ||
        single(previous_.z) != single(current_.z)) {
      return false;
    }
    return PlanArc(previous_.AsVec(), previous_.AsVec(), arc_).has_value();
  }

  static std::string TurnsWarning(std::string_view turns) {
    return "Ошибка!\nЧисло оборотов дуги «" + std::string(turns) + "» вне диапазона от 1 до " +
           std::to_string(kMaxArcTurns) + ".\nДуга будет прочитана как отрезок.";
  }

  // For an arc that PlanArc accepts, the length is the arc's run along the circle, |Sweep| ×
  // Radius, taken as one leg of a right triangle with plan->Start.w as the other; a half turn of
  // radius 10 with w = 0 gives about 31.4 mm. Otherwise the length is the straight distance.
  double MoveLength() const {
    const Vec3 a = previous_.AsVec(), b = current_.AsVec();
    if (arcPending_) {
      if (const auto plan = PlanArc(a, b, arc_)) {
        const double along = std::fabs(plan->Sweep) * plan->Radius;
        return std::sqrt(along * along + plan->Start.w * plan->Start.w);
      }
    }
    return Norm(b - a);
  }

  // All seven numbers must parse before the arc is kept; any refusal returns before arcPending_ is
  // set, so the next GOTO is read as a straight move.
  void Circle(const std::vector<std::string_view>& tokens) {
    float v[7];
    for (int i = 0; i < 7; ++i) {
      const auto n =
          std::size_t(i + 1) < tokens.size() ? cnc::ParseDataNumber(tokens[i + 1]) : std::nullopt;
      if (!n) {
        Warn("Ошибка!\nВ команде «" + std::string(tokens[0]) +
             "» нет семи чисел дуги.\nДуга будет прочитана как отрезок.");
        return;
      }
      // The centre and the radius are lengths; the axis is only a direction.
      const bool length = i < 3 || i == 6;
      // The centre and the radius must lie within the coordinate limit; the axis components only
      // need to stay finite as floats, so a value too large for a float is refused.
      if (length ? !InRange(*n) : !std::isfinite(static_cast<float>(*n))) {
        std::string numbers(tokens[1]);
        // The numbers past the one refused may be missing: name those the line has.
        for (std::size_t k = 2; k <= 7 && k < tokens.size(); ++k)
          numbers += "," + std::string(tokens[k]);
        Warn("Ошибка!\nДуга «" + numbers +
             "» задана дальше 1000000 мм от начала.\nДуга будет прочитана как отрезок.");
        return;
      }
      v[i] = static_cast<float>(*n);
    }
    if (!(v[6] > 0)) {
      Warn("Ошибка!\nРадиус дуги «" + std::string(tokens[7]) +
           "» не больше нуля.\nДуга будет прочитана как отрезок.");
      return;
    }
    std::int32_t turns = 1;
    // The turn count is taken only when token 12 is TIMES; it is rounded to the nearest integer,
    // so 2.4 gives 2. A rounded count outside 1 to kMaxArcTurns drops the arc, while a count that
    // does not parse keeps a single turn.
    if (tokens.size() >= 14 && EqualsNoCase(tokens[12], "TIMES")) {
      if (const auto n = cnc::ParseDataNumber(tokens[13])) {
        const double rounded = std::nearbyint(*n);
        if (!(rounded >= 1 && rounded <= kMaxArcTurns)) {
          Warn(TurnsWarning(tokens[13]));
          return;
        }
        turns = static_cast<std::int32_t>(rounded);
      }
    }
    arc_ = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], turns};
    arcPending_ = true;
  }

  ResultStream& stream_;
  CncKind kind_;
  CncReadResult result_;
  std::unordered_map<std::string, std::size_t> warningIndex_;  // text -> its entry
  // NaN until the first feed is set; Goto treats that as "no feed yet".
  double feed_ = kNaN;                                         // mm/s
  double factor_ = 1.0 / 60;
  // current_ is the point being built from the input; previous_ is the last point appended to the
  // stream and the start of the next move.
  Point current_, previous_;
  bool rapidPending_ = false;
  bool arcPending_ = false;
  TCircleMotionData arc_;
};

}  // namespace

// Runs of delimiters count as one separator, so no token is empty: "GOTO/1,,2" with ",/" gives
// GOTO, 1 and 2. The tokens are views into text, which must outlive them.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view delimiters) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    i = text.find_first_not_of(delimiters, i);
    if (i == std::string_view::npos) break;
    std::size_t end = text.find_first_of(delimiters, i);
    if (end == std::string_view::npos) end = text.size();
    tokens.push_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

CncReadResult ReadCncProgram(std::istream& in, CncKind kind, ResultStream& stream) {
  ResetResultStream(stream, 0);
  CncReader reader(stream, kind);
  reader.Read(in);
  if (stream.Size() > 256) stream.SetLevel(ResultStream::kCompressed);
  return reader.Result();
}

// The header appears once and is stripped from each warning's own text. At most kCncWarningsShown
// entries are listed, each with its line count when above one. Trailing sentences then give the
// number of entries left out and the number of lines with other warnings; for example, 3 entries
// with 2 shown adds a count of 1.
std::string CncWarningsText(const std::vector<CncWarning>& warnings, std::int64_t otherWarnings) {
  static constexpr std::string_view kHead = "Ошибка!\n";
  std::string text(kHead);
  std::size_t shown = 0;
  for (const CncWarning& w : warnings) {
    if (shown == kCncWarningsShown) break;
    std::string_view body = w.Text;
    if (body.starts_with(kHead)) body.remove_prefix(kHead.size());
    if (shown > 0) text += "\n";
    text += body;
    if (w.Count > 1) text += " (строк: " + std::to_string(w.Count) + ")";
    ++shown;
  }
  if (warnings.size() > shown) {
    text += "\nИ ещё сообщений: " + std::to_string(warnings.size() - shown) + ".";
  }
  if (otherWarnings > 0) {
    text += "\nИ ещё строк с другими ошибками: " + std::to_string(otherWarnings) + ".";
  }
  return text;
}

}  // namespace wb
