/*
 * Turns the network charts into byte images and stores each into one of an operation's result
 * streams, creating a stream on first use. Series points and arrows are sorted by X, then written
 * as rounded little-endian int32 pairs or as floats, while the colour grid gets a header before
 * its values. Copying a planner's results between operations appends its motions and restores
 * every other stream the source holds.
 */
#include "neural/neural_result_streams.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/byte_io.h"
#include "model/records.h"
#include "model/result_stream.h"

namespace wb {
namespace {

// Round with halves to even, kept to 32 bits as the stored field is.
std::int32_t RoundInt32(double value) {
  // Under the default rounding mode halves go to even: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // NaN, infinities and values beyond the int64 range give 0, since the cast below would be
  // undefined for them.
  if (!(std::fabs(r) < 9.2e18)) return 0;
  // Going through uint32 keeps the low 32 bits, so large values wrap: 3e9 is stored as
  // -1294967296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(r)));
}

// The series keep their points in ascending X with ties in insertion order.
template <class T, class Key>
std::vector<T> InXOrder(std::span<const T> items, Key key) {
  std::vector<T> sorted(items.begin(), items.end());
  // Only the key is compared, so the stable sort leaves equal-X items in their input order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const T& a, const T& b) { return key(a) < key(b); });
  return sorted;
}

void Store(const std::vector<std::uint8_t>& bytes, std::unique_ptr<ResultStream>& target) {
  // A missing stream is created here, so the caller's pointer is set afterwards.
  if (!target) target = NewResultStream();
  ResetResultStream(*target, static_cast<std::int64_t>(bytes.size()));
  target->Write(bytes.data(), bytes.size());
}

}  // namespace

std::vector<std::uint8_t> WriteColorGridData(const NeuralGridData& grid) {
  // Nine header bytes, then four per value: a 3 by 3 grid takes 45 bytes.
  std::vector<std::uint8_t> bytes(9 + 4 * grid.Values.size());
  PutLE<std::int32_t>(bytes, 0, grid.NumX);
  PutLE<std::int32_t>(bytes, 4, grid.NumZ);
  // The grid holds cell states and unsigned field values: its smallest value is never
  // below 0.
  PutLE<std::uint8_t>(bytes, 8, 1);
  std::size_t at = 9;
  for (std::uint32_t v : grid.Values) {
    // The cast keeps the bit pattern, so values above 2^31-1 are stored as the same bytes as the
    // unsigned value.
    PutLE<std::int32_t>(bytes, at, static_cast<std::int32_t>(v));
    at += 4;
  }
  return bytes;
}

std::vector<std::uint8_t> WriteArrowSeriesData(std::span<const ChartArrow> arrows) {
  const auto sorted = InXOrder(arrows, [](const ChartArrow& a) { return a.X0; });
  std::vector<std::uint8_t> bytes(16 * sorted.size());
  std::size_t at = 0;
  for (const ChartArrow& a : sorted) {
    for (double v : {a.X0, a.Y0, a.X1, a.Y1}) {
      PutLE<std::int32_t>(bytes, at, RoundInt32(v));
      at += 4;
    }
  }
  return bytes;
}

std::vector<std::uint8_t> WriteSeriesInt(std::span<const ChartPoint> points) {
  const auto sorted = InXOrder(points, [](const ChartPoint& p) { return p.X; });
  std::vector<std::uint8_t> bytes(8 * sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    PutLE<std::int32_t>(bytes, 8 * i, RoundInt32(sorted[i].X));
    PutLE<std::int32_t>(bytes, 8 * i + 4, RoundInt32(sorted[i].Y));
  }
  return bytes;
}

std::vector<std::uint8_t> WriteSeriesSingle(std::span<const ChartPoint> points) {
  const auto sorted = InXOrder(points, [](const ChartPoint& p) { return p.X; });
  std::vector<std::uint8_t> bytes(8 * sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Narrowing to float keeps about seven significant digits of each coordinate.
    PutLE<float>(bytes, 8 * i, static_cast<float>(sorted[i].X));
    PutLE<float>(bytes, 8 * i + 4, static_cast<float>(sorted[i].Y));
  }
  return bytes;
}

void StoreNeuralStreams(const NeuralCharts& charts, TOperationData& op) {
  const auto points = [&](NeuralSeries s) { return std::span(charts[s].Points); };
  Store(WriteColorGridData(charts.Grid), op.NetworkGridStream);
  Store(WriteArrowSeriesData(charts[NeuralSeries::ContourSeries].Arrows), op.ContourStream);
  Store(WriteSeriesInt(points(NeuralSeries::EngageLineSeries)), op.EngageLineStream);
  Store(WriteSeriesInt(points(NeuralSeries::SpiralSeries1)), op.Spiral1Stream);
  Store(WriteSeriesInt(points(NeuralSeries::SpiralSeries2)), op.Spiral2Stream);
  Store(WriteSeriesInt(points(NeuralSeries::SpiralSeries3)), op.Spiral3Stream);
  Store(WriteSeriesSingle(points(NeuralSeries::PerimeterSeries)), op.PerimeterStream);
  Store(WriteSeriesSingle(points(NeuralSeries::NonLinearSeries)), op.NonLinearStream);
}

void CopyPlannerResults(const TOperationData& from, TOperationData& to) {
  // Motions are written only when the source holds some.
  if (from.MotionStream && from.MotionStream->Size() > 0) {
    to.MotionStream->Write(from.MotionStream->PlainCopy());
  }
  for (const OperationStreamField field : kOperationStreams) {
    // The motion stream is skipped because it was appended above, and a null source stream leaves
    // the target stream as it was.
    if (field == &TOperationData::MotionStream || !(from.*field)) continue;
    Store((from.*field)->PlainCopy(), to.*field);
  }
}

}  // namespace wb
