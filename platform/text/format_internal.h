#pragma once
// Helpers shared by the formatting sources; not for use outside platform/text.

#include <string>

namespace text {

// Fixed notation with `decimals` decimals, digit groups when asked ("%f", "%n").
std::string FixedText(double value, int decimals, bool grouping);

}  // namespace text
