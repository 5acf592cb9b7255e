// The bitmap reader; what it accepts is written back and read again.
#include <cstdint>
#include <vector>

#include "platform/avi/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const avi::Dib dib = avi::Dib::FromBmp({data, size});
    const std::vector<std::uint8_t> image = dib.ToBmp();
    const avi::Dib back = avi::Dib::FromBmp(image);
    if (back.Width() != dib.Width() || back.Height() != dib.Height()) __builtin_trap();
  } catch (const avi::BadBitmap&) {
  }
  return 0;
}
