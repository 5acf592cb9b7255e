#pragma once
// Motion streams built move by move, and programs written to text, for the CNC tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cnc/cnc_writer.h"
#include "model/motion_stream.h"

namespace cnc_test {

struct Motions {
  std::vector<std::uint8_t> bytes;

  // Feed in mm/min, as the host gives it.
  Motions& Line(float feedPerMinute, float x, float y, float z) {
    const auto head = wb::EncodeMotionRecord({wb::kLineMotion, feedPerMinute / 60.0f, x, y, z});
    bytes.insert(bytes.end(), head.begin(), head.end());
    return *this;
  }
  Motions& Arc(float feedPerMinute, float x, float y, float z, wb::TCircleMotionData arc) {
    const auto head = wb::EncodeMotionRecord({wb::kArcMotion, feedPerMinute / 60.0f, x, y, z});
    const auto tail = wb::EncodeCircleMotionData(arc);
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return *this;
  }
};

inline std::string Program(const std::vector<std::uint8_t>& motions, wb::CncKind kind,
                           double rapid = 15000, double epsilon = 0) {
  std::ostringstream out;
  wb::CncWriteOptions options;
  options.Kind = kind;
  options.RapidFeed = rapid;
  options.Epsilon = epsilon;
  wb::WriteCncProgram(motions, out, options);
  return out.str();
}

}  // namespace cnc_test
