#pragma once
#include "core/random.h"

namespace zerath {

// An exponentially distributed waiting time in ticks for the given mean (a
// positive real), unrounded: -mean ln(0.99999 u).  Always finite and above
// 0, so that a schedule built from these waits moves forward.  Draws one
// uniform value.
double randomInterval(double mean, Random& random);

// The same interval for a given uniform value u in [0, 1); u = 0 gives the
// interval of the generator's smallest step, 2^-53.
double intervalFromUniform(double u, double mean);

}  // namespace zerath
