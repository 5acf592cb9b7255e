#pragma once
// The result browser of the pocket tree: the nodes' icons from the status words, and the
// selected node shown with what is known of it (the part's totals, a pocket's geometry and
// parameters, or one strategy's stored results), with the start key's texts, the detail
// list, the popup menu and the rating chart following the node.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/chart/xy_series.h"
#include "platform/vcl/vcl.h"

namespace wb {

class CncPage;
class ParametersPage;
class ResultStream;
struct AnalysisPageControls;
struct ChartPagesControls;
struct ParametersPageControls;
struct SetupPageControls;
struct TOperationData;
struct TPocketData;

struct ResultBrowserBinding {
  // The tree, the detail list, the start key, the popup menu and the network switches.
  AnalysisPageControls& Analysis;
  // The displays a node fills.
  ChartPagesControls& Charts;
  // The pocket column, hidden for the part.
  ParametersPageControls& ParametersControls;
  // The spectrogram's palette and smoothing.
  const SetupPageControls& SetupControls;
  // Shows a pocket's parameters and answers pending changes before another node is shown.
  ParametersPage& Parameters;
  // Exports the strategy on show (the popup's last item).
  CncPage& Cnc;
  vcl::CursorPort& Cursor;

  const bool& Calculating;
  TPocketData* const& CalculatingPocket;
  TPocketData*& ShownPocket;
  vcl::TreeNode*& ShownNode;
  const double& Epsilon;
  // Whether a results file is being read or written: the popup's items wait for its end,
  // as the keys they stand for do.
  std::function<bool()> FileBusy = nullptr;
};

class ResultBrowser {
 public:
  explicit ResultBrowser(ResultBrowserBinding binding) : b_(binding) {}
  ResultBrowser(const ResultBrowser&) = delete;
  ResultBrowser& operator=(const ResultBrowser&) = delete;

  // Hooks the tree click, the detail list, the popup items and the chart texts.
  void HookEvents();
  // What starts a calculation of the selected node (the detail list and the popup items
  // start one); none is started while it is empty.
  void SetStartCalculation(std::function<void(vcl::Component& sender)> start) {
    startCalculation_ = std::move(start);
  }

  // Every node's picture from the stage its records reached (see tree_icons.h).
  void UpdatePocketTreeIcons();
  // Shows the selected node (once: the node on show is not shown again).
  void PocketTreeViewClick(vcl::Component& sender);
  // Highest stage among a pocket node's strategies; 0 without any.
  static int GetPocketStage(const vcl::TreeNode* node);
  // The stage of any node (the part: the highest over its pockets); 0 for none.
  int GetNodeStage(const vcl::TreeNode* node) const;

  // Empties every result display but the path and the geometry.
  void ClearResultDisplays();
  void LoadColorGrid(const ResultStream* stream);
  void LoadArrowSeries(const ResultStream* stream);
  void LoadSeriesInt(chart::XYSeries& series, const ResultStream* stream);
  void LoadSeriesSingle(chart::XYSeries& series, const ResultStream* stream);
  void LoadForceChart(const TOperationData* operation);
  void LoadSpectrumGrid(const ResultStream* stream);

  static void ForceChartGetLegendText(std::string& text);
  void CalcDetailChange(vcl::Component& sender);
  // The five items of the pocket popup menu.
  void ExportCNCTrajectory(vcl::Component& sender);

  void UpdateForceChartTitle(const TOperationData& operation);
  void UpdateFreqChartTitle(const TOperationData& operation);

 private:
  void SetStartKeyTexts(const vcl::TreeNode& node, int stage);
  void RewriteDetailEntries(const vcl::TreeNode& node, int stage);
  void ShowPocketNode(vcl::TreeNode& node);
  void ShowPartNode(vcl::TreeNode& node);
  void ShowStrategyNode(vcl::TreeNode& node);
  void ShowEmulationPicture(const TOperationData& operation);
  void SetCncExport(bool enabled);
  void ShowOnlyGeometryOf(const chart::Series* series);

  ResultBrowserBinding b_;
  AnalysisPageControls& analysis_ = b_.Analysis;
  ChartPagesControls& charts_ = b_.Charts;
  std::function<void(vcl::Component&)> startCalculation_;
};

}  // namespace wb
