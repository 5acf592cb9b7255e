/*
 * Moves the pocket tree to and from the results file. SavedNodesOf copies each top-level node into
 * a SavedNode record for writing. TreeResultsSink takes the reader's calls and builds the tree
 * again. The sink remembers the pocket node made last, so OperationNode can hang operations under
 * it and OperationsDone can expand it. Icon refreshes walk every node, so they wait until Finish,
 * or until NodeDone sees that the load percentage has moved since the last refresh.
 */
#include "app/pockets/tree_results.h"

#include <cmath>

namespace wb {

std::vector<SavedNode> SavedNodesOf(const PocketTree& tree) {
  const vcl::TreeView& view = tree.Binding().PocketTreeView;
  std::vector<SavedNode> nodes;
  nodes.reserve(static_cast<std::size_t>(view.TopCount()));
  for (int i = 0; i < view.TopCount(); ++i) {
    const vcl::TreeNode& node = view.TopItem(i);
    SavedNode& saved = nodes.emplace_back();
    saved.Text = node.Text();
    saved.Pocket = PocketTree::PocketOf(node);
    // A node with no pocket is still saved with its text, which keeps its place in the order; it
    // gets no contour or operations.
    if (saved.Pocket == nullptr) continue;
    // Only a contour held in a Vector3DSeries is copied; with any other series, or none, Contour
    // stays empty.
    if (const auto* series =
            dynamic_cast<const chart::Vector3DSeries*>(saved.Pocket->GeometrySeries)) {
      saved.Contour = series->Segments();
    }
    for (int k = 0; k < node.Count(); ++k) {
      // Children that carry no operation data are left out.
      if (TOperationData* op = PocketTree::OperationOf(node.Item(k))) {
        saved.Operations.push_back({node.Item(k).Text(), op});
      }
    }
  }
  return nodes;
}

TreeResultsSink::TreeResultsSink(PocketTree& tree,
                                 std::function<void(const ResultsSettingsBlock&)> settings,
                                 std::function<void(int)> progress)
    : tree_(tree), settings_(std::move(settings)), progress_(std::move(progress)) {}

void TreeResultsSink::Finish() {
  if (iconsBehind_) UpdateIcons();
}

void TreeResultsSink::Settings(const ResultsSettingsBlock& settings) {
  if (settings_) settings_(settings);
}

void TreeResultsSink::BeginNodes(std::int32_t count) {
  // A count of zero keeps the pockets already there; any positive count clears the whole tree
  // first.
  if (count > 0) tree_.DestroyAllPockets();
}

void TreeResultsSink::PartNode(std::string text) {
  tree_.AppendPartNode(std::move(text));
  // A part node closes the current pocket, so an OperationsDone that follows it expands nothing.
  pocketNode_ = nullptr;
}

TPocketData* TreeResultsSink::PocketNode(std::string text, std::unique_ptr<TPocketData> pocket,
                                         std::vector<chart::Segment3D> contour) {
  // The contour is copied into a fresh series owned by the tree, and the pocket points at it, so
  // SavedNodesOf finds it again through GeometrySeries.
  chart::Vector3DSeries& series = tree_.NewContourSeries();
  series.Clear();
  series.Reserve(contour.size());
  for (const chart::Segment3D& segment : contour) series.AddVector(segment);
  pocket->GeometrySeries = &series;
  // The raw pointer is read before the move, because pocket is empty once the tree has taken it.
  TPocketData* live = pocket.get();
  pocketNode_ = &tree_.AppendPocketNode(std::move(text), std::move(pocket));
  iconsBehind_ = true;
  return live;
}

TOperationData* TreeResultsSink::OperationNode(std::string text,
                                               std::unique_ptr<TOperationData> operation) {
  TOperationData* live = operation.get();
  // Needs an earlier PocketNode call, whose node is the one this operation goes under.
  tree_.AppendOperationNode(*pocketNode_, std::move(text), std::move(operation));
  return live;
}

void TreeResultsSink::OperationsDone() {
  iconsBehind_ = true;
  if (pocketNode_ != nullptr) {
    pocketNode_->SetExpanded(true);
    // The pocket and each of its direct children are expanded.
    for (int i = 0; i < pocketNode_->Count(); ++i) pocketNode_->Item(i).SetExpanded(true);
  }
}

void TreeResultsSink::NodeDone() {
  // Refreshes only when the percentage has moved since the last refresh. With 5000 pockets and the
  // percentage stepping from 0 to 100, that makes about 101 refreshes instead of 5000.
  if (iconsBehind_ && iconsPercent_ != percent_) UpdateIcons();
}

namespace {

// Rounds to the nearest whole percent: position 1 of 3 gives 33 and 2 of 3 gives 67. A size of 0
// gives 0 instead of a division by zero.
int PercentOf(std::uint64_t position, std::uint64_t plainSize) {
  return plainSize == 0 ? 0
                        : static_cast<int>(std::nearbyint(static_cast<double>(position) * 100.0 /
                                                          static_cast<double>(plainSize)));
}

}  // namespace

void TreeResultsSink::Progress(std::uint64_t position, std::uint64_t plainSize) {
  const int percent = PercentOf(position, plainSize);
  // A repeated percentage is dropped, so the callback runs once for each step.
  if (percent == percent_) return;
  percent_ = percent;
  if (progress_) progress_(percent);
}

void TreeResultsSink::Scanned(std::uint64_t position, std::uint64_t plainSize) {
  const int percent = PercentOf(position, plainSize);
  if (percent == scanPercent_) return;
  scanPercent_ = percent;
  // Reports 0 at each new check percentage, which lets the window handle its events without moving
  // the bar.
  if (progress_) progress_(0);
}

void TreeResultsSink::UpdateIcons() {
  // The flags are reset before the callback, so each later NodeDone measures from this percentage.
  iconsBehind_ = false;
  iconsPercent_ = percent_;
  if (tree_.Binding().UpdatePocketTreeIcons) tree_.Binding().UpdatePocketTreeIcons();
}

}  // namespace wb
