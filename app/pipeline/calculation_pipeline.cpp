/*
 * Runs a calculation from the Start key. The selected tree node decides the scope: one operation,
 * one pocket's checked strategies, or every top-level pocket. For each operation the tool path,
 * emulation and deflection stages run in order, and each later stage runs only if the status shows
 * the stage before it was reached. Everything happens inside the click handler; context_.Pump lets
 * Stop in, Stop clears Window.Calculating, and the loops check that flag after pumping. The neural
 * analysis arrays are cleared at the start, after each pocket and when a run stops, and a Stop
 * during a stage only defers that clear to the run's end.
 */
#include "app/pipeline/calculation_pipeline.h"

#include <exception>
#include <string>
#include <utility>

#include "app/controls/analysis_controls.h"
#include "app/pipeline/neural_path_plan.h"
#include "app/pipeline/operation_settings.h"
#include "app/pipeline/pipeline_canvas.h"
#include "app/pipeline/run_start.h"
#include "app/pockets/pocket_tree.h"
#include "app/window/frame_controls.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"
#include "platform/text/format.h"

namespace wb {

// The stages hold references to context_, which is declared first and so is built before them.
CalculationPipeline::CalculationPipeline(RunWindow window, RunAreas areas)
    : context_(std::move(window), std::move(areas)),
      toolPath_(context_, CalcPocketCallBack, GenerateNeuralToolPath),
      emulation_(context_),
      deflection_(context_) {}

CalculationPipeline::~CalculationPipeline() = default;

// Until Bind has run, bound_ stays false and both BeginCalculation and CalculateOperation do
// nothing.
void CalculationPipeline::Bind(PipelineBinding binding) {
  context_.Events = std::move(binding);
  bound_ = true;
  AnalysisPageControls& analysis = context_.Window.Analysis;
  analysis.StartCalcPocketKey.OnClick.Add([this](vcl::Component& s) { BeginCalculation(s); });
  analysis.StopCalcPocketKey.OnClick.Add([this](vcl::Component& s) { StopCalculation(s); });
}

void CalculationPipeline::SetCanvas(std::unique_ptr<PipelineCanvas> canvas) {
  context_.Canvas = std::move(canvas);
}

void CalculationPipeline::ClearNeuralAnalysisArrays() {
  if (context_.Events.ClearNeuralAnalysisArrays) context_.Events.ClearNeuralAnalysisArrays();
}

void CalculationPipeline::BeginCalculation(vcl::Component& /*sender*/) {
  RunWindow& w = context_.Window;
  // A load pumps while it reads; a run started then would work on a tree being replaced.
  if (!bound_ || w.Calculating || (context_.Areas.FileBusy && context_.Areas.FileBusy())) return;
  w.Analysis.PocketTreeView.SetFocus();
  context_.Pump();
  vcl::TreeNode* node = w.Analysis.PocketTreeView.Selected();
  if (!node) return;
  if (RefusedBeforeRun(context_, *node)) return;

  toolPath_.NewRun();
  w.Frame.ButtonBW.SetDown(false);
  w.ButtonBWClick(w.Frame.ButtonBW);
  // No early return follows, so the run keys set here are always reset by SetRunKeys(false)
  // further down.
  SetRunKeys(context_, true);
  w.Analysis.PocketTreeView.SetFocus();
  context_.UpdateIcons();
  context_.Pump();
  ClearNeuralAnalysisArrays();
  // The planner learns before any stage which neural paths are due; the empty list further down
  // tells it the run is over.
  if (PlanNeuralToolPaths) PlanNeuralToolPaths(NeuralPathsDue(w, *node));

  // Level 1 is a single operation and level 0 with pocket data is one pocket; a level-0 node
  // without pocket data runs every top node that has a pocket. Deeper levels calculate nothing.
  const int level = node->Level();
  if (level == 1) {
    CalculateOperation(*node);
  } else if (level == 0 && PocketTree::PocketOf(*node)) {
    CalculatePocketStrategies(*node);
  } else if (level == 0) {
    for (int i = 0; i < w.Analysis.PocketTreeView.TopCount(); ++i) {
      vcl::TreeNode& top = w.Analysis.PocketTreeView.TopItem(i);
      if (PocketTree::PocketOf(top)) CalculatePocketStrategies(top);
      context_.Pump();
      if (!w.Calculating) break;
    }
  }

  if (PlanNeuralToolPaths) PlanNeuralToolPaths({});
  SetRunKeys(context_, false);
  // Clears the arrays that StopCalculation put off while a stage was running.
  if (clearNeuralAfterRun_) ClearNeuralAnalysisArrays();
  clearNeuralAfterRun_ = false;
  context_.UpdateIcons();
  if (context_.Events.RunFinished) context_.Events.RunFinished();
}

void CalculationPipeline::StopCalculation(vcl::Component& /*sender*/) {
  bool& calculating = context_.Window.Calculating;
  // Without a run in progress the arrays can go at once.
  const bool running = calculating;
  calculating = false;
  // A stage that is still running may use the neural arrays: they go when it has returned.
  if (running) {
    clearNeuralAfterRun_ = true;
  } else {
    ClearNeuralAnalysisArrays();
  }
}

void CalculationPipeline::CalculatePocketStrategies(vcl::TreeNode& node) {
  RunWindow& w = context_.Window;
  TPocketData* pocket = PocketTree::PocketOf(node);
  if (node.Level() != 0 || !pocket) return;
  w.CalculatingPocket = pocket;
  context_.UpdateIcons();

  // Missing operation nodes are appended from the table row equal to the current child count, so a
  // pocket with 2 children gets rows 2, 3 and so on up to kOperationCount.
  while (node.Count() < kOperationCount) {
    const int row = node.Count();
    context_.Areas.Pockets.AppendOperationNode(node, std::string(OperationTable[row].Name),
                                               NewOperation(pocket, OperationTable[row].Id));
  }
  node.SetExpanded(true);
  context_.Pump();

  const auto checks = StrategyChecks(w.Setup);
  for (int i = 0; i < node.Count() && i < kOperationCount; ++i) {
    node.SetExpanded(true);
    context_.Pump();
    vcl::TreeNode& child = node.Item(i);
    // The strategy is the operation's table row, wherever its node stands.
    const TOperationData* op = PocketTree::OperationOf(child);
    const int row = op ? op->ConstIndex : i;
    // The row is checked before it indexes the strategy checks, which follow the table order.
    if (row >= 0 && row < kOperationCount && checks[static_cast<std::size_t>(row)]->Checked()) {
      w.Analysis.PocketTreeView.SetSelected(&child);
      CalculateOperation(child);
    }
    context_.Pump();
    if (!w.Calculating) break;
  }

  w.CalculatingPocket = nullptr;
  ClearNeuralAnalysisArrays();
  // The arrays have just gone: a stop during this pocket asks for nothing more.
  clearNeuralAfterRun_ = false;
}

void CalculationPipeline::CalculateOperation(vcl::TreeNode& node) {
  TOperationData* op = PocketTree::OperationOf(node);
  if (!op || !bound_) return;
  context_.Window.ShownNode = nullptr;
  Stage stage = Stage::None;  // the stage running, for a failure nobody expected
  try {
    const OperationSettings s = ReadOperationSettings(context_.Window);
    const std::uint32_t statusBefore = op->Status;
    // StagesToRun gives both the stages due and the new status, which is stored before any stage
    // runs; the tool path stage still receives statusBefore.
    const StagePlan plan = StagesToRun(s.Detail, op->Status, s.Keep);
    op->Status = plan.Status;
    // A stage also needs the one before it reached: a failed pass leaves the stage below.
    if (plan.ToolPath) {
      stage = Stage::ToolPath;
      // A false return ends this operation, and its later stages are skipped.
      if (!toolPath_.Run(*op, s, statusBefore)) return;
    }
    if (plan.Emulation && StageOf(op->Status) == Stage::ToolPath) {
      stage = Stage::Emulation;
      if (!emulation_.Run(*op, s)) return;
    }
    if (plan.Deflection && StageOf(op->Status) == Stage::Emulation) {
      stage = Stage::Deflection;
      deflection_.Run(*op, s);
    }
  } catch (const std::exception& e) {
    // Nothing may cross the event loop: the running stage is recorded as failed, unless
    // the results it was about to replace went back in place.
    const bool putBack = stage == Stage::ToolPath && toolPath_.ResultsPutBack();
    if (stage != Stage::None && !putBack) MarkFailed(*op, stage);
    context_.RefreshPocketFlags(op->Pocket);
    // The error is logged and shown, and the exception stops here, so a pocket run goes on with
    // its next strategy.
    context_.Log(text::Format("*** Ошибка: %s", e.what()));
    context_.Beep();
    context_.Window.Ports.boxes.ShowMessage(
        {std::string("Ошибка!\n") + e.what(), {}, vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
    context_.UpdateIcons();
  }
}

}  // namespace wb
