#pragma once
// round(z) of the program: nearest integer, halves to the even neighbour
// (round(2.5) = 2, round(3.5) = 4).  nearbyint follows the floating-point
// rounding mode, which the program never changes from round-to-nearest-even.
#include <cmath>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zerath {

inline double roundHalfEven(double z) { return std::nearbyint(z); }
// On x86-64 the conversion instruction itself rounds by the rounding mode,
// in one instruction instead of a call into the maths library: the meteors
// round four times per segment they paint.
inline int32_t roundToInt(double z) {
#ifdef __SSE2__
  return _mm_cvtsd_si32(_mm_set_sd(z));
#else
  return static_cast<int32_t>(std::nearbyint(z));
#endif
}

}  // namespace zerath
