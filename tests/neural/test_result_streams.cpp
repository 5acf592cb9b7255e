// The network result streams: byte layouts, the ascending-X order of the stored series with
// ties kept in insertion order, and the storage chosen by size.
#include <gtest/gtest.h>

#include "model/byte_io.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "neural/neural_result_streams.h"

namespace wb {
namespace {

// Reads the little-endian 32-bit integer at byte offset at; each integer point is 8 bytes, its X
// at 8 * i and its Y at 8 * i + 4.
std::int32_t Int(const std::vector<std::uint8_t>& b, std::size_t at) {
  return GetLE<std::int32_t>(b, at);
}

TEST(NeuralResultStreams, PointsInAscendingXWithTiesInInsertionOrder) {
  const std::vector<ChartPoint> points = {{5, 1}, {2, 7}, {5, 0}, {-1, 3}, {2, 4}, {2.5, 9.5}};
  const std::vector<std::uint8_t> ints = WriteSeriesInt(points);
  // Six points of two 4-byte integers each give 48 bytes.
  ASSERT_EQ(ints.size(), 8 * points.size());
  // 2.5 rounds to 2 and 9.5 to 10: halves to even.
  const std::vector<std::pair<int, int>> expected = {{-1, 3}, {2, 7}, {2, 4},
                                                     {2, 10}, {5, 1}, {5, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Int(ints, 8 * i), expected[i].first) << i;
    EXPECT_EQ(Int(ints, 8 * i + 4), expected[i].second) << i;
  }
  // Single floats keep the fractions, so the point (2.5, 9.5) sits in fourth place, with its X at
  // byte 24 and its Y at byte 28.
  const std::vector<std::uint8_t> singles = WriteSeriesSingle(points);
  EXPECT_FLOAT_EQ(GetLE<float>(singles, 0), -1);
  EXPECT_FLOAT_EQ(GetLE<float>(singles, 3 * 8), 2.5f);
  EXPECT_FLOAT_EQ(GetLE<float>(singles, 3 * 8 + 4), 9.5f);

  const std::vector<ChartArrow> arrows = {{3, 0, 4, 1}, {1, 2, 3, 4}, {3, 9, 8, 7}};
  // Each arrow is four 4-byte integers (16 bytes), sorted by its first value: (1, 2, 3, 4), then
  // (3, 0, 4, 1), then (3, 9, 8, 7).
  const std::vector<std::uint8_t> a = WriteArrowSeriesData(arrows);
  ASSERT_EQ(a.size(), 48u);
  EXPECT_EQ(Int(a, 0), 1);
  EXPECT_EQ(Int(a, 16 + 4), 0);  // the first arrow starting at 3 stays first
  EXPECT_EQ(Int(a, 32 + 12), 7);
}

TEST(NeuralResultStreams, GridHeaderAndValuesInFillingOrder) {
  NeuralGridData grid{2, 3, {0, 1, 2, 3, 4, 0xFFFFFFFFu}};
  // The header is nx at byte 0, ny at byte 4 and one byte at 8; the cells follow from byte 9, so
  // the fifth value is at 9 + 16.
  const std::vector<std::uint8_t> b = WriteColorGridData(grid);
  ASSERT_EQ(b.size(), 9u + 24u);
  EXPECT_EQ(Int(b, 0), 2);
  EXPECT_EQ(Int(b, 4), 3);
  EXPECT_EQ(b[8], 1);
  EXPECT_EQ(Int(b, 9 + 4 * 4), 4);
  // An empty grid still writes the 9-byte header.
  EXPECT_EQ(WriteColorGridData({}).size(), 9u);
}

TEST(NeuralResultStreams, StoredIntoTheOperationCompressedAboveTheLimit) {
  NeuralCharts charts;
  // X runs from 33 down to 1, so the first stored point after sorting has X 1.
  for (int i = 0; i < 33; ++i) charts[NeuralSeries::SpiralSeries1].Points.push_back({33.0 - i, 1});
  for (int i = 0; i < 32; ++i) charts[NeuralSeries::SpiralSeries2].Points.push_back({1.0 * i, 2});
  charts[NeuralSeries::ContourSeries].Arrows.push_back({0, 0, 1, 1});
  charts[NeuralSeries::PerimeterSeries].Points.push_back({4, 12.5});
  charts.Grid = {1, 1, {5}};
  TPocketData pocket;
  auto op = NewOperation(&pocket, 6);
  StoreNeuralStreams(charts, *op);

  // Spiral 1's 264 bytes are compressed and Spiral 2's 256 bytes stay plain, so the size limit
  // lies between the two.
  EXPECT_EQ(op->Spiral1Stream->Size(), 264);
  EXPECT_EQ(op->Spiral1Stream->Level(), ResultStream::kCompressed);
  EXPECT_EQ(op->Spiral2Stream->Size(), 256);
  EXPECT_EQ(op->Spiral2Stream->Level(), ResultStream::kPlain);
  const std::vector<std::uint8_t> first = op->Spiral1Stream->PlainCopy();
  EXPECT_EQ(Int(first, 0), 1);
  EXPECT_EQ(op->ContourStream->Size(), 16);
  // 13 bytes: the 9-byte header plus one 4-byte cell.
  EXPECT_EQ(op->NetworkGridStream->Size(), 13);
  EXPECT_EQ(op->PerimeterStream->Size(), 8);
  // Series the run did not fill stay empty.
  EXPECT_EQ(op->EngageLineStream->Size(), 0);
  EXPECT_EQ(op->Spiral3Stream->Size(), 0);
  EXPECT_EQ(op->NonLinearStream->Size(), 0);
  // Storing again replaces, never appends.
  StoreNeuralStreams(charts, *op);
  EXPECT_EQ(op->Spiral1Stream->Size(), 264);
}

}  // namespace
}  // namespace wb
