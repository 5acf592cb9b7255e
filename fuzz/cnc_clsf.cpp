// The CNC page's CLSF reader.
#include "fuzz/cnc_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzReadCnc(data, size, wb::CncKind::kClsf);
  return 0;
}
