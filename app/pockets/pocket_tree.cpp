/*
 * Keeps the pocket tree, its records and their contour series in step. Pocket and operation
 * records are owned by maps keyed by their own address, and tree nodes carry only raw pointers to
 * them. So every path that frees a record also clears or deletes the nodes that point to it.
 * Contour series are created on the geometry chart and given numeric handles for the host.
 * DestroyAllPockets resets the records, series, nodes and handles together.
 */
#include "app/pockets/pocket_tree.h"

#include "app/controls/tree_icons.h"
#include "app/plots/chart_colors.h"
#include "app/services/shared_services.h"
#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/stages/result_invalidation.h"
#include "platform/text/loose_number.h"

namespace wb {
namespace {
constexpr chart::Color kContourColor = chart::colors::kWhite;
// For the black-and-white switch.
constexpr std::int64_t kContourColorTag = TagFromColor(kContourColor);
}  // namespace

// Edit texts parse loosely and give NaN when invalid; SetRecommendedDefaults then takes its
// fallbacks for them.
RecommendedDefaultsInput ReadRecommendations(const ParametersPageControls& c) {
  RecommendedDefaultsInput in;
  in.CutSpeed = text::StrToFloatLoose(c.CutSpeedRecommendationEdit.Text());
  in.CutDepth = c.CutDepthRecommendationSpin.Value();
  in.MaterialIndex = c.MaterialCombo.ItemIndex();
  in.CutStepAuto = c.CutStepRecommendationAutoRadio.Checked();
  in.CutStep = c.CutStepRecommendationSpin.Value();
  in.Limits.LimitStress = text::StrToFloatLoose(c.ToolMaterialLimitStressEdit.Text());
  in.Limits.SpindelPower = text::StrToFloatLoose(c.SpindelPowerEdit.Text());
  in.Limits.SpindelEfficiency = c.SpindelEfficiencySpin.Value();
  in.SafetyDistance = text::StrToFloatLoose(c.SafetyDistanceRecommendationEdit.Text());
  in.EngagesType = c.EngagesTypeRecommendationCombo.ItemIndex();
  in.EngagesAngle = c.EngagesAngleRecommendationSpin.Value();
  in.EngagesSpiral = c.EngagesSpiralRecommendationSpin.Value();
  in.FilletsType = c.FilletsTypeRecommendationCombo.ItemIndex();
  in.FilletsRadius = text::StrToFloatLoose(c.FilletsRadiusRecommendationEdit.Text());
  in.Rapid = text::StrToFloatLoose(c.RapidEdit.Text());
  in.SpindelResonance = c.SpindelCheck.Checked();
  in.SpindelFreq = text::StrToFloatLoose(c.SpindelFreqEdit.Text());
  in.SpindelFrict = text::StrToFloatLoose(c.SpindelFrictEdit.Text());
  in.BlankResonance = c.BlankCheck.Checked();
  in.BlankFreq = text::StrToFloatLoose(c.BlankFreqEdit.Text());
  in.BlankFrict = text::StrToFloatLoose(c.BlankFrictEdit.Text());
  in.ToolMaterialYoung = text::StrToFloatLoose(c.ToolMaterialYoungEdit.Text());
  return in;
}

PocketTree::PocketTree(PocketTreeBinding binding) : b_(std::move(binding)) {}

PocketTree::~PocketTree() {
  // The records go with this object; the tree must not keep pointers to them.
  b_.PocketTreeView.BeginUpdate();
  b_.PocketTreeView.Clear();
  b_.PocketTreeView.EndUpdate();
}

chart::Vector3DSeries& PocketTree::NewContourSeries() {
  auto& s = b_.GeometryChart.AddNewSeries<chart::Vector3DSeries>("");
  s.SetTitle("Контур кармана");
  s.SetActive(false);
  s.SetColor(kContourColor);
  s.SetTag(kContourColorTag);
  // Lines are thicker when the fit check box is checked.
  s.SetLineWidth(b_.ChartFitCheck.Checked() ? 3 : 2);
  s.SetRoundLineEnds(true);
  // Handles count up from nextHandle_. After the call, this series' handle is nextHandle_−1.
  handles_[nextHandle_++] = &s;
  return s;
}

chart::Vector3DSeries* PocketTree::SeriesOfHandle(std::uint32_t handle) const {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

vcl::TreeNode& PocketTree::AppendPartNode(std::string text) {
  return b_.PocketTreeView.AddChild(nullptr, std::move(text));
}

vcl::TreeNode& PocketTree::AppendPocketNode(std::string text, std::unique_ptr<TPocketData> pocket) {
  TPocketData* p = pocket.get();
  // The record's address stays valid after the move, so the node and the map share it.
  pockets_[p] = std::move(pocket);
  vcl::TreeNode& node = b_.PocketTreeView.AddChild(nullptr, std::move(text));
  node.SetImageIndex(kIconNotCalculated);
  node.SetData(p);
  return node;
}

vcl::TreeNode& PocketTree::AppendOperationNode(vcl::TreeNode& pocketNode, std::string text,
                                               std::unique_ptr<TOperationData> operation) {
  TOperationData* op = operation.get();
  operations_[op] = std::move(operation);
  vcl::TreeNode& node = b_.PocketTreeView.AddChild(&pocketNode, std::move(text));
  node.SetImageIndex(kIconNotCalculated);
  node.SetData(op);
  return node;
}

TPocketData* PocketTree::AddPocketToTree(THostPocketData& h) {
  // Any other kind adds nothing and returns null.
  if (h.Kind < 1 || h.Kind > 3) return nullptr;
  auto pocket = std::make_unique<TPocketData>();
  TPocketData& p = *pocket;
  p.FeatureTag = h.FeatureTag;
  p.Kind = h.Kind;
  p.Area = h.Area;
  // Lengths and radii are scaled to the workbench units; the area and the angle are copied as they
  // are.
  p.Depth = h.Depth * b_.UnitsFactor;
  p.CornerRadius = h.CornerRadius * b_.UnitsFactor;
  p.FloorRadius = h.FloorRadius * b_.UnitsFactor;
  p.TaperAngle = h.TaperAngle;
  p.FloorFaceTag = h.FloorFaceTag;
  p.OperationTag = h.OperationTag;
  p.ToolTag = h.ToolTag;
  p.GeometryTag = h.GeometryTag;

  chart::Vector3DSeries& series = NewContourSeries();
  p.GeometrySeries = &series;
  h.GeometrySeries = nextHandle_ - 1;

  vcl::TreeView& tree = b_.PocketTreeView;
  // The count is taken before this pocket's node is added. For the first pocket, 0 nodes give 1.
  // For the second, 1 node gives 2, and afterwards a node for all pockets goes first. For the
  // third, 3 top nodes give 4, less that node, so 3.
  int n = 1 + tree.TopCount();
  if (n > 2) n -= 1;  // the part node does not count
  AppendPocketNode(PocketNodeText(n, p.Kind), std::move(pocket));
  b_.IdentToolCheck.SetChecked(false);
  // p still refers to the record, which pockets_ now owns.
  SetRecommendedDefaults(
      p, b_.ReadRecommendations ? b_.ReadRecommendations() : RecommendedDefaultsInput{});
  if (n == 2) tree.Insert(tree.FirstNode(), std::string(kAllPocketsText));
  b_.PocketCountLabel.SetCaption(PocketCountText(n));
  return &p;
}

void PocketTree::AddFloorCurvePoints(const double* points, std::int32_t count,
                                     chart::Vector3DSeries* series) {
  // points holds count x,y,z triples and yields count−1 joined segments; for example, 3 points
  // give 2 segments.
  if (series == nullptr || points == nullptr || count < 2) return;
  const double f = b_.UnitsFactor;
  double px = points[0] * f, py = points[1] * f, pz = points[2] * f;
  // The host sends a contour edge by edge: an exact reserve for each would copy the whole
  // series every time.
  if (series->Count() == 0) series->Reserve(static_cast<std::size_t>(count - 1));
  for (std::int32_t i = 1; i < count; ++i) {
    const double x = points[3 * i] * f, y = points[3 * i + 1] * f, z = points[3 * i + 2] * f;
    series->AddVector(px, py, pz, x, y, z);
    px = x;
    py = y;
    pz = z;
  }
}

void PocketTree::FreePocketOperations(vcl::TreeNode& node) {
  for (int i = 0; i < node.Count(); ++i) {
    // The records go and the node data is cleared before the child nodes are deleted, so no node
    // is left pointing at a freed record.
    vcl::TreeNode& child = node.Item(i);
    if (TOperationData* op = OperationOf(child)) operations_.erase(op);
    child.ClearData();
  }
  b_.PocketTreeView.DeleteChildren(node);
  // The pocket's flags drop to 0 along with its operations.
  if (TPocketData* p = PocketOf(node)) p->Flags = 0;
}

void PocketTree::DestroyAllPockets() {
  b_.PocketCountLabel.SetCaption("");
  b_.GeometryChart.RemoveAllSeries();
  // The path series survives the wipe and is added back.
  if (b_.PathSeries != nullptr) b_.GeometryChart.AddSeries(*b_.PathSeries);
  b_.ShownPocket = nullptr;
  b_.ShownNode = nullptr;
  vcl::TreeView& tree = b_.PocketTreeView;
  tree.BeginUpdate();
  // The series all go at once: one at a time, each would search the chart's list.
  std::vector<chart::Series*> contours;
  for (int i = 0; i < tree.TopCount(); ++i) {
    vcl::TreeNode& node = tree.TopItem(i);
    FreePocketOperations(node);
    if (TPocketData* p = PocketOf(node)) {
      if (p->GeometrySeries != nullptr) contours.push_back(p->GeometrySeries);
      p->GeometrySeries = nullptr;
      pockets_.erase(p);
    }
    node.ClearData();
  }
  b_.GeometryChart.FreeSeries(contours);
  tree.Clear();
  tree.EndUpdate();
  // Handles start from 1 again, so handles given to the host before no longer resolve.
  nextHandle_ = 1;
  handles_.clear();
  // An empty tree counts as saved.
  b_.ResultsSaved = true;
}

bool PocketTree::DestroyPocketsFromHost() {
  // Refused while a calculation runs: the log gets a line and nothing is destroyed.
  if (b_.Calculating != nullptr && *b_.Calculating) {
    if (b_.AppendLogLine) b_.AppendLogLine(kDestroyDuringRun);
    return false;
  }
  DestroyAllPockets();
  return true;
}

std::vector<ContourSegment> PocketTree::ContourOf(const TPocketData& pocket) {
  std::vector<ContourSegment> contour;
  // A null or non-vector series gives an empty contour.
  if (const auto* series = dynamic_cast<const chart::Vector3DSeries*>(pocket.GeometrySeries)) {
    for (const chart::Segment3D& g : series->Segments()) {
      contour.push_back({g.x0, g.y0, g.z0, g.x1, g.y1, g.z1});
    }
  }
  return contour;
}

vcl::TreeNode* PocketTree::FindPocketNode(const TPocketData* pocket) const {
  if (pocket == nullptr) return nullptr;
  const vcl::TreeView& tree = b_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    // A linear search over the top nodes only; operation nodes are not visited.
    if (PocketOf(tree.TopItem(i)) == pocket) return &tree.TopItem(i);
  }
  return nullptr;
}

void PocketTree::InvalidatePocketResults(TPocketData* pocket, std::int32_t mask) {
  if (pocket == nullptr) return;
  // Operations are invalidated and icons refreshed only when the pocket has a node; its flags are
  // cleared either way.
  if (vcl::TreeNode* node = FindPocketNode(pocket)) {
    for (int i = 0; i < node->Count(); ++i)
      InvalidateOperationResults(OperationOf(node->Item(i)), mask);
    if (b_.UpdatePocketTreeIcons) b_.UpdatePocketTreeIcons();
    if (b_.ProcessMessages) b_.ProcessMessages();
  }
  // Keeps the low 16 bits that are not in mask and drops the rest: with mask 0x0003, flags of
  // 0x0007 become 0x0004.
  pocket->Flags &= mask ^ 0xFFFF;
}

}  // namespace wb
