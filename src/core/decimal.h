#pragma once
// Decimal text to the nearest double, halves to the even neighbour, the same
// under every locale and on every standard library (some lack a
// floating-point from_chars).  The caller checks the grammar; this converts.
#include <string_view>

namespace zerath {

// digits: decimal digits with at most one '.' anywhere among them (either
// side of it may be empty); the value is digits x 10^exponent10.  Anything
// else in digits gives false.  A value too large for a double gives false;
// one too small for the smallest subnormal becomes 0.
bool decimalToDouble(std::string_view digits, long exponent10, double& value);

}  // namespace zerath
