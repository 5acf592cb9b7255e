// The spectrum grid reader: a grid that decodes is finite and encodes to a grid that decodes.
#include "simulation/spectrum_grid.h"

#include <cstdint>
#include <string>

#include "simulation/spectrum_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string problem = wb::CheckSpectrumGrid(bytes);
  (void)wb::ReadSpectrumGridHeader(bytes);
  wb::Spectrogram grid;
  const bool decoded = wb::DecodeSpectrumGrid(bytes, grid);
  if (decoded != problem.empty()) __builtin_trap();
  if (!decoded) return 0;
  wb::Spectrogram back;
  if (!wb::DecodeSpectrumGrid(wb::EncodeSpectrumGrid(grid), back)) __builtin_trap();
  return 0;
}
