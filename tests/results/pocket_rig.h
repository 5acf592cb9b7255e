/*
 * Builds a PocketTree over bare tree, chart, label and check box models, so tests can drive it as
 * the window would. The binding takes references to the rig's own fields (unitsFactor,
 * resultsSaved, shownPocket, shownNode, calculating), so a test sets or reads them on the rig and
 * the tree sees the same values. Its callbacks return the rig's recommendations, count icon
 * updates and message pumps, and collect log lines for checks. Add feeds a host record to
 * AddPocketToTree, and AddOperations then hangs one operation per table row under that pocket's
 * node.
 */
#pragma once
// A pocket tree on bare control and chart models, as the window binds it.

#include "app/pockets/pocket_tree.h"
#include "model/result_stream.h"
#include "model/tables.h"

namespace wb::testing {

struct PocketRig {
  vcl::TreeView tree{"PocketTreeView"};
  chart::Chart geometryChart{"GeometryChart"};
  // geometryChart is declared above, so it already exists when this series is added to it; the
  // chart therefore starts with this series.
  chart::Vector3DSeries* pathSeries =
      &geometryChart.AddNewSeries<chart::Vector3DSeries>("PathSeries");
  vcl::Label countLabel{"PocketCountLabel"};
  vcl::CheckBox identTool{"IdentToolCheck"};
  vcl::CheckBox chartFit{"ChartFitCheck"};
  double unitsFactor = 1.0;
  bool resultsSaved = true;
  TPocketData* shownPocket = nullptr;
  vcl::TreeNode* shownNode = nullptr;
  RecommendedDefaultsInput recommendations;
  int iconUpdates = 0;
  int pumps = 0;
  bool calculating = false;
  std::vector<std::string> logLines;

  // Declared after every field it binds, because members are initialised in declaration order;
  // moved higher, the binding would take references to members not yet constructed.
  PocketTree pockets{PocketTreeBinding{
      .PocketTreeView = tree,
      .GeometryChart = geometryChart,
      .PathSeries = pathSeries,
      .PocketCountLabel = countLabel,
      .IdentToolCheck = identTool,
      .ChartFitCheck = chartFit,
      .UnitsFactor = unitsFactor,
      .ResultsSaved = resultsSaved,
      .ShownPocket = shownPocket,
      .ShownNode = shownNode,
      .ReadRecommendations = [this] { return recommendations; },
      .UpdatePocketTreeIcons = [this] { ++iconUpdates; },
      .ProcessMessages = [this] { ++pumps; },
      .Calculating = &calculating,
      .AppendLogLine = [this](std::string_view line) { logLines.emplace_back(line); }}};

  // Returns nullptr for a kind the tree rejects; the defaults of radius 12 and depth 20.3 are what
  // the intake tests expect to give tool diameter 8.
  TPocketData* Add(std::int32_t kind, double cornerRadius = 12, double depth = 20.3) {
    THostPocketData h{};
    h.Kind = kind;
    h.FeatureTag = 99;
    h.CornerRadius = cornerRadius;
    h.Depth = depth;
    h.Area = 1000;
    return pockets.AddPocketToTree(h);
  }

  // The nine operations of a pocket, in table order, each given status and streams.
  void AddOperations(TPocketData* pocket, std::uint32_t status) {
    vcl::TreeNode* node = pockets.FindPocketNode(pocket);
    for (int i = 0; i < kOperationCount; ++i) {
      auto op = NewOperation(pocket, i);
      op->Status = status;
      op->Duration = 120;
      op->WindowShift = 0.5;
      op->MaxDeflection = 0.01;
      for (auto field : kOperationStreams) {
        // The byte i+1 makes each operation's streams differ from the others'; each stream is
        // reset to the 300 bytes announced before it is written.
        const std::vector<std::uint8_t> bytes(300, static_cast<std::uint8_t>(i + 1));
        ResetResultStream(*((*op).*field), 300);
        ((*op).*field)->Write(bytes);
      }
      pockets.AppendOperationNode(*node, std::string(OperationTable[i].Name), std::move(op));
    }
  }
};

}  // namespace wb::testing
