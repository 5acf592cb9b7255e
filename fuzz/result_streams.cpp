// The result browser's stream loaders. A results file may hold any bytes in any stream, so
// every input goes to every loader.
#include "app/pages/result_streams.h"

#include <cstdint>
#include <span>

#include "app/plots/motion_drawing.h"
#include "model/force_sample.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  chart::ColorGridSeries grid;
  wb::ReadColorGridData(bytes, grid);
  chart::ArrowSeries arrows;
  wb::ReadArrowSeriesData(bytes, arrows);
  chart::LineSeries points;
  wb::ReadSeriesInt(bytes, points);
  wb::ReadSeriesSingle(bytes, points);
  chart::ColorGridSeries spectrum;
  std::int32_t bandBase = 0, pointsPerDecade = 0;
  wb::ReadSpectrumGrid(bytes, spectrum, bandBase, pointsPerDecade);
  // The emulation panel's size in the window.
  (void)wb::FittedEmulationPicture(bytes, 402, 200);
  (void)wb::DecodeForceSamples(bytes);
  // The path at the window's default tolerance, and at none (a thousandth of each arc's
  // radius), the finest a user's setting can give. An arc of many turns is drawn in up to a
  // million chords; the series live on, as the window's do, so their memory is taken once
  // rather than for every input (each draw empties them first).
  static chart::Vector3DSeries milling, rapid;
  wb::DrawMotionRecords(bytes, &milling, nullptr, 0.1, 0);
  wb::DrawMotionRecords(bytes, &milling, &rapid, 0, 5000);
  return 0;
}
