#pragma once
// The 39 pictures of the pocket tree and its popup menu, drawn in code:
//   0        a strategy not calculated yet (hollow grey circle)
//   1, 2     a pocket whose weakest strategy reached stage 1 or 2 (pocket with 1 or 2 of 3 bars)
//   3, 4, 5  a calculation running: tool path, cutting force, deflection (hourglass, tinted)
//   6, 7, 8  a strategy whose stage 1, 2 or 3 failed (red cross, stage dots)
//   9        a strategy node without its record (dashed box with a question mark)
//   10       everything calculated (green tick)
//   11..37   strategy r at stage s: 10 + 3 r + s (the strategy's glyph, blue for the host's
//            strategies, purple for the network's, and s green stage dots)
//   38       CNC export (a program sheet with an arrow)

#include "platform/vcl/components.h"

namespace wb {

// The indexes of the legend above.
inline constexpr int kIconNotCalculated = 0;
inline constexpr int kIconPocketStage1 = 1;  // 2 for stage 2
inline constexpr int kIconRunningToolPath = 3;
inline constexpr int kIconRunningForce = 4;
inline constexpr int kIconRunningDeflection = 5;
inline constexpr int kIconFailedStage1 = 6;  // 7 and 8 for stages 2 and 3
inline constexpr int kIconNoRecord = 9;
inline constexpr int kIconAllDone = 10;
inline constexpr int kIconStrategyBase = 10;  // + 3 × strategy row + stage (1 to 3)
inline constexpr int kIconCncExport = 38;
inline constexpr int kTreeIconCount = 39;

// A strategy of table row `row` at stage 1, 2 or 3.
constexpr int StrategyIcon(int row, int stage) { return kIconStrategyBase + 3 * row + stage; }

// The picture of one index (16 x 16).
vcl::Bitmap TreeIcon(int index);
// Adds all 39 pictures to an empty list.
void FillTreeIcons(vcl::ImageList& list);

}  // namespace wb
