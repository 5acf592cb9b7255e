// CLSF files of the stand-in host: written from a generated path, read back by tests.
#pragma once

#include <string>
#include <vector>

#include "nxopen/standin.h"

namespace nxopen {

struct ClsfHeader {
  std::string operation, tool;
  double toolDiameter = 0, toolCornerRadius = 0;
};

// Writes moves (in part units) scaled by scale into file, feeds as "MMPM" or "IPM" (inch).
// Answers an empty text or why the file cannot be written.
std::string WriteClsf(const std::string& file, const ClsfHeader& header,
                      const std::vector<PathMove>& moves, double scale, bool inch);

}  // namespace nxopen
