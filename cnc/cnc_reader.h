#pragma once
// The reader of machine programs (".drl", ".stp") and CLSF files (".cls"): every move
// becomes a motion record; the path length (mm) and the machining time (s) are summed.
// Warnings are collected, one entry per distinct text with its count, for the caller to
// show once at the end.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "cnc/cnc_writer.h"

namespace wb {

class ResultStream;

inline constexpr std::size_t kCncMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kCncWarningsShown = 10;
// Distinct warning texts kept for one read; lines with further new texts are only counted.
inline constexpr std::size_t kCncWarningsKept = 1000;
// Coordinates, arc centres and radii beyond this many mm from the origin are refused: no
// machine travels that far, and a single holds them only up to about 3.4e38.
inline constexpr double kCncMaxCoordinate = 1e6;
// Feeds taken, in mm/min; a feed outside falls back to the rapid feed.
inline constexpr double kCncMinFeedPerMinute = 1e-3;
inline constexpr double kCncMaxFeedPerMinute = 1e6;

struct CncWarning {
  std::string Text;  // the box text, "Ошибка!\n..."
  int Count = 0;     // lines that gave it
};

struct CncReadResult {
  double Length = 0;  // mm
  double Time = 0;    // s
  std::int64_t Moves = 0;
  std::vector<CncWarning> Warnings;  // in the order they first came
  std::int64_t OtherWarnings = 0;    // lines whose text came after kCncWarningsKept others
};

// Splits at any of the delimiters; no empty tokens.
std::vector<std::string_view> SplitTokens(std::string_view text, std::string_view delimiters);

// Empties the stream, appends the moves read, and keeps the stream compressed when it ends
// up above 256 bytes.
CncReadResult ReadCncProgram(std::istream& in, CncKind kind, ResultStream& stream);

// The one box of a read's warnings: each distinct text with its count, at most ten.
std::string CncWarningsText(const std::vector<CncWarning>& warnings,
                            std::int64_t otherWarnings = 0);

}  // namespace wb
