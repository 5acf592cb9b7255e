/*
 * Turns the text of a CLSF file into line and arc motions for a sink. ReadClsfFile reads the file
 * in fixed chunks, splits it at line feeds, drops a line's ending carriage return and hands each
 * line to a ClsfReader. ReadLine picks a handler by the keyword before the first slash. The
 * handlers share the reader's state: the current feed, a pending rapid, the last point reached,
 * and an armed arc that turns the next move into a circle. Warnings are gathered by their text and
 * reach the sink only in Finish, after the last line.
 */
#include "plugin/clsf_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "plugin/numbers.h"

namespace plugin {

namespace {

// The same characters that isspace accepts in the C locale.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

enum class IntScan { kNone, kValue, kOutOfRange };

// "%d": blanks, an optional sign, digits; digits beyond an int32 are out of range.
IntScan ScanInt(std::string_view text, std::size_t pos, std::int32_t& value) {
  SkipBlanks(text, pos);
  // from_chars takes a leading minus but not a plus, so a plus is skipped here: " +12" gives 12,
  // and text after the digits is ignored.
  if (pos < text.size() && text[pos] == '+') ++pos;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
  // A value past int32, such as 3000000000, is reported apart from the case of no number at all.
  if (ec == std::errc::result_out_of_range) return IntScan::kOutOfRange;
  if (ec != std::errc()) return IntScan::kNone;
  value = v;
  return IntScan::kValue;
}

// A NaN fails the comparison and so counts as out of range.
bool InRange(float coordinate) { return std::fabs(coordinate) <= kMaxClsfCoordinate; }

// "%f,%f,...": numbers each followed by a comma (none after the last).
template <std::size_t N>
bool ScanSingles(std::string_view text, std::array<float, N>& values) {
  // Text after the last number is not checked, which leaves room for the TIMES part of a CIRCLE
  // line.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != ',') return false;
      ++pos;
    }
    if (!ScanReal(text, pos, values[i])) return false;
  }
  return true;
}

}  // namespace

void ClsfReader::ReadLine(std::string_view line) {
  // A line with '$' as its first or second character is skipped.
  if ((!line.empty() && line[0] == '$') || (line.size() > 1 && line[1] == '$')) return;
  const std::size_t slash = line.find('/');
  std::string_view keyword = line;
  std::string_view args;
  // A line with no slash, or one that starts with a slash, is all keyword and has no arguments,
  // like "RAPID".
  if (slash != std::string_view::npos && slash > 0) {
    keyword = line.substr(0, slash);
    args = line.substr(slash + 1);
  }
  const bool hasArgs = !args.empty();

  if (keyword == "TOOL PATH" || keyword == "TLDATA" || keyword == "MSYS" ||
      keyword == "END-OF-PATH" || keyword == "PAINT") {
    return;
  }
  // RAPID only marks the next move; it carries no coordinates.
  if (keyword == "RAPID") {
    rapidPending_ = true;
  } else if (keyword == "FEDRAT" && hasArgs) {
    Feedrate(args);
  } else if ((keyword == "GOTO" || keyword == "GODLTA") && hasArgs) {
    Goto(args, keyword == "GODLTA");
  } else if (keyword == "CIRCLE" && hasArgs) {
    Circle(args);
  } else {
    // Unknown keywords, and FEDRAT, GOTO, GODLTA or CIRCLE without arguments, end up here as
    // warnings.
    Warn("*** Ошибка: В CLSF файле встречена неизвестная инструкция «" + std::string(keyword) +
         "»");
  }
}

void ClsfReader::Warn(std::string text) {
  // A repeated text only raises its count; once kClsfWarningKinds distinct texts are held, further
  // new ones are only counted together.
  if (const auto it = warningIndex_.find(text); it != warningIndex_.end()) {
    ++warnings_[it->second].second;
  } else if (warnings_.size() < kClsfWarningKinds) {
    warningIndex_.emplace(text, warnings_.size());
    warnings_.emplace_back(std::move(text), 1);
  } else {
    ++otherWarnings_;
  }
}

void ClsfReader::Finish() {
  for (const auto& [text, count] : warnings_) sink_.Warning(text, count);
  if (otherWarnings_ > 0) {
    sink_.Warning("*** Ошибка: В CLSF файле встречены и другие ошибки", otherWarnings_);
  }
  // The reset lets the same reader report a fresh set of warnings.
  warnings_.clear();
  warningIndex_.clear();
  otherWarnings_ = 0;
}

