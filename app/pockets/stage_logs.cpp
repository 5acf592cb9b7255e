/*
 * Turns a StageLogState into the lines the emulation and deflection stages write to the log. Each
 * stage gets a header before its worker runs and a result block after it. The elapsed time in a
 * result block is the now_ clock minus StartSeconds. Each result block ends by calling
 * updateIcons_, when one was given, so the tree's icons follow the status words already written.
 */
#include "app/pockets/stage_logs.h"

#include "model/tables.h"
#include "platform/text/format.h"

namespace wb {
namespace {

using text::Format;
using namespace OperationStatus;

}  // namespace

StageLogs::StageLogs(LogLine log, Seconds now, std::function<void()> updateIcons)
    : log_(std::move(log)), now_(std::move(now)), updateIcons_(std::move(updateIcons)) {}

// A value outside the three named cases also falls through to "ОК".
std::string_view StageStatusText(StageResult result) {
  switch (result) {
    case StageResult::Failed:
      return "Ошибка";
    case StageResult::Stopped:
      return "Прервана пользователем";
    case StageResult::Done:
      break;
  }
  return "ОК";
}

// Flags are appended in a fixed order: Done with kFeedLowered and kStartsInsideBody gives "ОК,
// Перегрузка, Траектория начинается внутри тела".
std::string EmulationFlagSuffixes(std::uint32_t status) {
  std::string s;
  if (status & kFeedLowered) s += ", Перегрузка";
  if (status & kLeftRaster) s += ", Позиция инструмента выходит за границы массива эмуляции";
  if (status & kStartsInsideBody) s += ", Траектория начинается внутри тела";
  return s;
}

void StageLogs::LogEmulationHeader(const StageLogState& st, int pass) {
  const std::string name = GetOperationName(st.Operation);
  // Pass 0 or 1 is the first emulation; a higher pass is a re-emulation after the feed was
  // lowered.
  log_(pass <= 1
           ? Format("==== Эмуляции процесса резания для операции «%s»: ====", name)
           : Format("== Понижение подачи и переэмуляция процесса резания для операции «%s» ==",
                    name));
  log_(Format("  - размер массива эмуляции: %d Мб.", st.EmulationArraySize));
  log_(st.OverloadProtection ? "  - защита от перегрузок: Включена."
                             : "  - защита от перегрузок: Выключена.");
}

void StageLogs::LogEmulationResult(const StageLogState& st, int pass) {
  const TOperationData& op = *st.Operation;
  const bool first = pass <= 1;
  if (st.Result == StageResult::Failed) {
    log_(first ? "*** Ошибка: Не удалось произвести эмуляцию процесса резания."
               : "*** Ошибка: Не удалось произвести переэмуляцию процесса резания.");
  } else if (st.Result == StageResult::Stopped) {
    log_(first ? "*** Операция эмуляции процесса резания прервана пользователем."
               : "*** Операция переэмуляции процесса резания прервана пользователем.");
  } else {
    log_(first ? "Операция эмуляции процесса резания успешно завершена:"
               : "Операция переэмуляции процесса резания успешно завершена:");
  }
  // The status combines the worker's result with the flags already in the operation's status word.
  const std::string status =
      std::string(StageStatusText(st.Result)) + EmulationFlagSuffixes(op.Status);
  log_(Format("  - время расчета: %.1f с.", now_() - st.StartSeconds));
  log_(Format("  - статус эмуляции: «%s»", status));
  // A negative duration skips the whole figures block: duration, productivity, path length and
  // step count.
  if (op.Duration >= 0) {
    log_(Format("  - длительность операции обработки кармана: %.3f мин.", op.Duration / 60));
    // A zero duration has no productivity to show (it would divide by zero).
    if (op.Duration > 0 && st.Pocket) {
      // Area 2000, Depth 5 and Duration 20 give 2000 × 5 × 0.001 / 20 = 0.5; a null pocket skips
      // the line.
      log_(Format("  - средняя производительность операции обработки кармана: %.6f см.куб./с.",
                  st.Pocket->Area * st.Pocket->Depth * 0.001 / op.Duration));
    }
    log_(Format("  - длина траектории инструмента: %.3f м.", st.PathLength / 1000));
    log_(Format("  - количество дискретных шагов эмуляции: %d", st.EmulationSteps));
  }
  if (updateIcons_) updateIcons_();
}

void StageLogs::LogDeflectionHeader(const StageLogState& st) {
  log_(Format("==== Расчет прогиба инструмента для операции «%s»: ====",
              GetOperationName(st.Operation)));
  log_(Format("  - ширина окна анализа: %.3f с.", st.WindowWidth));
  log_(Format("  - шаг сдвига окна анализа: %.3f с.", st.WindowShift));
  // A null pocket, or a zero resonance value, logs the resonance as not considered.
  const bool spindle = st.Pocket && st.Pocket->SpindelResonance != 0;
  const bool blank = st.Pocket && st.Pocket->BlankResonance != 0;
  log_(spindle ? "  - резонанс шпиндельного узла: Учитывается."
               : "  - резонанс шпиндельного узла: Не учитывается.");
  log_(blank ? "  - резонанс заготовки: Учитывается." : "  - резонанс заготовки: Не учитывается.");
}

void StageLogs::LogDeflectionResult(const StageLogState& st) {
  const TOperationData& op = *st.Operation;
  if (st.Result == StageResult::Failed) {
    log_("*** Ошибка: Не удалось произвести расчет прогиба инструмента.");
  } else if (st.Result == StageResult::Stopped) {
    log_("*** Операция расчета прогиба инструмента прервана пользователем.");
  } else {
    log_("Операция расчета прогиба инструмента успешно завершена:");
  }
  log_(Format("  - время расчета: %.1f с.", now_() - st.StartSeconds));
  // Unlike emulation, no status flags are appended here.
  log_(Format("  - статус эмуляции: «%s»", StageStatusText(st.Result)));
  log_(Format("  - максимальный прогиб инструмента: %.6f мм.", op.MaxDeflection));
  log_(Format("==== Завершен расчет прогиба инструмента для операции «%s» ====",
              GetOperationName(&op)));
  // The icon refresh comes after the closing line, so it follows the whole block.
  if (updateIcons_) updateIcons_();
}

}  // namespace wb
