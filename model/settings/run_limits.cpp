/*
 * Turns run settings into estimates of cell updates and bytes, and builds the refusal texts for
 * the error box and the log. CheckRunLimits tests in a fixed order: the approximation error, then
 * the neural layers' work, then their memory, then the emulation raster's memory. It returns the
 * first refusal it meets, so a later setting is reported only when every earlier one passes. The
 * text helpers are shared so that refusals found elsewhere read the same.
 */
#include "model/settings/run_limits.h"

#include <algorithm>
#include <cmath>

#include "platform/text/format.h"

namespace wb {
namespace {

constexpr double kMegabyte = 1048576.0;
constexpr double kSweepsPerSquaredSide = 0.2;

// Exponents reach this only after clamping, 6 to 12, so sides run from 64 to 4096 cells.
std::int32_t LayerSide(std::int32_t exponent) { return std::int32_t{1} << exponent; }

// Ten to a power as the log writes it: "5,6·10^13".
std::string Magnitude(double value) {
  // The exponent comes from floor(log10), so the mantissa lies in [1, 10): 5.63e13 gives exponent
  // 13 and mantissa 5.63, printed with one decimal.
  const int exponent = static_cast<int>(std::floor(std::log10(value)));
  return text::Format("%.1f·10^%d", value / std::pow(10.0, exponent), exponent);
}

}  // namespace

double RelaxCellUpdates(double nx1, double ny1) {
  const double n = std::min(nx1, ny1);
  // A square 4096 side gives 4096² · 0.2 · 4096² = 0.2 · 2^48 ≈ 5.6e13 updates.
  return nx1 * ny1 * kSweepsPerSquaredSide * n * n;
}

double NeuralGridBytes(double nx1, double ny1, double nx2, double ny2) {
  // Each layer-1 cell costs 12 bytes and each layer-2 cell 16: sides 256 and 512 give 786432 +
  // 4194304 = 4980736 bytes, about 4.75 MB.
  return nx1 * ny1 * 12 + nx2 * ny2 * 16;
}

double EmulationRasterBytes(std::int32_t arraySizeMb) {
  // Four bytes per cell, so a size of 1 gives 4194304 bytes.
  return static_cast<double>(arraySizeMb) * kMegabyte * 4;
}

std::string LayerSizeText(int layer, std::int32_t side) {
  return text::Format("Размер %d-го слоя клеточной нейросети %d Х %d ячеек", layer, side, side);
}

RunRefusal RefusalOf(const std::string& reason) {
  return {"Ошибка!\n" + reason, "*** Ошибка: " + reason};
}

std::string LayerWorkReason(std::int32_t side1, double updates) {
  return "Расчет невозможен: он не будет закончен за разумное время. " + LayerSizeText(1, side1) +
         " требует около " + Magnitude(updates) + " пересчетов ячеек (допустимо не более " +
         Magnitude(kMaxRelaxCellUpdates) +
         "). Выберите меньший размер 1-го слоя на странице «Настройки».";
}

std::string MemoryReason(const std::string& what, double bytes, double available) {
  return text::Format(
      "Расчет невозможен: недостаточно памяти. %s требует %.0f Мбайт памяти, доступно %.0f "
      "Мбайт.",
      what, bytes / kMegabyte, available / kMegabyte);
}

std::optional<RunRefusal> CheckRunLimits(const RunLimitsInput& in) {
  // Not a positive number: the engines' own checks report it with their messages.
  if (in.ErrorOfApproximation > 0 && !IsUsableApproximationError(in.ErrorOfApproximation)) {
    return RefusalOf(text::Format(
        "Расчет невозможен. Погрешность аппроксимации %g мм меньше наименьшей допустимой %g мм.",
        in.ErrorOfApproximation, kMinApproximationError));
  }
  if (in.Neural) {
    // Layer 2 is never given a smaller exponent than layer 1, even when its own index asks for
    // one.
    const std::int32_t k1 = std::clamp(in.NeuralNetLayer1Size, 0, 6) + 6;
    const std::int32_t k2 = std::max(std::clamp(in.NeuralNetLayer2Size, 0, 4) + 8, k1);
    const double side1 = LayerSide(k1);
    const double side2 = LayerSide(k2);
    const double updates = RelaxCellUpdates(side1, side1);
    // Work is tested before memory. Index 6 (side 4096) is refused here; index 5 (side 2048,
    // 3.5e12) passes on to the memory test.
    if (updates > kMaxRelaxCellUpdates) return RefusalOf(LayerWorkReason(LayerSide(k1), updates));
    const double bytes = NeuralGridBytes(side1, side1, side2, side2);
    if (in.MemoryAvailable && bytes > *in.MemoryAvailable) {
      // The message names the larger layer; with equal sides it names layer 1.
      const int layer = side2 > side1 ? 2 : 1;
      return RefusalOf(MemoryReason(LayerSizeText(layer, LayerSide(layer == 2 ? k2 : k1)), bytes,
                                    *in.MemoryAvailable));
    }
  }
  if (in.Emulation) {
    const double bytes = EmulationRasterBytes(in.EmulationArraySize);
    // When free memory is unknown, both memory tests are skipped, but the work test above still
    // applies.
    if (in.MemoryAvailable && bytes > *in.MemoryAvailable) {
      return RefusalOf(
          MemoryReason(text::Format("Размер массива эмуляции %d Мб", in.EmulationArraySize), bytes,
                       *in.MemoryAvailable));
    }
  }
  return std::nullopt;
}

}  // namespace wb
