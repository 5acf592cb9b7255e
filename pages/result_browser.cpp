/*
 * Sets each pocket tree node's icon from the status words of the operation records its children
 * hold, and records a clicked node as the shown one. A child's icon comes from its record's failed
 * stage, or else its reached stage and operation row; a pocket node's icon comes from the lowest
 * stage among its children.
 */
#include "pages/result_browser.h"

#include <algorithm>

#include "core/model/records.h"
#include "core/model/tables.h"
#include "core/window/form1.h"

namespace wb {

namespace {

namespace St = OperationStatus;

// Icons: 9 without a record, 6 to 8 for a failed stage capped at 3, 0 before any stage, else 10 +
// 3 per row + stage capped at 3; e.g. row 2 at stage 1 gives 17.
int OperationIcon(const TOperationData* op) {
  if (!op) return 9;
  if (const std::uint32_t failed = St::FailedStage(op->Status)) {
    return 5 + static_cast<int>(std::min<std::uint32_t>(failed, 3));
  }
  const std::uint32_t stage = St::Stage(op->Status);
  if (stage == 0) return 0;
  const int row = std::clamp(op->ConstIndex, 0, kOperationCount - 1);
  return 10 + 3 * row + static_cast<int>(std::min<std::uint32_t>(stage, 3));
}

}  // namespace

void ResultBrowser::UpdatePocketTreeIcons() {
  vcl::TreeView& tree = form_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    vcl::TreeNode& pocketNode = tree.TopItem(i);
    std::uint32_t weakest = 3;
    for (int k = 0; k < pocketNode.Count(); ++k) {
      vcl::TreeNode& child = pocketNode.Item(k);
      const TOperationData* op = child.Data<TOperationData>();
      const int icon = OperationIcon(op);
      child.SetImageIndex(icon);
      child.SetSelectedIndex(icon);
      weakest = std::min(weakest, op ? St::Stage(op->Status) : 0u);
    }
    const int icon = pocketNode.Count() == 0 ? 0 : weakest >= 3 ? 10 : static_cast<int>(weakest);
    pocketNode.SetImageIndex(icon);
    pocketNode.SetSelectedIndex(icon);
  }
}

void ResultBrowser::PocketTreeViewClick(vcl::Component& /*sender*/) {
  // A click during a calculation leaves the shown node unchanged.
  if (form_.Calculating) return;
  form_.ShownNode = form_.PocketTreeView.Selected();
}

}  // namespace wb