void ClsfReader::Feedrate(std::string_view args) {
  const std::size_t comma = args.find(',');
  std::size_t pos = 0;
  // The value is taken after the first comma if text follows it, else from the start: "MMPM,250"
  // and "250" both give 250.
  if (comma != std::string_view::npos && comma + 1 < args.size()) pos = comma + 1;
  float value = 0;
  if (!ScanReal(args, pos, value)) return;
  // Zero is accepted as a feed; NaN fails both bounds and is refused.
  if (value != 0 && !(value >= kMinClsfFeed && value <= kMaxClsfFeed)) {
    Warn(
        "*** Ошибка: В CLSF файле встречена подача вне диапазона от 0.001 до 1000000 мм/мин, "
        "подача не изменена");
    return;
  }
  feed_ = value;
}

void ClsfReader::Goto(std::string_view args, bool delta) {
  std::array<float, 3> p{};
  if (!ScanSingles(args, p)) {
    Warn("*** Ошибка: В CLSF файле встречено перемещение без трёх чисел координат, оно пропущено");
    return;
  }
  if (delta) {
    // GODLTA is relative to the last emitted point: last (10, 0, 5) and GODLTA/1,2,0 give (11, 2,
    // 5).
    for (int i = 0; i < 3; ++i) p[i] += last_[i];
  }
  // A refused move returns before the state resets below, so a pending rapid and an armed arc
  // carry over to the next move.
  if (!InRange(p[0]) || !InRange(p[1]) || !InRange(p[2])) {
    Warn(
        "*** Ошибка: В CLSF файле встречено перемещение дальше 1000000 мм от начала, оно "
        "пропущено");
    return;
  }
  // A rapid move is reported with feed 0.
  const float feed = rapidPending_ ? 0.0f : feed_;
  if (arcArmed_) {
    sink_.Circle(feed, p[0], p[1], p[2], arc_, turns_);
  } else {
    sink_.Line(feed, p[0], p[1], p[2]);
  }
  last_ = p;
  rapidPending_ = false;
  arcArmed_ = false;
}

void ClsfReader::Circle(std::string_view args) {
  // A refused arc leaves the next move a straight one.
  arcArmed_ = false;
  ClsfArc arc{};
  if (!ScanSingles(args, arc)) {
    Warn("*** Ошибка: В CLSF файле встречена дуга без семи чисел, она пропущена");
    return;
  }
  if (!InRange(arc[0]) || !InRange(arc[1]) || !InRange(arc[2]) || !InRange(arc[6])) {
    Warn("*** Ошибка: В CLSF файле встречена дуга дальше 1000000 мм от начала, она пропущена");
    return;
  }
  // Only the centre and the radius are range-checked; the radius must also be positive, and this
  // test refuses NaN too.
  if (!(arc[6] > 0)) {
    Warn("*** Ошибка: В CLSF файле встречена дуга с радиусом не больше нуля, она пропущена");
    return;
  }
  std::int32_t turns = 1;
  constexpr std::string_view kTimes = "TIMES,";
  // Without TIMES the arc makes one turn; "TIMES,3" gives 3, and a non-number after TIMES leaves
  // 1.
  if (const std::size_t times = args.find(kTimes); times != std::string_view::npos) {
    std::int32_t value = 0;
    const IntScan scan = ScanInt(args, times + kTimes.size(), value);
    if (scan == IntScan::kValue) turns = value;
    if (scan == IntScan::kOutOfRange || turns < 1 || turns > kMaxClsfTurns) {
      Warn("*** Ошибка: В CLSF файле встречена дуга с числом оборотов вне диапазона от 1 до " +
           std::to_string(kMaxClsfTurns) + ", она пропущена");
      return;
    }
  }
  arc_ = arc;
  turns_ = turns;
  // The arc waits for the next GOTO or GODLTA, which supplies its end point.
  arcArmed_ = true;
}

void ReadClsfFile(std::FILE* file, ClsfSink& sink) {
  ClsfReader reader(sink);
  std::string line;
  std::size_t lineNumber = 0;
  bool tooLong = false;
  // Strips one trailing CR from a line within the limit, then either reads the line or reports it
  // skipped.
  auto endOfLine = [&] {
    ++lineNumber;
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxClsfLine) {
      sink.LongLineSkipped(lineNumber);
    } else {
      reader.ReadLine(line);
    }
    line.clear();
    tooLong = false;
  };
  char buffer[4096];
  std::size_t got = 0;
  bool pending = false;  // a line has begun since the last line end
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        endOfLine();
        pending = false;
        continue;
      }
      pending = true;
      if (tooLong) continue;
      // One byte more than the limit is kept for a CR that ends the line.
      if (line.size() > kMaxClsfLine) {
        tooLong = true;
        line.clear();
        continue;
      }
      line.push_back(buffer[i]);
    }
  }
  // A last line without a final line feed is still read; an empty file reads no lines.
  if (pending) endOfLine();
  // Finish must come after the last line, since warnings reach the sink only there.
  reader.Finish();
}

}  // namespace plugin
