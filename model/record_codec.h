#pragma once
// File images of the records: little endian, field by field at fixed offsets, padding
// kept. Pointer slots are written as 0 and ignored on reading.

#include <array>
#include <cstdint>
#include <span>

#include "model/records.h"

namespace wb {

inline constexpr std::size_t kPocketImageSize = 288;
inline constexpr std::size_t kOperationImageSize = 104;

using PocketImage = std::array<std::uint8_t, kPocketImageSize>;
using OperationImage = std::array<std::uint8_t, kOperationImageSize>;

PocketImage EncodePocket(const TPocketData& pocket);
// Fills every field but GeometrySeries, which stays as it is.
void DecodePocket(std::span<const std::uint8_t, kPocketImageSize> image, TPocketData& pocket);

OperationImage EncodeOperation(const TOperationData& operation);
// Fills every field but Pocket and the streams, which stay as they are.
void DecodeOperation(std::span<const std::uint8_t, kOperationImageSize> image,
                     TOperationData& operation);

}  // namespace wb
