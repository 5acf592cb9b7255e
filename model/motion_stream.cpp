/*
 * Writes and reads the move records of motion streams. Each writer encodes a 20-byte head (kind,
 * feed, X, Y, Z) and, for an arc, a 32-byte tail (centre, axis, R, turns) field by field with
 * PutLE, then appends the result to the stream. MotionReader walks the same layout back with GetLE
 * and keeps its place in position_ between calls to Next.
 */
#include "model/motion_stream.h"

#include "model/byte_io.h"
#include "model/records.h"
#include "model/result_stream.h"

namespace wb {

std::array<std::uint8_t, kMotionRecordSize> EncodeMotionRecord(const TMotionRecord& head) {
  std::array<std::uint8_t, kMotionRecordSize> bytes;
  PutLE(std::span(bytes), 0, head.Kind);
  PutLE(std::span(bytes), 4, head.Feed);
  PutLE(std::span(bytes), 8, head.X);
  PutLE(std::span(bytes), 12, head.Y);
  PutLE(std::span(bytes), 16, head.Z);
  return bytes;
}

std::array<std::uint8_t, kCircleMotionDataSize> EncodeCircleMotionData(
    const TCircleMotionData& arc) {
  std::array<std::uint8_t, kCircleMotionDataSize> bytes;
  const std::span out(bytes);
  PutLE(out, 0, arc.Cx);
  PutLE(out, 4, arc.Cy);
  PutLE(out, 8, arc.Cz);
  PutLE(out, 12, arc.I);
  PutLE(out, 16, arc.J);
  PutLE(out, 20, arc.K);
  PutLE(out, 24, arc.R);
  PutLE(out, 28, arc.Times);
  return bytes;
}

void AppendMotion(ResultStream& stream, const TMotionRecord& head, const TCircleMotionData* arc) {
  const auto headBytes = EncodeMotionRecord(head);
  if (!arc) {
    stream.Write(headBytes);
    return;
  }
  // An arc's head and tail are joined into one 52-byte block and passed in a single Write.
  std::array<std::uint8_t, kMotionRecordSize + kCircleMotionDataSize> both;
  const auto tailBytes = EncodeCircleMotionData(*arc);
  std::copy(headBytes.begin(), headBytes.end(), both.begin());
  std::copy(tailBytes.begin(), tailBytes.end(), both.begin() + kMotionRecordSize);
  stream.Write(both);
}

void WriteLineMotion(TOperationData& operation, float feedPerMinute, float x, float y, float z) {
  // The feed is converted to mm/s. Example: 1200 mm/min is stored as 20.
  AppendMotion(*operation.MotionStream, {kLineMotion, feedPerMinute / 60.0f, x, y, z});
}

void WriteCircleMotion(TOperationData& operation, float feedPerMinute, float x, float y, float z,
                       float cx, float cy, float cz, float i, float j, float k, float r,
                       std::int32_t turns) {
  const TCircleMotionData arc{cx, cy, cz, i, j, k, r, turns};
  AppendMotion(*operation.MotionStream, {kArcMotion, feedPerMinute / 60.0f, x, y, z}, &arc);
}

bool MotionReader::Next(MotionMove& move) {
  // position_ never exceeds bytes_.size(), because it only advances past bytes that were checked,
  // or is set to the size. The subtraction therefore cannot wrap.
  while (bytes_.size() - position_ >= kMotionRecordSize) {
    const auto head = bytes_.subspan(position_, kMotionRecordSize);
    const auto kind = GetLE<std::int32_t>(head, 0);
    if (kind != kLineMotion && kind != kArcMotion) {
      // A head of another kind is skipped as a bare 20 bytes, with no tail assumed.
      position_ += kMotionRecordSize;
      continue;
    }
    const std::size_t tailAt = position_ + kMotionRecordSize;
    if (kind == kArcMotion && bytes_.size() - tailAt < kCircleMotionDataSize) {
      // Moving to the end makes every later call return false as well. In that case move is left
      // unchanged.
      position_ = bytes_.size();
      return false;
    }
    move.Offset = position_;
    move.Head = {kind, GetLE<float>(head, 4), GetLE<float>(head, 8), GetLE<float>(head, 12),
                 GetLE<float>(head, 16)};
    // For a line, move.Arc keeps whatever it held from an earlier call.
    position_ = tailAt;
    if (kind == kArcMotion) {
      const auto tail = bytes_.subspan(tailAt, kCircleMotionDataSize);
      move.Arc = {GetLE<float>(tail, 0),  GetLE<float>(tail, 4),        GetLE<float>(tail, 8),
                  GetLE<float>(tail, 12), GetLE<float>(tail, 16),       GetLE<float>(tail, 20),
                  GetLE<float>(tail, 24), GetLE<std::int32_t>(tail, 28)};
      position_ += kCircleMotionDataSize;
    }
    return true;
  }
  // A remainder of 1 to 19 bytes ends the read without advancing position_.
  return false;
}

}  // namespace wb
