// The machine program reader; the length's parity picks the ".drl" or ".stp" form, so that
// the fixtures serve as seeds unchanged.
#include "fuzz/cnc_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzReadCnc(data, size, (size & 1) ? wb::CncKind::kStp : wb::CncKind::kDrl);
  return 0;
}
