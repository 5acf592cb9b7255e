#pragma once
// The controls of the Log page: the event log's memo and the row of its two keys, how they are
// laid out, and the row's resize rule. The window aggregates them; the event log writes into
// the memo and handles the keys.

#include "platform/vcl/vcl.h"

namespace wb {

struct LogPageControls {
  // Lays the memo and the keys out on the page, with their captions.
  void BuildLogPage();
  // The clear key keeps to the right end of its row.
  void LogBottomPanelResize(vcl::Component& sender);

  vcl::TabSheet LogPage{"LogPage"};
  vcl::Memo LogMemo{"LogMemo"};
  vcl::Panel LogBottomPanel{"LogBottomPanel"};
  vcl::Button SaveLogKey{"SaveLogKey"};
  vcl::Button ClearLogMemoKey{"ClearLogMemoKey"};
};

}  // namespace wb
