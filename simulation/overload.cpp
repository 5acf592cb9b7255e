/*
 * Lowers overloaded feeds and writes them back into the motion stream: LowerOverloadedFeeds scales
 * rows in place, then RewriteMotionFeeds copies the stream record by record and gives each move
 * the lowest feed of its rows. A single row index walks forward only, so rows must come in
 * ascending MotionPos order.
 */
#include "simulation/overload.h"

#include <algorithm>
#include <cmath>

#include "model/byte_io.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"

namespace wb {
namespace {
constexpr double kSpeedTolerance = 1e-12;  // mm/s
}

bool LowerOverloadedFeeds(std::span<TForceDataItem> rows, double exponent) {
  bool lowered = false;
  for (TForceDataItem& row : rows) {
    if (row.ForceRatio > 1.0) {
      // Example: ratio 1.1 with exponent 1 multiplies the feed by 0.99 / 1.1 = 0.9.
      row.Feed *= std::pow(0.99 / row.ForceRatio, exponent);
      lowered = true;
    }
  }
  return lowered;
}

void RewriteMotionFeeds(ResultStream& motion, std::span<const TForceDataItem> rows,
                        double rapidSpeed) {
  const std::vector<std::uint8_t> bytes = motion.PlainCopy();
  std::vector<std::uint8_t> rewritten;
  rewritten.reserve(bytes.size());
  const std::span<const std::uint8_t> in(bytes);
  std::size_t r = 0;
  std::size_t pos = 0;
  while (bytes.size() - pos >= kMotionRecordSize) {
    const std::size_t p = pos;
    const auto kind = GetLE<std::int32_t>(in, p);
    std::size_t length = kMotionRecordSize;
    if (kind == kArcMotion) {
      // An arc whose circle data would run past the end stops the copy.
      if (bytes.size() - p - kMotionRecordSize < kCircleMotionDataSize) break;
      length += kCircleMotionDataSize;
    }
    pos += length;
    const std::size_t at = rewritten.size();
    rewritten.insert(rewritten.end(), bytes.begin() + p, bytes.begin() + p + length);
    const auto position = static_cast<std::int64_t>(p);
    // A move with no rows keeps its bytes unchanged.
    if (r >= rows.size() || rows[r].MotionPos > position) continue;
    while (r < rows.size() && rows[r].MotionPos < position) ++r;
    const auto feed = GetLE<float>(in, p + kMotionFeedOffset);
    // A feed of 0 or below stands for rapid, so the row feeds are compared against the rapid
    // speed.
    double speed = feed > 0 ? feed : rapidSpeed;
    for (; r < rows.size() && rows[r].MotionPos == position; ++r) {
      speed = std::min(speed, rows[r].Feed);
    }
    // A speed still at the rapid speed is stored as 0, so the move stays rapid.
    if (std::fabs(speed - rapidSpeed) < kSpeedTolerance) speed = 0;
    if (std::fabs(feed - speed) > kSpeedTolerance) {
      PutLE(std::span(rewritten), at + kMotionFeedOffset, static_cast<float>(speed));
    }
  }
  motion.Clear();
  motion.Write(rewritten);
}

}  // namespace wb
