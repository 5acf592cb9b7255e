/*
 * Collects a results file's nodes as a content sink and hands out views of them for writing.
 * BeginNodes clears the tree, then PartNode and PocketNode append nodes, and each OperationNode
 * attaches to the node added last.
 */
#include "model/results/results_document.h"

namespace wb {

std::vector<SavedNode> ResultsDocument::Saved() const {
  std::vector<SavedNode> saved;
  saved.reserve(Nodes.size());
  for (const DocumentNode& node : Nodes) {
    SavedNode& s = saved.emplace_back();
    s.Text = node.Text;
    // The views hold plain pointers into the objects that the nodes keep owning.
    s.Pocket = node.Pocket.get();
    s.Contour = node.Contour;
    for (const DocumentOperation& op : node.Operations) {
      s.Operations.push_back({op.Text, op.Operation.get()});
    }
  }
  return saved;
}

void ResultsDocument::BeginNodes(std::int32_t count) {
  // A count of zero keeps the nodes already held.
  if (count > 0) Nodes.clear();
}

void ResultsDocument::PartNode(std::string text) { Nodes.push_back({std::move(text), {}, {}, {}}); }

TPocketData* ResultsDocument::PocketNode(std::string text, std::unique_ptr<TPocketData> pocket,
                                         std::vector<chart::Segment3D> contour) {
  DocumentNode& node = Nodes.emplace_back();
  node.Text = std::move(text);
  node.Pocket = std::move(pocket);
  node.Contour = std::move(contour);
  return node.Pocket.get();
}

TOperationData* ResultsDocument::OperationNode(std::string text,
                                               std::unique_ptr<TOperationData> operation) {
  // An operation belongs to the node added last, so at least one node must exist before this call.
  DocumentNode& node = Nodes.back();
  node.Operations.push_back({std::move(text), std::move(operation)});
  return node.Operations.back().Operation.get();
}

}  // namespace wb
