#pragma once
#include <cstdint>

#include "platform/random.h"

namespace zerath {

// An exponentially distributed waiting time in whole ticks for the given
// mean (at least 1); 0 or more.  Draws one uniform value.
int32_t randomInterval(int32_t mean, Random& random);

// The same interval for a given uniform value u in [0, 1); u = 0 gives the
// interval of the generator's smallest step, 2^-53.
int32_t intervalFromUniform(double u, int32_t mean);

}  // namespace zerath
