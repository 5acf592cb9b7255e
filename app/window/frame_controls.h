#pragma once
// The controls of the window's frame: the page control of the four main pages, the chart
// toolbar with the three buttons of its row, and the timer of the memory label. The window
// aggregates them; its frame handlers bind the toolbar to the chart of the page on show.

#include "platform/chart/commander.h"
#include "platform/vcl/vcl.h"

namespace wb {

struct FrameControls {
  // Captions and hints of the toolbar's buttons, and the timer's interval.
  void BuildFrame();

  vcl::PageControl PageControl1{"PageControl1"};
  chart::Commander TeeCommander;
  vcl::SpeedButton ButtonOptimize{"ButtonOptimize"};
  vcl::SpeedButton ButtonBW{"ButtonBW"};
  vcl::SpeedButton ButtonExport{"ButtonExport"};
  vcl::Timer ShowMemTimer{"ShowMemTimer"};
};

}  // namespace wb
