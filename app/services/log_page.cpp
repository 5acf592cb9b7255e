/*
 * Lays out the Log page: a 34-pixel bottom row under a read-only memo that fills the rest, with
 * the clear key kept 4 pixels from the row's right edge.
 */
#include "app/services/log_page.h"

#include "app/controls/form_layout.h"

namespace wb {

using layout::Dock;
using layout::Put;
using layout::Titled;
using vcl::Align;

void LogPageControls::BuildLogPage() {
  Dock(LogBottomPanel, LogPage, Align::kBottom, 34);
  Dock(LogMemo, LogPage, Align::kClient);
  LogMemo.SetReadOnly(true);
  LogMemo.SetColor(vcl::clWindow);
  Put(SaveLogKey, LogBottomPanel, 4, 5, 150, 25);
  Titled(SaveLogKey, "Сохранить журнал...", "Сохранить содержимое журнала в файле");
  Put(ClearLogMemoKey, LogBottomPanel, 640, 5, 150, 25);
  Titled(ClearLogMemoKey, "Очистить журнал");
}

void LogPageControls::LogBottomPanelResize(vcl::Component& /*sender*/) {
  // Example: with a client width of 800 and a key 150 wide, the key's left becomes 800 - 150 - 4 =
  // 646.
  ClearLogMemoKey.SetLeft(LogBottomPanel.ClientWidth() - ClearLogMemoKey.Width() - 4);
}

}  // namespace wb
