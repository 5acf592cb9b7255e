#pragma once
// Reading numbers typed by the user with either decimal separator, and the two validity
// tests every numeric edit uses.

#include <string_view>

namespace text {

// The number in a text typed by the user, or a quiet NaN. Either decimal separator is
// taken: the first "," becomes "." when the UI separator is "." and the first "." becomes
// "," when it is ","; then the strict parser of the UI locale reads it.
double StrToFloatLoose(std::string_view text);

// x is a number and x > 0 (infinity counts).
bool IsPositiveValue(double x);
// x is a number and x >= 0.
bool IsNonNegativeValue(double x);

}  // namespace text
