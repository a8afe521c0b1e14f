#pragma once
#include <cstdint>

#include "platform/random.h"

namespace zerath {

// An exponentially distributed waiting time in whole ticks for the given
// mean (at least 1); 0 or more.  Draws one uniform value.
int32_t randomInterval(int32_t mean, Random& random);

}  // namespace zerath
