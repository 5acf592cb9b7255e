// Stage logs: the blocks of the emulation and deflection stages, written as the run writes
// them, after the outcome is recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/pockets/stage_logs.h"
#include "model/stages/operation_stages.h"
#include "model/tables.h"
#include "platform/text/format.h"

namespace wb {
namespace {

// Gathers every line StageLogs writes into `lines` and counts its icon-update calls; the clock
// always returns 12.34, so with StartSeconds 10 the elapsed time is 2.34 s, printed as "2.3 с.".
struct LogRig {
  std::vector<std::string> lines;
  int iconUpdates = 0;
  StageLogs logs{[this](std::string_view s) { lines.emplace_back(s); }, [] { return 12.34; },
                 [this] { ++iconUpdates; }};
  TPocketData pocket;
  std::unique_ptr<TOperationData> op = NewOperation(&pocket, 0);
  StageLogState state;

  LogRig() {
    pocket.Area = 1000;
    pocket.Depth = 20;
    state.Operation = op.get();
    state.Pocket = &pocket;
    // PathLength 12345 appears as "12.345 м.", EmulationSteps 777 as the step count and
    // EmulationArraySize 64 as "64 Мб.".
    state.StartSeconds = 10;
    state.PathLength = 12345;
    state.EmulationSteps = 777;
    state.EmulationArraySize = 64;
  }
  // Exact match against any collected line, used where a line's position is not fixed.
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Pass 1 opens the emulation block and pass 2 the lowered-feed re-emulation block; both repeat the
// array size and the overload protection setting.
TEST(StageLogsTest, EmulationHeaderByPass) {
  LogRig rig;
  rig.state.OverloadProtection = true;
  rig.logs.LogEmulationHeader(rig.state, 1);
  rig.logs.LogEmulationHeader(rig.state, 2);
  const std::vector<std::string> expected = {
      "==== Эмуляции процесса резания для операции «Зиг»: ====",
      "  - размер массива эмуляции: 64 Мб.",
      "  - защита от перегрузок: Включена.",
      "== Понижение подачи и переэмуляция процесса резания для операции «Зиг» ==",
      "  - размер массива эмуляции: 64 Мб.",
      "  - защита от перегрузок: Включена."};
  EXPECT_EQ(rig.lines, expected);
}

TEST(StageLogsTest, EmulationResults) {
  // Result 1 is success, -1 failure and 0 a user cancel; status_before and status_after bracket
  // RecordEmulationPass.
  struct Case {
    int result;
    int pass;
    std::uint32_t status_before;
    double duration;
    std::uint32_t status_after;
    const char* outcome_line;
    const char* status_line;
    bool figures;
    bool productivity;
  };
  // A success leaves 0x101 as it is after passes 1 and 2 but makes it 0x102 after pass 3 of 3,
  // while 0xC1 and 1 become 0xC2 and 2 after pass 1; failure turns 0x101 into 0x11 and cancel into
  // 1.
  const Case cases[] = {
      {1, 1, 0x101, 120, 0x101, "Операция эмуляции процесса резания успешно завершена:",
       "  - статус эмуляции: «ОК, Перегрузка»", true, true},
      {1, 2, 0x101, 120, 0x101, "Операция переэмуляции процесса резания успешно завершена:",
       "  - статус эмуляции: «ОК, Перегрузка»", true, true},
      {1, 3, 0x101, 120, 0x102, "Операция переэмуляции процесса резания успешно завершена:",
       "  - статус эмуляции: «ОК, Перегрузка»", true, true},
      {1, 1, 0xC1, 60, 0xC2, "Операция эмуляции процесса резания успешно завершена:",
       "  - статус эмуляции: «ОК, Позиция инструмента выходит за границы массива эмуляции, "
       "Траектория начинается внутри тела»",
       true, true},
      {1, 1, 1, 0, 2, "Операция эмуляции процесса резания успешно завершена:",
       "  - статус эмуляции: «ОК»", true, false},
      {-1, 1, 0x101, -1, 0x11, "*** Ошибка: Не удалось произвести эмуляцию процесса резания.",
       "  - статус эмуляции: «Ошибка»", false, false},
      {-1, 2, 0x101, -1, 0x11, "*** Ошибка: Не удалось произвести переэмуляцию процесса резания.",
       "  - статус эмуляции: «Ошибка»", false, false},
      {0, 1, 0x101, -1, 1, "*** Операция эмуляции процесса резания прервана пользователем.",
       "  - статус эмуляции: «Прервана пользователем»", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome_line);
    LogRig rig;
    rig.op->Status = c.status_before;
    rig.op->Duration = c.duration;
    rig.state.Result = StageResultOf(c.result);
    // 3 is the total number of passes, so pass 3 is the last.
    RecordEmulationPass(*rig.op, rig.state.Result, c.pass, 3);
    rig.logs.LogEmulationResult(rig.state, c.pass);
    EXPECT_EQ(rig.op->Status, c.status_after);
    ASSERT_GE(rig.lines.size(), 3u);
    EXPECT_EQ(rig.lines[0], c.outcome_line);
    EXPECT_EQ(rig.lines[1], "  - время расчета: 2.3 с.");
    EXPECT_EQ(rig.lines[2], c.status_line);
    EXPECT_EQ(rig.Has("  - длина траектории инструмента: 12.345 м."), c.figures);
    EXPECT_EQ(rig.Has("  - количество дискретных шагов эмуляции: 777"), c.figures);
    // The row with Duration 0 gets the path and step lines but no productivity line, so it has
    // fewer than seven lines.
    EXPECT_EQ(rig.lines.size() == 7u, c.productivity);
    if (c.productivity) {
      // 20.0 divided by the duration: 120 s gives 0.166667 and 60 s gives 0.333333.
      EXPECT_EQ(rig.lines[4], text::Format("  - средняя производительность операции обработки "
                                           "кармана: %.6f см.куб./с.",
                                           20.0 / c.duration));
    }
    // Pocket flag 4 is set only on success, and each result block updates the icon exactly once.
    EXPECT_EQ(rig.pocket.Flags, c.result > 0 ? 4 : 0);
    EXPECT_EQ(rig.iconUpdates, 1);
  }
}

// BlankResonance 1 is reported as taken into account, while the unset spindle resonance is not.
TEST(StageLogsTest, DeflectionBlocks) {
  LogRig rig;
  rig.pocket.BlankResonance = 1;
  rig.state.WindowWidth = 0.5;
  rig.state.WindowShift = 0.125;
  rig.logs.LogDeflectionHeader(rig.state);
  const std::vector<std::string> header = {
      "==== Расчет прогиба инструмента для операции «Зиг»: ====",
      "  - ширина окна анализа: 0.500 с.", "  - шаг сдвига окна анализа: 0.125 с.",
      "  - резонанс шпиндельного узла: Не учитывается.", "  - резонанс заготовки: Учитывается."};
  EXPECT_EQ(rig.lines, header);

  struct Case {
    int result;
    std::uint32_t before, after;
    int flags;
  };
  // Success turns 0x102 into 0x103 and sets pocket flag 8; failure turns 0x142 into 0x15A and
  // cancel 0x11A into 0x102, both leaving the flags at 0.
  for (const Case c :
       {Case{1, 0x102, 0x103, 8}, Case{-1, 0x142, 0x15A, 0}, Case{0, 0x11A, 0x102, 0}}) {
    LogRig r;
    r.op->Status = c.before;
    r.op->MaxDeflection = -1;
    r.state.Result = StageResultOf(c.result);
    RecordDeflection(*r.op, r.state.Result);
    r.logs.LogDeflectionResult(r.state);
    EXPECT_EQ(r.op->Status, c.after);
    EXPECT_EQ(r.pocket.Flags, c.flags);
    // Every outcome gives five lines, with the deflection printed to six decimals even when it is
    // -1.
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[3], "  - максимальный прогиб инструмента: -1.000000 мм.");
    EXPECT_EQ(r.lines[4], "==== Завершен расчет прогиба инструмента для операции «Зиг» ====");
  }
}

}  // namespace
}  // namespace wb
