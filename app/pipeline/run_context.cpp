/*
 * Implements RunContext's services: logging, beeping, pumping events and reading the monotonic
 * clock through the window's ports. It also recomputes a pocket's result flags from its operations
 * in the pocket tree. CompressAbove packs large result streams in the background, and Logs bundles
 * log, clock and an icons-then-pump step for stage log blocks.
 */
#include "app/pipeline/run_context.h"

#include <utility>
#include <vector>

#include "app/clips/avi_clip.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "app/services/window_engine_observer.h"
#include "model/result_stream.h"
#include "model/stages/operation_stages.h"

namespace wb {

namespace {
constexpr std::int64_t kPlainLimit = 256;  // bytes a stream may hold before it is compressed
}  // namespace

void CompressAbove(ResultStream& stream) {
  // The test is strictly greater, so a 256-byte stream stays plain and a 257-byte one is
  // compressed.
  if (stream.Size() > kPlainLimit) stream.CompressInBackground();
}

RunContext::RunContext(RunWindow window, RunAreas areas)
    : Window(std::move(window)), Areas(std::move(areas)) {}

RunContext::~RunContext() = default;

void RunContext::Log(std::string_view line) { Areas.Log.AppendLogLine(line); }
void RunContext::Beep() { Areas.Services.BeepUnlessSilent(); }
ClipHost RunContext::Clips() const {
  vcl::UiPorts& ports = Window.Ports;
  return {ports.files, ports.boxes, ports.pump, Areas.Services, Areas.Log};
}
WindowEngineObserver RunContext::Reporter() const {
  return {Areas.Services, Areas.Log, Window.Ports.boxes, Window.Ports.pump, Window.Calculating};
}
void RunContext::UpdateIcons() {
  // Events callbacks may be empty, so the call is guarded.
  if (Events.StageChanged) Events.StageChanged();
}
void RunContext::Pump() { Window.Ports.pump.ProcessEvents(); }
double RunContext::Now() const { return Window.Ports.clock.MonotonicSeconds(); }

void RunContext::RefreshPocketFlags(TPocketData* pocket) {
  // With a null pocket, or one the tree does not show, the flags stay as they were.
  if (!pocket) return;
  vcl::TreeNode* node = Areas.Pockets.FindPocketNode(pocket);
  if (!node) return;
  std::vector<const TOperationData*> ops;
  for (int i = 0; i < node->Count(); ++i) {
    // Child nodes that carry no operation are skipped.
    if (const TOperationData* op = PocketTree::OperationOf(node->Item(i))) ops.push_back(op);
  }
  pocket->Flags = WithResultFlags(pocket->Flags, ops);
}

StageLogs RunContext::Logs() {
  // The lambdas capture this, so the StageLogs must not be used after this RunContext is
  // destroyed.
  return StageLogs([this](std::string_view line) { Log(line); }, [this] { return Now(); },
                   [this] {
                     // The icons are updated first, so that the pump repaints the new status.
                     UpdateIcons();
                     Pump();
                   });
}

}  // namespace wb
