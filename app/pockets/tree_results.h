#pragma once
// The pocket tree as the results file sees it: the nodes to save, and the reader's sink that
// builds the tree again.

#include <functional>
#include <vector>

#include "app/pockets/pocket_tree.h"
#include "model/results/results_content.h"

namespace wb {

// Every top-level node with its pocket, contour and operations, in tree order.
std::vector<SavedNode> SavedNodesOf(const PocketTree& tree);

class TreeResultsSink final : public ResultsContentSink {
 public:
  // settings applies the settings block to the controls; progress gets percent.
  TreeResultsSink(PocketTree& tree, std::function<void(const ResultsSettingsBlock&)> settings,
                  std::function<void(int percent)> progress);

  void Settings(const ResultsSettingsBlock& settings) override;
  void BeginNodes(std::int32_t count) override;
  void PartNode(std::string text) override;
  TPocketData* PocketNode(std::string text, std::unique_ptr<TPocketData> pocket,
                          std::vector<chart::Segment3D> contour) override;
  TOperationData* OperationNode(std::string text,
                                std::unique_ptr<TOperationData> operation) override;
  void OperationsDone() override;
  void NodeDone() override;
  void Progress(std::uint64_t position, std::uint64_t plainSize) override;

 private:
  void UpdateIcons();

  PocketTree& tree_;
  std::function<void(const ResultsSettingsBlock&)> settings_;
  std::function<void(int)> progress_;
  vcl::TreeNode* pocketNode_ = nullptr;
};

}  // namespace wb
