#pragma once
// One read of a program of the given kind from the fuzzer's bytes.
#include <cstdint>
#include <sstream>
#include <string>

#include "cnc/cnc_reader.h"
#include "model/result_stream.h"

inline void FuzzReadCnc(const std::uint8_t* data, std::size_t size, wb::CncKind kind) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  auto stream = wb::NewResultStream();
  const wb::CncReadResult result = wb::ReadCncProgram(in, kind, *stream);
  if (!result.Warnings.empty()) (void)wb::CncWarningsText(result.Warnings, result.OtherWarnings);
}
