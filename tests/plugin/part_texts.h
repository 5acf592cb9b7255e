#pragma once
// Small parts for the plug-in's tests, in the stand-in host's part-file format.

namespace plugintest {

inline constexpr double kCylDiameter = 30;

// One 60 x 40 x 20 rectangular pocket with corner radius 12.
inline constexpr const char* kOneRectPocketMm = R"(
units mm
feature RECT_POCKET
  at 0 0 0
  length 60
  width 40
  depth 20
  corner 12
)";

// The same pocket in inches.
inline constexpr const char* kOneRectPocketInch = R"(
units inch
feature RECT_POCKET
  at 0 0 0
  length 2.362204724409449
  width 1.574803149606299
  depth 0.7874015748031497
  corner 0.4724409448818898
)";

// A rectangular, a cylindrical and a general (single outline) pocket, and a hole between.
inline constexpr const char* kRectCylGeneralMm = R"(
units mm
feature RECT_POCKET
  at 0 0 0
  length 60
  width 40
  depth 20
  corner 12
feature SIMPLE_HOLE
  at 100 0 0
feature CYL_POCKET
  at 100 60 0
  diameter 30
  depth 12
feature GENERAL_POCKET
  at -100 0 0
  outline SINGLE_OUTLINE
  point -20 -10
  point 20 -10
  point 30 10
  point -20 10
  depth 8
)";

inline constexpr const char* kNoPocketsMm = R"(
units mm
feature SIMPLE_HOLE
  at 10 0 0
)";

}  // namespace plugintest
