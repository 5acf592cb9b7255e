// Stages 16 to 18: the safe-retract cell, the assembly of the recorded cells into the
// operation's line motions, and the network streams stored into the operation; and the
// generator that runs every stage.
#include <new>

#include "neural/neural_path_texts.h"
#include "neural/neural_planner.h"
#include "neural/neural_result_streams.h"
#include "neural/neural_texts.h"
#include "neural/path_assembly.h"

namespace wb {
namespace {

namespace msg = path_text;

}  // namespace

// Every stage runs inside this try, so a bad_alloc from any of them becomes a Fail with the
// no-memory text. Whatever the outcome, the path streams are released and the clip is closed
// before the int result is converted by StageResultOf, so no stream or clip outlives a failed or
// stopped run.
StageResult NeuralPlanner::Generate(TOperationData& operation) {
  int result = 0;
  try {
    result = GenerateStages(operation);
  } catch (const std::bad_alloc&) {
    result = Fail(neural_text::kNoMemory);
  }
  ReleasePathStreams();
  CloseClip();
  return StageResultOf(result);
}

// Returns at the first stage that does not finish. The first two stages report a StageResult,
// which is turned into its int code. The later stages use 1 for done, and any other value (0, or
// what Fail returned) is passed out unchanged. The order is needed: FindSafeRetract reads
// layer2State_, which AssemblePath frees.
int NeuralPlanner::GenerateStages(TOperationData& operation) {
  StageResult stage = RunAnalysis();
  if (stage != StageResult::Done) return StageResultCode(stage);
  if ((stage = BuildEngageAndSpiral()) != StageResult::Done) return StageResultCode(stage);
  int result = 0;
  if ((result = CleanWalls()) != 1) return result;
  if ((result = FindSafeRetract()) != 1) return result;
  if ((result = AssemblePath(operation)) != 1) return result;
  return StoreResults(operation);
}

int NeuralPlanner::FindSafeRetract() {
  if (!SetTitle(msg::kTitleRetract)) return 0;
  // The safety distance in layer-2 cells, rounded half to even, plus one; e.g. SafetyDistance 2 mm
  // at s2 = 4 gives 8 + 1 = 9.
  const int w = static_cast<int>(RoundHalfEven(input_.Pocket.SafetyDistance * derived_.s2)) + 1;
  retractCell_ = FindRetractCell(layer2State_, lastCutting_, w);
  const NeuralSwitches& s = input_.Switches;
  ShowSeries(NeuralSeries::SpiralSeries1, true);
  ShowSeries(NeuralSeries::SpiralSeries2, true);
  ShowSeries(NeuralSeries::SpiralSeries3, s.ShowConnecting);
  if (!Pump()) return 0;
  ClipFrame();
  return 1;
}

int NeuralPlanner::AssemblePath(TOperationData& operation) {
  // The clip from the retract stage is closed here, after ClipFrame has drawn its last frame.
  CloseClip();
  if (!SetTitle(msg::kTitleAssembly)) return 0;
  const NeuralDerived& d = derived_;
  // The layer-2 field, state and cell list are no longer read, so they are freed before assembly.
  // The zone is cleared so that PathAssembly stamps onto a blank grid.
  layer2Field_.Release();
  layer2State_.Release();
  std::vector<CellXY>().swap(cellList_);
  layer2Zone_.Fill(0);

  PathAssembly assembly(layer2Zone_, R2_, Rw2_, d.s2, d.offX2, d.offY2);
  const std::vector<CellXY>& cells = pathCells_->Cells();
  // The cells are copied now because pathCells_ is reset once assembly is done.
  if (keepPathCells_) keptPathCells_ = cells;
  // Both recorded positions are clamped to the cell count so that the loop and the subspans stay
  // in range.
  const std::size_t engageEnd = std::min(engageEndPos_, cells.size());
  const std::size_t cuttingEnd = std::min(cuttingEndPos_, cells.size());
  for (std::size_t i = 0; i < engageEnd; ++i) {
    assembly.CheckCuttingAndStamp(cells[i].X, cells[i].Y, true);
  }
  const std::span<const CellXY> all(cells);
  // The cutting part starts at the last engage cell so that it joins the engage; e.g. engageEnd 10
  // and cuttingEnd 50 give cells 9 to 49. If cuttingEnd is not past pathFrom, the length is 0.
  const std::size_t pathFrom = engageEnd > 0 ? engageEnd - 1 : 0;
  assembly.AssemblePart(all.subspan(pathFrom, cuttingEnd - std::min(pathFrom, cuttingEnd)),
                        *pathStream_);
  if (d.levels > 1) {
    transitionStream_.emplace();
    // With several levels, the cells from the last cutting cell to the end form the transition
    // stream.
    const std::size_t from = cuttingEnd > 0 ? cuttingEnd - 1 : 0;
    assembly.AssemblePart(all.subspan(from), *transitionStream_);
  }
  pathCells_.reset();

  NeuralMotionPlan plan;
  plan.Levels = d.levels;
  plan.HLevel = d.hLevel;
  plan.ZFloor = d.zFloor;
  plan.Depth = input_.Pocket.Depth;
  plan.SafetyDistance = input_.Pocket.SafetyDistance;
  plan.TableFeed = input_.Pocket.TableFeed;
  plan.Rapid = input_.Pocket.Rapid;
  // The retract cell is turned back to millimetres by inverting cell = mm * s2 + off, at Z 0.
  plan.Retract = {(retractCell_.X - d.offX2) / d.s2, (retractCell_.Y - d.offY2) / d.s2, 0};
  // No retract move is written when the retract cell is the last cutting cell itself.
  plan.RetractMoves = !(retractCell_ == lastCutting_);
  // A static empty vector keeps the reference valid when there is one level and no transition
  // stream.
  static const std::vector<TPathPoint> kNone;
  WriteNeuralMotions(operation, plan, *plungeStream_, *pathStream_,
                     transitionStream_ ? *transitionStream_ : kNone);
  ReleasePathStreams();
  return 1;
}

// A bad_alloc here is reported with its own storing message, not the generic one in Generate.
int NeuralPlanner::StoreResults(TOperationData& operation) {
  if (!SetTitle(msg::kTitleStoring)) return 0;
  try {
    StoreNeuralStreams(charts_, operation);
  } catch (const std::bad_alloc&) {
    return Fail(msg::kStoreFailed);
  }
  return SetTitle(msg::kTitleDone) ? 1 : 0;
}

}  // namespace wb
