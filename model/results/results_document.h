#pragma once
// Results held without a window: the nodes of a results file with their records, contours and
// streams. wbtool and the benchmarks make and read files with it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/results/results_content.h"

namespace wb {

// The text of the part node, the first node of every part's tree and results file.
inline constexpr std::string_view kAllPocketsText = "Все карманы:";

struct DocumentOperation {
  std::string Text;
  std::unique_ptr<TOperationData> Operation;
};

struct DocumentNode {
  std::string Text;
  std::unique_ptr<TPocketData> Pocket;  // null for the part node
  std::vector<chart::Segment3D> Contour;
  std::vector<DocumentOperation> Operations;
};

class ResultsDocument final : public ResultsContentSink {
 public:
  ResultsSettingsBlock SettingsBlock;
  std::vector<DocumentNode> Nodes;

  // Views for the writer.
  std::vector<SavedNode> Saved() const;

  void Settings(const ResultsSettingsBlock& settings) override { SettingsBlock = settings; }
  void BeginNodes(std::int32_t count) override;
  void PartNode(std::string text) override;
  TPocketData* PocketNode(std::string text, std::unique_ptr<TPocketData> pocket,
                          std::vector<chart::Segment3D> contour) override;
  TOperationData* OperationNode(std::string text,
                                std::unique_ptr<TOperationData> operation) override;
};

}  // namespace wb
