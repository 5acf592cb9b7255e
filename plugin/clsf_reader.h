#pragma once
// Reading back the CLSF file that the host writes for one tool-path request: one record per
// line, a keyword, "/" and comma-separated arguments. Numbers use "." whatever the locale.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plugin {

// Centre X, Y, Z, axis I, J, K, radius.
using ClsfArc = std::array<float, 7>;

class ClsfSink {
 public:
  virtual ~ClsfSink() = default;
  // Feed per minute as the file gives it; 0 for a rapid move.
  virtual void Line(float feed, float x, float y, float z) = 0;
  virtual void Circle(float feed, float x, float y, float z, const ClsfArc& arc,
                      std::int32_t turns) = 0;
  // One kind of fault met in the file ("*** Ошибка: ..." without the count) and how many
  // lines gave it; each kind once, in the order they first came, when the file ends.
  virtual void Warning(std::string_view text, std::size_t count) = 0;
  // A line longer than kMaxClsfLine bytes (1-based line number); it is skipped.
  virtual void LongLineSkipped(std::size_t lineNumber) = 0;
};

// Longest line taken whole; CLSF records are far shorter.
inline constexpr std::size_t kMaxClsfLine = 64 * 1024;
// Points, arc centres and radii beyond this many mm from the origin are refused: no machine
// travels that far, and the workbench would take such moves for a part of that size.
inline constexpr float kMaxClsfCoordinate = 1e6f;
// Feeds taken, in mm/min (0 stays the host's rapid feed); the workbench times moves by them.
inline constexpr float kMinClsfFeed = 1e-3f;
inline constexpr float kMaxClsfFeed = 1e6f;
// Turns of one arc, as the workbench takes them.
inline constexpr std::int32_t kMaxClsfTurns = 10000;
// Kinds of warnings told apart (unknown keywords count each); lines of further kinds are
// counted together.
inline constexpr std::size_t kClsfWarningKinds = 100;

// The reading state of one file: it lives for one request.
class ClsfReader {
 public:
  explicit ClsfReader(ClsfSink& sink) : sink_(sink) {}

  // One line without its line end.
  void ReadLine(std::string_view line);
  // Hands the warnings gathered to the sink; the end of the file.
  void Finish();

 private:
  void Feedrate(std::string_view args);
  void Goto(std::string_view args, bool delta);
  void Circle(std::string_view args);
  void Warn(std::string text);

  ClsfSink& sink_;
  bool rapidPending_ = false;
  bool arcArmed_ = false;
  float feed_ = 0;
  std::array<float, 3> last_{};
  std::int32_t turns_ = 1;
  ClsfArc arc_{};
  std::vector<std::pair<std::string, std::size_t>> warnings_;  // text, lines
  std::unordered_map<std::string, std::size_t> warningIndex_;
  std::size_t otherWarnings_ = 0;
};

// Reads every line of the file (LF or CR LF ends) through a ClsfReader.
void ReadClsfFile(std::FILE* file, ClsfSink& sink);

}  // namespace plugin
