/*
 * Checks and log text for values read from a results file. The refusal line names the value, what
 * it belongs to when that is given, and the value kept, with each number printed as %g.
 */
#include "app/pockets/loaded_values.h"

#include <cmath>

#include "platform/text/format.h"

namespace wb {
namespace {

std::string ValueText(double value) { return text::Format("%g", value); }

}  // namespace

bool IsLoadablePositive(double value) { return std::isfinite(value) && value > 0; }

std::string LoadedValueRefusal(std::string_view name, double refused, std::string_view whose,
                               double kept) {
  std::string line = "*** Ошибка: Файл результатов содержит некорректное значение " +
                     std::string(name) + " (" + ValueText(refused) + ")";
  if (!whose.empty()) line += " для " + std::string(whose);
  return line + "; оставлено значение " + ValueText(kept) + ".";
}

}  // namespace wb
