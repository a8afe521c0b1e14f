#include "meteors/interval.h"

#include <cmath>
#include <limits>

#include "platform/rounding.h"

namespace zerath {

int32_t intervalFromUniform(double u, int32_t mean) {
  const double y = 1 - 0.99999 * u;
  double tail = 1 - y;
  // u = 0 would take the logarithm of 0.  The generator's smallest step
  // above 0 is 2^-53, and for that u, 1 - y is exactly 2^-53 as well, so
  // an argument of 0 is replaced by 2^-53: the longest wait the generator
  // can otherwise give, about 36.7 x mean.
  if (tail <= 0) tail = 0x1.0p-53;
  const double wait = std::log(tail) / (-1.0 / mean);
  // Means far beyond any the program uses could leave the 32-bit range.
  if (!(wait >= 0)) return 0;
  if (wait >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return roundToInt(wait);
}

int32_t randomInterval(int32_t mean, Random& random) {
  return intervalFromUniform(random.uniform(), mean);
}

}  // namespace zerath
