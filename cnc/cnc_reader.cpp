#include "cnc/cnc_reader.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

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

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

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

  void Warn(std::string text) {
    for (CncWarning& w : result_.Warnings) {
      if (w.Text == text) {
        ++w.Count;
        return;
      }
    }
    result_.Warnings.push_back({std::move(text), 1});
  }

  void Append(float feed, const Point& p, const TCircleMotionData* arc) {
    TMotionRecord head{arc ? kArcMotion : kLineMotion, feed, static_cast<float>(p.x),
                       static_cast<float>(p.y), static_cast<float>(p.z)};
    AppendMotion(stream_, head, arc);
    ++result_.Moves;
  }

  void AddMove(double d) {
    if (!std::isfinite(d)) return;
    result_.Length += d;
    if (feed_ > 0) result_.Time += d / feed_;
  }

  // ---- Programs -------------------------------------------------------------------------

  void ProgramLine(std::string_view line) {
    const double unit = 1.0 / CncScale(kind_);
    bool move = false;
    for (std::string_view token : SplitTokens(line, " ")) {
      const auto number = cnc::ParseDataNumber(token.substr(1));
      if (!number) continue;
      switch (token.front()) {
        case 'F':
        case 'f':
          feed_ = *number / 12.5;
          if (!(feed_ > 0)) feed_ = kRapidFeed;
          break;
        case 'X':
        case 'x':
          current_.x = *number * unit;
          move = true;
          break;
        case 'Y':
        case 'y':
          current_.y = *number * unit;
          move = true;
          break;
        case 'Z':
        case 'z':
          current_.z = *number * unit;
          move = true;
          break;
        default:
          break;
      }
    }
    if (!move || !current_.Known()) return;
    Append(static_cast<float>(feed_), current_, nullptr);
    if (previous_.Known()) AddMove(Norm(current_.AsVec() - previous_.AsVec()));
    previous_ = current_;
  }

  // ---- CLSF -----------------------------------------------------------------------------

  void ClsfLine(std::string_view line) {
    if (line.size() < 2 || (line[0] == '$' && line[1] == '$')) return;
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
    if (tokens.size() >= 10 && NumbersAre(tokens, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0})) return;
    Warn("Ошибка!\nНайдена неизвестная система координат в команде " + Quoted(line) +
         ".\nБудет использована стандартная система координат.");
  }

  void SetClsfFeed(std::string_view token) {
    const auto n = cnc::ParseDataNumber(token);
    if (!n) return;
    feed_ = *n * factor_;
    if (!(feed_ > 0)) feed_ = kRapidFeed;
  }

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
    if (!delta && tokens.size() >= 7 && !NumbersAre(tokens, 4, {0, 0, 1})) {
      Warn("Ошибка!\nНеизвестное направление оси инструмента «" + std::string(tokens[4]) + "," +
           std::string(tokens[5]) + "," + std::string(tokens[6]) +
           "».\nБудут использовано направление «0,0,1».");
    }
    if (std::isnan(feed_)) return;
    if (delta && !previous_.Known()) return;
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
      const auto n =
          std::size_t(i + 1) < tokens.size() ? cnc::ParseDataNumber(tokens[i + 1]) : std::nullopt;
      if (!n) return;
      xyz[i] = *n;
    }
    current_ = {xyz[0], xyz[1], xyz[2]};
    if (delta) current_ = {xyz[0] + previous_.x, xyz[1] + previous_.y, xyz[2] + previous_.z};
    const float feed = static_cast<float>(rapidPending_ ? kRapidFeed : feed_);
    Append(feed, current_, arcPending_ ? &arc_ : nullptr);
    if (previous_.Known()) AddMove(MoveLength());
    previous_ = current_;
    rapidPending_ = false;
    arcPending_ = false;
  }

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

  void Circle(const std::vector<std::string_view>& tokens) {
    float v[7];
    for (int i = 0; i < 7; ++i) {
      const auto n =
          std::size_t(i + 1) < tokens.size() ? cnc::ParseDataNumber(tokens[i + 1]) : std::nullopt;
      if (!n) return;
      v[i] = static_cast<float>(*n);
      if (!std::isfinite(v[i])) return;  // beyond a single's range
    }
    std::int32_t turns = 1;
    if (tokens.size() >= 14 && EqualsNoCase(tokens[12], "TIMES")) {
      if (const auto n = cnc::ParseDataNumber(tokens[13])) {
        const double rounded = std::nearbyint(*n);
        if (!(rounded >= 1 && rounded <= kMaxArcTurns)) return;
        turns = static_cast<std::int32_t>(rounded);
      }
    }
    arc_ = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], turns};
    arcPending_ = true;
  }

  ResultStream& stream_;
  CncKind kind_;
  CncReadResult result_;
  double feed_ = kNaN;  // mm/s
  double factor_ = 1.0 / 60;
  Point current_, previous_;
  bool rapidPending_ = false;
  bool arcPending_ = false;
  TCircleMotionData arc_;
};

}  // namespace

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

std::string CncWarningsText(const std::vector<CncWarning>& warnings) {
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
  return text;
}

}  // namespace wb
