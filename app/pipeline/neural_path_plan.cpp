/*
 * Lists the neural strategies that a run of a tree node will come to, worked out before the run
 * starts. A level 1 node gives its own operation, a level 0 node with a pocket gives that pocket's
 * rows, and a level 0 node without one gives every top pocket. A row enters the list only when its
 * strategy is checked, its code is negative, the stage plan includes a tool path and the status
 * names no stage. Each entry carries a copy of the pocket with its rapid feed replaced by the
 * default when needed.
 */
#include "app/pipeline/neural_path_plan.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "app/controls/analysis_controls.h"
#include "app/pipeline/operation_settings.h"
#include "app/pipeline/run_context.h"
#include "app/pockets/pocket_tree.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"

namespace wb {

std::vector<NeuralPathDue> NeuralPathsDue(const RunWindow& window, vcl::TreeNode& node) {
  std::vector<NeuralPathDue> due;
  const OperationSettings s = ReadOperationSettings(window);
  const auto add = [&](const TPocketData* pocket, int row, const TOperationData* op) {
    // An operation without a node counts as status 0 for StagesToRun.
    const StagePlan plan = StagesToRun(s.Detail, op ? op->Status : 0u, s.Keep);
    const std::int32_t code = OperationTable[static_cast<std::size_t>(row)].Code;
    if (code < 0 && plan.ToolPath && StageOf(plan.Status) == Stage::None) {
      NeuralPathDue d{pocket, *pocket, code};
      // The copy, not the pocket, gets the default rapid feed, so the tree's data stays unchanged.
      d.Record.Rapid = RapidFeedOrDefault(d.Record.Rapid);
      due.push_back(std::move(d));
    }
  };
  // As the run goes through a pocket: the nodes there are, then the rows it adds.
  const auto addPocket = [&](vcl::TreeNode& pocketNode) {
    const TPocketData* pocket = PocketTree::PocketOf(pocketNode);
    const auto checks = StrategyChecks(window.Setup);
    // Slots past the node's children have no operation and use the slot index as the row; a
    // ConstIndex outside the table skips the row.
    for (int i = 0; i < kOperationCount; ++i) {
      const TOperationData* op =
          i < pocketNode.Count() ? PocketTree::OperationOf(pocketNode.Item(i)) : nullptr;
      const int row = op ? op->ConstIndex : i;
      if (row >= 0 && row < kOperationCount && checks[static_cast<std::size_t>(row)]->Checked()) {
        add(pocket, row, op);
      }
    }
  };
  vcl::TreeView& tree = window.Analysis.PocketTreeView;
  if (node.Level() == 1) {
    const TOperationData* op = PocketTree::OperationOf(node);
    if (op && op->Pocket && op->ConstIndex >= 0 && op->ConstIndex < kOperationCount) {
      add(op->Pocket, op->ConstIndex, op);
    }
  } else if (node.Level() == 0 && PocketTree::PocketOf(node)) {
    addPocket(node);
  } else if (node.Level() == 0) {
    for (int i = 0; i < tree.TopCount(); ++i) {
      vcl::TreeNode& top = tree.TopItem(i);
      if (PocketTree::PocketOf(top)) addPocket(top);
    }
  }
  return due;
}

}  // namespace wb
