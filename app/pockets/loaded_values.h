#pragma once
// Values read from a results file pass the checks a typed value passes; a refused one is
// logged, never shown. Shared by the Setup values of the results keys and the pocket records
// of the Parameters page.

#include <string>
#include <string_view>

namespace wb {

// A value read from a results file is taken only when it is a finite number above 0.
bool IsLoadablePositive(double value);
// The log line of a value read from a results file and refused: its name in the genitive, the
// value, whose it is ("" for the Setup values saved with the results) and the value kept.
std::string LoadedValueRefusal(std::string_view name, double refused, std::string_view whose,
                               double kept);

}  // namespace wb
