#pragma once
// The pocket description a host fills and passes by pointer to AddPocket. Its layout is
// the boundary itself, so this one struct is laid out to match the 76 bytes exactly.

#include <cstddef>
#include <cstdint>

namespace wb {

#pragma pack(push, 4)
struct THostPocketData {
  std::int32_t Reserved;
  std::uint32_t FeatureTag;
  std::int32_t Kind;  // 1 rectangular, 2 cylindrical, 3 general
  std::int32_t Padding12;
  double Area;          // mm², whatever the host's unit
  double Depth;         // host length unit
  double CornerRadius;  // host length unit
  double FloorRadius;   // host length unit
  double TaperAngle;    // degrees
  std::uint32_t FloorFaceTag;
  std::uint32_t OperationTag;
  std::uint32_t ToolTag;
  std::uint32_t GeometryTag;
  std::uint32_t GeometrySeries;  // out: handle of the pocket's contour series
};
#pragma pack(pop)

static_assert(sizeof(THostPocketData) == 76);
static_assert(offsetof(THostPocketData, FeatureTag) == 4);
static_assert(offsetof(THostPocketData, Kind) == 8);
static_assert(offsetof(THostPocketData, Area) == 16);
static_assert(offsetof(THostPocketData, Depth) == 24);
static_assert(offsetof(THostPocketData, CornerRadius) == 32);
static_assert(offsetof(THostPocketData, FloorRadius) == 40);
static_assert(offsetof(THostPocketData, TaperAngle) == 48);
static_assert(offsetof(THostPocketData, FloorFaceTag) == 56);
static_assert(offsetof(THostPocketData, OperationTag) == 60);
static_assert(offsetof(THostPocketData, ToolTag) == 64);
static_assert(offsetof(THostPocketData, GeometryTag) == 68);
static_assert(offsetof(THostPocketData, GeometrySeries) == 72);

}  // namespace wb
