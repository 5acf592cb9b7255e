#pragma once
// Reading back the CLSF file that the host writes for one tool-path request: one record per
// line, a keyword, "/" and comma-separated arguments. Numbers use "." whatever the locale.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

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
  virtual void UnknownInstruction(std::string_view keyword) = 0;
  // A line longer than kMaxClsfLine bytes (1-based line number); it is skipped.
  virtual void LongLineSkipped(std::size_t lineNumber) = 0;
};

// Longest line taken whole; CLSF records are far shorter.
inline constexpr std::size_t kMaxClsfLine = 64 * 1024;

// The reading state of one file: it lives for one request.
class ClsfReader {
 public:
  explicit ClsfReader(ClsfSink& sink) : sink_(sink) {}

  // One line without its line end.
  void ReadLine(std::string_view line);

 private:
  void Feedrate(std::string_view args);
  void Goto(std::string_view args, bool delta);
  void Circle(std::string_view args);

  ClsfSink& sink_;
  bool rapidPending_ = false;
  bool arcArmed_ = false;
  float feed_ = 0;
  std::array<float, 3> last_{};
  std::int32_t turns_ = 1;
  ClsfArc arc_{};
};

// Reads every line of the file (LF or CR LF ends) through a ClsfReader.
void ReadClsfFile(std::FILE* file, ClsfSink& sink);

}  // namespace plugin
