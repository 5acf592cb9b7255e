#pragma once
// What a calculation may ask of the machine: the least approximation error worth computing
// with, and estimates of the memory and work of the largest grids, so that settings that
// cannot fit or cannot finish are refused before a run instead of running for hours.

#include <cstdint>
#include <optional>
#include <string>

namespace wb {

// Motions are stored as singles and CNC programs written to the thousandth of a millimetre:
// a chord tolerance below a micrometre changes no coordinate, it only multiplies the chords
// of every arc drawn (1e-300 made one pocket's view take gigabytes).
inline constexpr double kMinApproximationError = 0.001;  // mm

// True for a tolerance the program can use: a number, at least kMinApproximationError.
inline bool IsUsableApproximationError(double value) {
  return value >= kMinApproximationError && value < 1e300;
}

// The layer-1 field solve takes about 0.2 n² sweeps of all its cells (n the shorter side in
// cells; measured 0.19 to 0.2 on rectangles of 200 and 400 cells). Beyond 10^13 cell updates
// (several hours on one core) a run is refused: a square "4096 Х 4096" layer needs 5.6·10^13,
// "2048 Х 2048" 3.5·10^12.
inline constexpr double kMaxRelaxCellUpdates = 1e13;
double RelaxCellUpdates(double nx1, double ny1);

// Bytes of the planner's grids: layer 1 field and mask (and the field kept for the next
// spiral), layer 2 field, states, zones and the cell list.
double NeuralGridBytes(double nx1, double ny1, double nx2, double ny2);
// Bytes of the emulation's height raster for the array size in MB of cells.
double EmulationRasterBytes(std::int32_t arraySizeMb);

// The settings a run is checked against before it starts.
struct RunLimitsInput {
  double ErrorOfApproximation = 0.1;     // mm
  std::int32_t EmulationArraySize = 1;   // MB of raster cells
  std::int32_t NeuralNetLayer1Size = 2;  // item index: 2^(index + 6) cells per side
  std::int32_t NeuralNetLayer2Size = 1;  // item index: 2^(index + 8) cells per side
  bool Emulation = true;                 // the run may emulate
  bool Neural = true;                    // the run may build neural paths
  // Memory the run may take (free physical memory and swap); nullopt when not known.
  std::optional<double> MemoryAvailable;
};

// A refusal: the text of the error box ("Ошибка!\n...") and of the log line ("*** Ошибка: ...").
struct RunRefusal {
  std::string Box;
  std::string LogLine;
};

// The first setting that cannot be used, cannot fit or cannot finish; nothing when the run
// may start. Layers are taken as square, the largest they can be for any pocket.
std::optional<RunRefusal> CheckRunLimits(const RunLimitsInput& input);

// The same texts for a refusal found elsewhere (the planner's own set-up).
RunRefusal RefusalOf(const std::string& reason);
std::string LayerWorkReason(std::int32_t side1, double updates);
std::string MemoryReason(const std::string& what, double bytes, double available);
std::string LayerSizeText(int layer, std::int32_t side);

}  // namespace wb
