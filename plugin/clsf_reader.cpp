#include "plugin/clsf_reader.h"

#include <charconv>
#include <string>

#include "plugin/numbers.h"

namespace plugin {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

// "%d": blanks, an optional sign, digits.
bool ScanInt(std::string_view text, std::size_t pos, std::int32_t& value) {
  SkipBlanks(text, pos);
  if (pos < text.size() && text[pos] == '+') ++pos;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
  if (ec != std::errc()) return false;
  value = v;
  return true;
}

// "%f,%f,...": numbers each followed by a comma (none after the last).
template <std::size_t N>
bool ScanSingles(std::string_view text, std::array<float, N>& values) {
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
  if ((!line.empty() && line[0] == '$') || (line.size() > 1 && line[1] == '$')) return;
  const std::size_t slash = line.find('/');
  std::string_view keyword = line;
  std::string_view args;
  if (slash != std::string_view::npos && slash > 0) {
    keyword = line.substr(0, slash);
    args = line.substr(slash + 1);
  }
  const bool hasArgs = !args.empty();

  if (keyword == "TOOL PATH" || keyword == "TLDATA" || keyword == "MSYS" ||
      keyword == "END-OF-PATH" || keyword == "PAINT") {
    return;
  }
  if (keyword == "RAPID") {
    rapidPending_ = true;
  } else if (keyword == "FEDRAT" && hasArgs) {
    Feedrate(args);
  } else if ((keyword == "GOTO" || keyword == "GODLTA") && hasArgs) {
    Goto(args, keyword == "GODLTA");
  } else if (keyword == "CIRCLE" && hasArgs) {
    Circle(args);
  } else {
    sink_.UnknownInstruction(keyword);
  }
}

void ClsfReader::Feedrate(std::string_view args) {
  const std::size_t comma = args.find(',');
  std::size_t pos = 0;
  if (comma != std::string_view::npos && comma + 1 < args.size()) pos = comma + 1;
  float value = 0;
  if (ScanReal(args, pos, value)) feed_ = value;
}

void ClsfReader::Goto(std::string_view args, bool delta) {
  std::array<float, 3> p{};
  if (!ScanSingles(args, p)) return;
  if (delta) {
    for (int i = 0; i < 3; ++i) p[i] += last_[i];
  }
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
  ClsfArc arc{};
  if (!ScanSingles(args, arc)) return;
  arc_ = arc;
  arcArmed_ = true;
  turns_ = 1;
  constexpr std::string_view kTimes = "TIMES,";
  const std::size_t times = args.find(kTimes);
  std::int32_t turns = 0;
  if (times != std::string_view::npos && ScanInt(args, times + kTimes.size(), turns)) {
    turns_ = turns;
  }
}

void ReadClsfFile(std::FILE* file, ClsfSink& sink) {
  ClsfReader reader(sink);
  std::string line;
  std::size_t lineNumber = 0;
  bool tooLong = false;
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
  if (pending) endOfLine();
}

}  // namespace plugin
