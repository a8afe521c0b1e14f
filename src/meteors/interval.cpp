#include "meteors/interval.h"

#include <cmath>

namespace zerath {

double intervalFromUniform(double u, double mean) {
  const double y = 1 - 0.99999 * u;
  double tail = 1 - y;
  // u = 0 would take the logarithm of 0.  The generator's smallest step
  // above 0 is 2^-53, and for that u, 1 - y is exactly 2^-53 as well, so
  // an argument of 0 is replaced by 2^-53: the longest wait the generator
  // can otherwise give, about 36.7 x mean.
  if (tail <= 0) tail = 0x1.0p-53;
  // tail < 0.99999 for every u < 1, so the wait is at least 1e-5 x mean.
  return std::log(tail) / (-1.0 / mean);
}

double randomInterval(double mean, Random& random) {
  return intervalFromUniform(random.uniform(), mean);
}

}  // namespace zerath
