#include "activities/activities.h"

namespace zerath {

// A tick stands for `speed` hundredths of a second, so 100 / rate / speed
// ticks pass between two meteors on average.  Unrounded, so that the sky
// shows the rate that was named.  The rates the dialogues accept or draw
// (0.1 up to 100 / speed, a test's up to just above it) give 1000 down to
// just under 1 tick.
double rateToInterval(double rate, int16_t speed) { return (100.0 / rate) / speed; }

// The product of two uniform draws makes low rates far more frequent than
// high ones, as they are at the sky.
double randomTestRate(Random& random, int16_t speed) {
  const double u1 = random.uniform();
  const double u2 = random.uniform();
  return (u1 * u2 * 999 / speed + 1) / 10;
}

}  // namespace zerath
