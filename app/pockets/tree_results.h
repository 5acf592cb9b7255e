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

// The window shows the load as it goes, but only as often as the percentage moves: the
// progress (which serves the window's events) and the tree's icons (which walk every node)
// are brought up to date at most about a hundred times, so that a file of thousands of
// pockets loads in linear time.
class TreeResultsSink final : public ResultsContentSink {
 public:
  // settings applies the settings block to the controls; progress gets percent.
  TreeResultsSink(PocketTree& tree, std::function<void(const ResultsSettingsBlock&)> settings,
                  std::function<void(int percent)> progress);
  // After the read, whatever its outcome: the icons of every node brought up to date.
  void Finish();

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
  // The bar stays at 0 while the file is checked; the window serves its events as often.
  void Scanned(std::uint64_t position, std::uint64_t plainSize) override;

 private:
  void UpdateIcons();

  PocketTree& tree_;
  std::function<void(const ResultsSettingsBlock&)> settings_;
  std::function<void(int)> progress_;
  vcl::TreeNode* pocketNode_ = nullptr;
  int percent_ = -1;          // last reported
  int scanPercent_ = -1;      // how far the check had come when last reported
  bool iconsBehind_ = false;  // nodes came since the icons were last brought up to date
  int iconsPercent_ = -1;     // the percentage at that time
};

}  // namespace wb
