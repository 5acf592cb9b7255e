#pragma once
// Motion streams: moves without header or count, each a 20-byte head, arcs followed by a
// 32-byte tail. Coordinates in mm, feed in mm/s (0 marks a host rapid move).

#include <array>
#include <cstdint>
#include <span>

namespace wb {

class ResultStream;
struct TOperationData;

inline constexpr std::int32_t kLineMotion = 1;
inline constexpr std::int32_t kArcMotion = 2;
inline constexpr std::size_t kMotionRecordSize = 20;
inline constexpr std::size_t kCircleMotionDataSize = 32;
inline constexpr std::size_t kMotionFeedOffset = 4;  // where a head keeps its feed

struct TMotionRecord {
  std::int32_t Kind = 0;
  float Feed = 0;  // mm/s
  float X = 0;
  float Y = 0;
  float Z = 0;
};

struct TCircleMotionData {
  float Cx = 0, Cy = 0, Cz = 0;  // centre
  float I = 0, J = 0, K = 0;     // axis
  float R = 0;
  std::int32_t Times = 1;  // turns; 1 is a plain arc
};

std::array<std::uint8_t, kMotionRecordSize> EncodeMotionRecord(const TMotionRecord& head);
std::array<std::uint8_t, kCircleMotionDataSize> EncodeCircleMotionData(
    const TCircleMotionData& arc);

// Appends one move at the stream's position (the end, after the previous write). The
// feed is stored as given: callers holding a per-minute feed use the writers below.
void AppendMotion(ResultStream& stream, const TMotionRecord& head,
                  const TCircleMotionData* arc = nullptr);

// The workers of the AddLineMotion and AddCircleMotion exports: the feed per minute is
// divided by 60 in single precision; nothing else is converted or checked.
void WriteLineMotion(TOperationData& operation, float feedPerMinute, float x, float y, float z);
void WriteCircleMotion(TOperationData& operation, float feedPerMinute, float x, float y, float z,
                       float cx, float cy, float cz, float i, float j, float k, float r,
                       std::int32_t turns);

struct MotionMove {
  std::size_t Offset = 0;  // of the head in the stream
  TMotionRecord Head;
  TCircleMotionData Arc;  // valid when Head.Kind is kArcMotion
  bool IsArc() const { return Head.Kind == kArcMotion; }
};

// The one reader of motion streams. Yields lines and arcs; a head of any other kind is
// passed over as 20 bytes. Stops when fewer than 20 bytes are left, and at an arc whose
// tail is cut off (that arc is dropped).
class MotionReader {
 public:
  explicit MotionReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Next(MotionMove& move);
  std::size_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace wb
