#pragma once
// The pocket tree (`PocketTreeView`): the workbench's index of all data. Owns every pocket and
// operation record hung on its nodes; the pockets' contour series belong to `GeometryChart`.
// Built by the host (AddPocket, AddFloorCurve), the pipeline and the results-file reader;
// emptied by DestroyPockets, by a load and when the window goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/host_pocket.h"
#include "app/controls/parameters_controls.h"
#include "app/pockets/pocket_intake.h"
#include "model/contour.h"
#include "model/records.h"
#include "platform/chart/chart.h"
#include "platform/chart/vector_series.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/tree_view.h"

namespace wb {

// The values of the controls as a new pocket takes them (edits read with StrToFloatLoose).
RecommendedDefaultsInput ReadRecommendations(const ParametersPageControls& c);

// The controls and window fields the tree works on; the window owns them all.
struct PocketTreeBinding {
  vcl::TreeView& PocketTreeView;
  chart::Chart& GeometryChart;
  chart::Vector3DSeries*& PathSeries;  // the window's own path series, kept through emptying
  vcl::Label& PocketCountLabel;
  vcl::CheckBox& IdentToolCheck;
  vcl::CheckBox& ChartFitCheck;
  double& UnitsFactor;
  bool& ResultsSaved;
  TPocketData*& ShownPocket;
  vcl::TreeNode*& ShownNode;
  // The recommendation controls' values as a new pocket takes them.
  std::function<RecommendedDefaultsInput()> ReadRecommendations;
  // Refreshes every node's icon from the status words (the result browser's).
  std::function<void()> UpdatePocketTreeIcons;
  // Serves the waiting events once.
  std::function<void()> ProcessMessages;
  // The window's running flag and its log, for the host's DestroyPockets during a run.
  const bool* Calculating = nullptr;
  std::function<void(std::string_view)> AppendLogLine;
};

// Logged when a host empties the tree while a calculation runs on it.
inline constexpr std::string_view kDestroyDuringRun =
    "*** Ошибка: Удаление карманов во время расчета невозможно.";

class PocketTree {
 public:
  explicit PocketTree(PocketTreeBinding binding);
  ~PocketTree();
  PocketTree(const PocketTree&) = delete;
  PocketTree& operator=(const PocketTree&) = delete;

  // The worker of AddPocket: a pocket of kind 1..3 becomes a record with a contour series and
  // a node; the series' handle goes back into h.GeometrySeries. Other kinds are ignored.
  TPocketData* AddPocketToTree(THostPocketData& h);
  // The worker of AddFloorCurve: count points (x, y, z doubles in host units) become
  // count − 1 segments in mm. Nothing for a null series or fewer than 2 points.
  void AddFloorCurvePoints(const double* points, std::int32_t count, chart::Vector3DSeries* series);
  // The worker of DestroyPockets: frees every record and series and empties the tree.
  void DestroyAllPockets();
  // DestroyPockets from a host: refused with a log line while a calculation runs, since the
  // running stages hold pointers into the tree. True when the tree was emptied.
  bool DestroyPocketsFromHost();
  // Frees the operations under a pocket node; the pocket's flags become 0.
  void FreePocketOperations(vcl::TreeNode& node);

  // The contour series a handle from AddPocket names; null for an unknown handle.
  chart::Vector3DSeries* SeriesOfHandle(std::uint32_t handle) const;

  // Building blocks for the pipeline and the results-file reader.
  chart::Vector3DSeries& NewContourSeries();
  vcl::TreeNode& AppendPartNode(std::string text);
  vcl::TreeNode& AppendPocketNode(std::string text, std::unique_ptr<TPocketData> pocket);
  vcl::TreeNode& AppendOperationNode(vcl::TreeNode& pocketNode, std::string text,
                                     std::unique_ptr<TOperationData> operation);

  static TPocketData* PocketOf(const vcl::TreeNode& node) { return node.Data<TPocketData>(); }
  // The segments of the pocket's contour series, in series order (none without a series).
  static std::vector<ContourSegment> ContourOf(const TPocketData& pocket);
  static TOperationData* OperationOf(const vcl::TreeNode& node) {
    return node.Data<TOperationData>();
  }
  // The top-level node of a pocket; null when the pocket has none.
  vcl::TreeNode* FindPocketNode(const TPocketData* pocket) const;

  // Result invalidation by stage mask (bits 1 host paths, 2 neural paths, 4 emulation,
  // 8 deflection) over a pocket's operations; the mask's bits leave the pocket's flags, also
  // for a pocket not in the tree.
  void InvalidatePocketResults(TPocketData* pocket, std::int32_t mask);

  const PocketTreeBinding& Binding() const { return b_; }
  // The icon refresh, handed over where the areas are assembled (the result browser's).
  void SetUpdatePocketTreeIcons(std::function<void()> update) {
    b_.UpdatePocketTreeIcons = std::move(update);
  }

 private:
  PocketTreeBinding b_;
  std::unordered_map<const TPocketData*, std::unique_ptr<TPocketData>> pockets_;
  std::unordered_map<const TOperationData*, std::unique_ptr<TOperationData>> operations_;
  std::unordered_map<std::uint32_t, chart::Vector3DSeries*> handles_;
  std::uint32_t nextHandle_ = 1;
};

}  // namespace wb
