#pragma once
// The pocket and operation records: native structs for work in memory. Their fixed
// little-endian file images (288 and 104 bytes) are made by record_codec.h.

#include <array>
#include <cstdint>
#include <memory>

namespace chart {
class Series;
}

namespace wb {

class ResultStream;

// TPocketData.Flags: the kinds of results a pocket has. The same bits are the
// invalidation mask and the conflict mask of the Parameters page.
namespace PocketFlags {
inline constexpr std::int32_t kHostPath = 1;
inline constexpr std::int32_t kNeuralPath = 2;
inline constexpr std::int32_t kEmulation = 4;
inline constexpr std::int32_t kDeflection = 8;
inline constexpr std::int32_t kEditCopy = 16;  // the Parameters page's edit buffer
}  // namespace PocketFlags

// TOperationData.Status.
namespace OperationStatus {
inline constexpr std::uint32_t kStageMask = 0x7;    // stage reached
inline constexpr std::uint32_t kFailedMask = 0x38;  // stage that failed, as stage × 8
inline constexpr std::uint32_t kStartsInsideBody = 0x40;
inline constexpr std::uint32_t kLeftRaster = 0x80;
inline constexpr std::uint32_t kFeedLowered = 0x100;

inline constexpr std::uint32_t kStageNone = 0;
inline constexpr std::uint32_t kStageToolPath = 1;
inline constexpr std::uint32_t kStageEmulation = 2;
inline constexpr std::uint32_t kStageDeflection = 3;

inline constexpr std::uint32_t Stage(std::uint32_t status) { return status & kStageMask; }
inline constexpr std::uint32_t FailedStage(std::uint32_t status) {
  return (status & kFailedMask) >> 3;
}
}  // namespace OperationStatus

// Value-initialise (TPocketData{}) for a new record: every field and padding byte 0.
struct TPocketData {
  std::int32_t Flags = 0;
  std::uint32_t FeatureTag = 0;
  std::int32_t Kind = 0;  // 1 rectangular, 2 cylindrical, 3 general
  double Area = 0;        // mm²
  double Depth = 0;       // mm
  double CornerRadius = 0;
  double FloorRadius = 0;
  double TaperAngle = 0;  // degrees
  std::uint32_t FloorFaceTag = 0;
  std::uint32_t OperationTag = 0;
  std::uint32_t ToolTag = 0;
  std::uint32_t GeometryTag = 0;
  chart::Series* GeometrySeries = nullptr;  // floor contours; freed with the pocket
  double ToolD = 0;
  double ToolL = 0;
  double ToolFL = 0;
  double ToolR1 = 0;
  std::int32_t ToolZ = 0;
  std::int32_t CutSpeedAuto = 0;
  double CutSpeed = 0;  // m/min
  std::int32_t ToothFeedAuto = 0;
  double ToothFeed = 0;  // mm
  double TableFeed = 0;  // mm/min
  std::int32_t CutDepthAuto = 0;
  std::int32_t CutDepth = 0;  // % of D
  std::int32_t CutStepAuto = 0;
  std::int32_t CutStep = 0;  // % of D
  std::int32_t SafetyDistanceAuto = 0;
  double SafetyDistance = 0;  // mm
  std::int32_t EngagesTypeAuto = 0;
  std::int32_t EngagesType = 0;
  std::int32_t EngagesAngle = 0;   // degrees
  std::int32_t EngagesSpiral = 0;  // % of D
  std::int32_t FilletsTypeAuto = 0;
  std::int32_t FilletsType = 0;
  double FilletsRadius = 0;        // mm
  std::int32_t MaterialIndex = 0;  // outside 0..16: no material
  double Rapid = 0;                // mm/min
  std::int32_t SpindelResonance = 0;
  double SpindelFreq = 0;   // Hz
  double SpindelFrict = 0;  // damping
  std::int32_t BlankResonance = 0;
  double BlankFreq = 0;
  double BlankFrict = 0;
  double ToolMaterialYoung = 0;  // kgf/mm²

  // The seven 4-byte padding slots of the file image (offsets 12, 76, 132, 172, 220,
  // 236, 260), kept so that a loaded record is saved again byte for byte.
  std::array<std::uint8_t, 28> Padding{};

  friend bool operator==(const TPocketData&, const TPocketData&) = default;
};

// The rapid feed a pocket, a tool path or a CNC program takes when none is given (mm/min).
inline constexpr double kDefaultRapidFeed = 15000.0;
// A rapid feed that is not a positive number becomes the default.
double RapidFeedOrDefault(double rapid);

// One strategy applied to one pocket. Made by NewOperation; owns its twelve streams.
struct TOperationData {
  TOperationData();
  ~TOperationData();
  TOperationData(const TOperationData&) = delete;
  TOperationData& operator=(const TOperationData&) = delete;

  std::uint32_t Status = 0;
  TPocketData* Pocket = nullptr;
  std::int32_t ConstIndex = 0;
  std::int32_t Code = 0;
  std::int32_t HostParam1 = 0;
  std::int32_t HostParam2 = 0;
  std::int32_t HostParam3 = 0;
  std::unique_ptr<ResultStream> NetworkGridStream;
  std::unique_ptr<ResultStream> ContourStream;
  std::unique_ptr<ResultStream> EngageLineStream;
  std::unique_ptr<ResultStream> Spiral1Stream;
  std::unique_ptr<ResultStream> Spiral2Stream;
  std::unique_ptr<ResultStream> Spiral3Stream;
  std::unique_ptr<ResultStream> PerimeterStream;
  std::unique_ptr<ResultStream> NonLinearStream;
  std::unique_ptr<ResultStream> MotionStream;
  std::unique_ptr<ResultStream> EmulationImageStream;
  std::unique_ptr<ResultStream> ForceSampleStream;
  double Duration = -1.0;  // s; -1 when not emulated
  std::unique_ptr<ResultStream> SpectrumGridStream;
  double WindowShift = 1.0;     // s
  double MaxDeflection = -1.0;  // mm; -1 when not computed

  std::array<std::uint8_t, 4> Padding{};  // offset 84 of the file image
};

// The twelve stream fields in the order of the file image (offsets 28..68, then 80).
using OperationStreamField = std::unique_ptr<ResultStream> TOperationData::*;
inline constexpr std::array<OperationStreamField, 12> kOperationStreams = {
    &TOperationData::NetworkGridStream, &TOperationData::ContourStream,
    &TOperationData::EngageLineStream,  &TOperationData::Spiral1Stream,
    &TOperationData::Spiral2Stream,     &TOperationData::Spiral3Stream,
    &TOperationData::PerimeterStream,   &TOperationData::NonLinearStream,
    &TOperationData::MotionStream,      &TOperationData::EmulationImageStream,
    &TOperationData::ForceSampleStream, &TOperationData::SpectrumGridStream,
};

// A new operation of row constIndex of OperationTable (0..8) for the pocket: status 0,
// the row's code and host parameters, twelve empty plain streams, duration -1, window
// shift 1 and deflection -1. An index outside the table keeps code and parameters 0.
std::unique_ptr<TOperationData> NewOperation(TPocketData* pocket, std::int32_t constIndex);

}  // namespace wb
