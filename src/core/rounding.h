#pragma once
// round(z) of the program: nearest integer, halves to the even neighbour
// (round(2.5) = 2, round(3.5) = 4).  nearbyint follows the floating-point
// rounding mode, which the program never changes from round-to-nearest-even.
#include <cmath>
#include <cstdint>

namespace zerath {

inline double roundHalfEven(double z) { return std::nearbyint(z); }
inline int32_t roundToInt(double z) { return static_cast<int32_t>(std::nearbyint(z)); }

}  // namespace zerath
