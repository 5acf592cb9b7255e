#pragma once
// TPocketData fields by their names, for case files of the command-line harness and tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.h"

namespace wb {

// Sets the named field (the member's name, e.g. "ToolD"); integer fields take only whole
// numbers in their range. The pointer field GeometrySeries has no name here. Returns ""
// when the field was set, else why not.
std::string SetPocketField(TPocketData& pocket, std::string_view name, double value);

// Every named field with its value, in record order.
std::vector<std::pair<std::string_view, double>> PocketFieldValues(const TPocketData& pocket);

}  // namespace wb
