#pragma once
// The eight network result streams of a neural operation: byte images of the network
// charts' series, stored into the operation when the planner ends.

#include <cstdint>
#include <span>
#include <vector>

#include "neural/neural_observer.h"

namespace wb {

struct TOperationData;

// int32 NumX, int32 NumZ, uint8 NonNegative, then one rounded int32 per value in the
// order of filling.
std::vector<std::uint8_t> WriteColorGridData(const NeuralGridData& grid);
// Per arrow: int32 start X, start Y, end X, end Y, rounded; in ascending start X, ties in
// insertion order.
std::vector<std::uint8_t> WriteArrowSeriesData(std::span<const ChartArrow> arrows);
// Per point: int32 X, int32 Y, rounded; in ascending X, ties in insertion order.
std::vector<std::uint8_t> WriteSeriesInt(std::span<const ChartPoint> points);
// Per point: single X, single Y; in ascending X, ties in insertion order.
std::vector<std::uint8_t> WriteSeriesSingle(std::span<const ChartPoint> points);

// Stores the eight images into the operation's network streams (compressed above 256
// bytes). Throws std::bad_alloc when a stream cannot grow.
void StoreNeuralStreams(const NeuralCharts& charts, TOperationData& operation);

// What a planner wrote into `from` (made by NewOperation, its network streams null) written
// into `to` as the planner would have: the motions appended at the motion stream's position,
// and the network streams it stored, stored.
void CopyPlannerResults(const TOperationData& from, TOperationData& to);

}  // namespace wb
