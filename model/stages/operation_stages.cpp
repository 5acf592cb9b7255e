/*
 * Keeps the stage part of an operation's status word: the stage reached, a failed stage and, from
 * the emulation on, the emulation's flags, all rewritten through StatusReached. The Mark functions
 * turn one stage's outcome into a new word. The Record functions also set the pocket's flag for a
 * finished emulation or deflection. StagesToRun rewinds a word to where a chosen calculation
 * detail restarts and says which stages follow. PocketFlagsFromStages and WithResultFlags derive a
 * pocket's result-kind flags from its operations' words.
 */
#include "model/stages/operation_stages.h"

namespace wb {
namespace {

namespace St = OperationStatus;

// The emulation's flags and the bits above them; the stage and failure fields lie below.
constexpr std::uint32_t kKeptFromEmulation = 0xFFC0;
constexpr std::uint32_t kFailedShift = 3;

std::uint32_t Value(Stage s) { return static_cast<std::uint32_t>(s); }
// None has nothing before it and stays None; any other stage maps to the stage one value below it,
// the one whose results remain when it stops or fails.
Stage Before(Stage s) { return s == Stage::None ? Stage::None : Stage(Value(s) - 1); }

}  // namespace

Stage StageOf(std::uint32_t status) { return Stage(St::Stage(status)); }
Stage FailedStageOf(std::uint32_t status) { return Stage(St::FailedStage(status)); }

std::uint32_t StatusReached(std::uint32_t status, Stage reached) {
  // The old stage and failure fields are always cleared: below the emulation by replacing the
  // whole word, from the emulation on by the mask, which keeps only the flag bits.
  if (reached < Stage::Emulation) return Value(reached);
  return (status & kKeptFromEmulation) | Value(reached);
}

void MarkDone(TOperationData& op, Stage stage) { op.Status = StatusReached(op.Status, stage); }

void MarkStopped(TOperationData& op, Stage stage) {
  op.Status = StatusReached(op.Status, Before(stage));
}

void MarkFailed(TOperationData& op, Stage stage) {
  // The stage field falls back to the stage before, and the failed stage goes into the field above
  // it, so failing the emulation leaves the stage before it reached and the emulation marked
  // failed.
  op.Status = StatusReached(op.Status, Before(stage)) | (Value(stage) << kFailedShift);
}

void MarkResult(TOperationData& op, Stage stage, StageResult result) {
  switch (result) {
    case StageResult::Failed:
      MarkFailed(op, stage);
      break;
    case StageResult::Stopped:
      MarkStopped(op, stage);
      break;
    case StageResult::Done:
      MarkDone(op, stage);
      break;
  }
}

void RecordEmulationPass(TOperationData& op, StageResult result, int pass, int lastPass) {
  if (result == StageResult::Done) {
    // While feeds are lowered, a done pass before the last leaves the status word as it is, yet
    // the pocket flag is set after every done pass.
    if (!(op.Status & St::kFeedLowered) || pass >= lastPass) MarkDone(op, Stage::Emulation);
    if (op.Pocket) op.Pocket->Flags |= PocketFlags::kEmulation;
  } else {
    MarkResult(op, Stage::Emulation, result);
  }
}

void RecordDeflection(TOperationData& op, StageResult result) {
  MarkResult(op, Stage::Deflection, result);
  if (result == StageResult::Done && op.Pocket) op.Pocket->Flags |= PocketFlags::kDeflection;
}

StagePlan StagesToRun(CalcDetail detail, std::uint32_t status, bool keepPaths) {
  StagePlan plan;
  const Stage was = StageOf(status);
  switch (detail) {
    case CalcDetail::Full:
      status = 0;
      break;
    case CalcDetail::ToolPath:
      if (was != Stage::None)
        status = StatusReached(status, keepPaths ? Stage::ToolPath : Stage::None);
      break;
    case CalcDetail::CuttingForce:
      if (was >= Stage::Emulation) {
        status = StatusReached(status, keepPaths ? Stage::Emulation : Stage::ToolPath);
      }
      break;
    case CalcDetail::Deflection:
      // Keeping is not consulted: the analysis is always made anew.
      if (was >= Stage::Deflection) status = StatusReached(status, Stage::Emulation);
      break;
  }
  plan.Status = status;
  // For example, CuttingForce on a word at Deflection without keepPaths rewinds it to ToolPath;
  // then ToolPath is false, Emulation runs from the kept path, and Deflection is skipped.
  const Stage from = StageOf(status);
  const bool full = detail == CalcDetail::Full;
  // Each stage also runs when the one before it has just succeeded.
  plan.ToolPath = from == Stage::None || full || detail == CalcDetail::ToolPath;
  plan.Emulation =
      (full || detail == CalcDetail::CuttingForce || detail == CalcDetail::Deflection) &&
      (plan.ToolPath || from == Stage::ToolPath);
  plan.Deflection =
      (full || detail == CalcDetail::Deflection) && (plan.Emulation || from == Stage::Emulation);
  return plan;
}

std::int32_t PocketFlagsFromStages(std::span<const TOperationData* const> operations) {
  std::int32_t flags = 0;
  for (const TOperationData* op : operations) {
    if (op == nullptr) continue;
    const Stage stage = StageOf(op->Status);
    if (stage >= Stage::ToolPath) {
      // A Code of 0 counts as a host path here.
      flags |= op->Code < 0 ? PocketFlags::kNeuralPath : PocketFlags::kHostPath;
    }
    if (stage >= Stage::Emulation) flags |= PocketFlags::kEmulation;
    if (stage >= Stage::Deflection) flags |= PocketFlags::kDeflection;
  }
  return flags;
}

std::int32_t WithResultFlags(std::int32_t flags,
                             std::span<const TOperationData* const> operations) {
  return (flags & ~PocketFlags::kResultKinds) | PocketFlagsFromStages(operations);
}

}  // namespace wb
