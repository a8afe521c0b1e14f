#include <algorithm>

#include "activities/activities.h"
#include "platform/rounding.h"

namespace zerath {

// A tick stands for `speed` hundredths of a second, so 100 / rate / speed
// ticks pass between two meteors on average.
int16_t rateToInterval(double rate, int16_t speed) {
  const int32_t ticks = roundToInt((100.0 / rate) / speed);
  // Every rate the dialogues accept or draw keeps this within 1..1000; the
  // bounds only guard the 16-bit field.
  return static_cast<int16_t>(std::clamp<int32_t>(ticks, 1, INT16_MAX));
}

// The product of two uniform draws makes low rates far more frequent than
// high ones, as they are at the sky.
double randomTestRate(Random& random, int16_t speed) {
  const double u1 = random.uniform();
  const double u2 = random.uniform();
  return (u1 * u2 * 999 / speed + 1) / 10;
}

}  // namespace zerath
