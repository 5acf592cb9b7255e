// Operation stages: where a calculation resumes by detail, stage reached and the keep switch,
// and how each stage's outcome is written into the status word and the pocket's flags.

#include <gtest/gtest.h>

#include "model/stages/operation_stages.h"
#include "model/tables.h"

namespace wb {
namespace {

constexpr std::uint32_t kFlags = OperationStatus::kStartsInsideBody | OperationStatus::kFeedLowered;

// The whole restart rule: every detail × stage before × keep, with the emulation's flags on
// the emulated words and failure marks on two of them.
TEST(OperationStages, StagesToRunTable) {
  struct Case {
    int detail;
    std::uint32_t before;
    bool keep;
    std::uint32_t status;  // the word the calculation starts from
    bool path, emulation, deflection;
  };
  const std::uint32_t e2 = kFlags | 2, e3 = kFlags | 3;
  const Case cases[] = {
      // "Полный расчет": everything anew, whatever was there.
      {0, 0, true, 0, 1, 1, 1},
      {0, 0, false, 0, 1, 1, 1},
      {0, 1, true, 0, 1, 1, 1},
      {0, 1, false, 0, 1, 1, 1},
      {0, e2, true, 0, 1, 1, 1},
      {0, e2, false, 0, 1, 1, 1},
      {0, e3, true, 0, 1, 1, 1},
      {0, e3, false, 0, 1, 1, 1},
      {0, 0x1A, true, 0, 1, 1, 1},
      // "Расчет траектории": the path stage only; kept paths fall back to stage 1 whole.
      {1, 0, true, 0, 1, 0, 0},
      {1, 0, false, 0, 1, 0, 0},
      {1, 1, true, 1, 1, 0, 0},
      {1, 1, false, 0, 1, 0, 0},
      {1, e2, true, 1, 1, 0, 0},
      {1, e2, false, 0, 1, 0, 0},
      {1, e3, true, 1, 1, 0, 0},
      {1, e3, false, 0, 1, 0, 0},
      {1, 0x8, true, 0x8, 1, 0, 0},  // a failed path is made again
      // "Сила резания": up to the emulation; keeping holds a finished emulation.
      {2, 0, true, 0, 1, 1, 0},
      {2, 0, false, 0, 1, 1, 0},
      {2, 1, true, 1, 0, 1, 0},
      {2, 1, false, 1, 0, 1, 0},
      {2, e2, true, e2, 0, 0, 0},
      {2, e2, false, 1, 0, 1, 0},
      {2, e3, true, e2, 0, 0, 0},
      {2, e3, false, 1, 0, 1, 0},
      {2, 0x11, true, 0x11, 0, 1, 0},  // a failed emulation runs again
      // "Прогиб инструмента": the keep switch is not consulted.
      {3, 0, true, 0, 1, 1, 1},
      {3, 0, false, 0, 1, 1, 1},
      {3, 1, true, 1, 0, 1, 1},
      {3, 1, false, 1, 0, 1, 1},
      {3, e2, true, e2, 0, 0, 1},
      {3, e2, false, e2, 0, 0, 1},
      {3, e3, true, e2, 0, 0, 1},
      {3, e3, false, e2, 0, 0, 1},
      {3, kFlags | 0x1A, true, kFlags | 0x1A, 0, 0, 1},
      // A detail the window never offers: nothing is reset, only a missing path is made.
      {-1, e3, true, e3, 0, 0, 0},
      {-1, 0, true, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "detail " << c.detail << ", status " << std::hex
                                      << c.before << ", keep " << c.keep);
    const StagePlan plan = StagesToRun(static_cast<CalcDetail>(c.detail), c.before, c.keep);
    EXPECT_EQ(plan.Status, c.status);
    EXPECT_EQ(plan.ToolPath, c.path);
    EXPECT_EQ(plan.Emulation, c.emulation);
    EXPECT_EQ(plan.Deflection, c.deflection);
  }
}

TEST(OperationStages, MarksByStageAndOutcome) {
  struct Case {
    Stage stage;
    std::uint32_t before, done, stopped, failed;
  };
  const Case cases[] = {
      // Up to the tool path the whole word is written.
      {Stage::ToolPath, kFlags | 0x1A, 1, 0, 0x8},
      {Stage::Emulation, kFlags | 1, kFlags | 2, 1, 0x11},
      // From the emulation on its flags stay; an old failure mark goes.
      {Stage::Deflection, kFlags | 0x1A, kFlags | 3, kFlags | 2, kFlags | 0x1A},
      {Stage::Deflection, 2, 3, 2, 0x1A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    TOperationData op;
    op.Status = c.before;
    MarkDone(op, c.stage);
    EXPECT_EQ(op.Status, c.done);
    op.Status = c.before;
    MarkStopped(op, c.stage);
    EXPECT_EQ(op.Status, c.stopped);
    op.Status = c.before;
    MarkFailed(op, c.stage);
    EXPECT_EQ(op.Status, c.failed);
    EXPECT_EQ(FailedStageOf(op.Status), c.stage);
    for (StageResult result : {StageResult::Done, StageResult::Stopped, StageResult::Failed}) {
      op.Status = c.before;
      MarkResult(op, c.stage, result);
      EXPECT_EQ(op.Status, result == StageResult::Done      ? c.done
                           : result == StageResult::Stopped ? c.stopped
                                                            : c.failed);
    }
  }
}

TEST(OperationStages, EmulationPassesAndDeflectionRecordFlags) {
  struct Case {
    int result, pass;
    std::uint32_t before, after;
    std::int32_t flags;
  };
  // A pass that lowered feeds is done only with the last one.
  const Case passes[] = {
      {1, 1, 0x101, 0x101, 4}, {1, 2, 0x101, 0x101, 4}, {1, 3, 0x101, 0x102, 4},
      {1, 1, 0xC1, 0xC2, 4},   {-1, 2, 0x101, 0x11, 0}, {0, 1, 0x101, 1, 0},
  };
  for (const Case& c : passes) {
    SCOPED_TRACE(::testing::Message() << "pass " << c.pass << " result " << c.result);
    TPocketData pocket;
    auto op = NewOperation(&pocket, 0);
    op->Status = c.before;
    RecordEmulationPass(*op, StageResultOf(c.result), c.pass, 3);
    EXPECT_EQ(op->Status, c.after);
    EXPECT_EQ(pocket.Flags, c.flags);
  }
  const Case deflections[] = {
      {1, 0, 0x102, 0x103, 8}, {-1, 0, 0x142, 0x15A, 0}, {0, 0, 0x11A, 0x102, 0}};
  for (const Case& c : deflections) {
    SCOPED_TRACE(::testing::Message() << "deflection " << c.result);
    TPocketData pocket;
    auto op = NewOperation(&pocket, 0);
    op->Status = c.before;
    RecordDeflection(*op, StageResultOf(c.result));
    EXPECT_EQ(op->Status, c.after);
    EXPECT_EQ(pocket.Flags, c.flags);
  }
  TOperationData orphan;  // no pocket: the word alone
  RecordDeflection(orphan, StageResult::Done);
  EXPECT_EQ(orphan.Status, 3u);
}

TEST(OperationStages, PocketFlagsComeFromTheStages) {
  auto host = NewOperation(nullptr, 0);
  auto neural = NewOperation(nullptr, 7);
  auto failed = NewOperation(nullptr, 1);
  host->Status = 1;
  neural->Status = 3;
  failed->Status = 0x8;
  const TOperationData* ops[] = {host.get(), neural.get(), failed.get(), nullptr};
  EXPECT_EQ(PocketFlagsFromStages(ops), 1 | 2 | 4 | 8);
  const TOperationData* onlyFailed[] = {failed.get()};
  EXPECT_EQ(PocketFlagsFromStages(onlyFailed), 0);
  // Only the result kinds are replaced; the pocket's own bits stay.
  EXPECT_EQ(WithResultFlags(PocketFlags::kEditCopy | 0x10000 | 15, onlyFailed),
            PocketFlags::kEditCopy | 0x10000);
  EXPECT_EQ(WithResultFlags(0, ops), 15);
}

}  // namespace
}  // namespace wb
