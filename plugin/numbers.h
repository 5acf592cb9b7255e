#pragma once
// Numbers in the host's texts (CLSF records, parameter expressions): "." as the decimal
// point whatever the locale, read as printf's "%f" reads them.

#include <cstddef>
#include <string_view>

namespace plugin {

// A number at `pos` (leading blanks skipped); advances `pos` past it. Non-finite numbers
// and numbers out of range are refused.
bool ScanReal(std::string_view text, std::size_t& pos, float& value);
bool ScanReal(std::string_view text, std::size_t& pos, double& value);

// The value of a parameter expression: the number after its first "=", or at its start when
// it has none; 0 when there is no number there.
double ExpressionValue(std::string_view text);

}  // namespace plugin
