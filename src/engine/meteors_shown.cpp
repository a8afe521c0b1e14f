#include "engine/meteors_shown.h"

#include <algorithm>
#include <cmath>

namespace zerath {

void addOne(MeteorsShown& shown, ShownPool pool) {
  switch (pool) {
    case ShownPool::Shower: ++shown.shower; break;
    case ShownPool::Sporadic: ++shown.sporadic; break;
    case ShownPool::Bright: ++shown.bright; break;
  }
}

// Tick t closes the simulated moment t * speed hundredths of a second; what
// arrives in it belongs to the minute that moment ends, and to the window
// of that minute's mark at m:30:00 when it lies within 6 s of it.
void ShownTally::count(ShownPool pool, int32_t tick, int16_t speed, bool continuous) {
  addOne(run, pool);
  if (!continuous || tick < 1) return;
  const int64_t hundredths = int64_t{tick} * speed;
  const int m = static_cast<int>(std::min<int64_t>((hundredths - 1) / 6000, kMinutes - 1));
  addOne(minute[static_cast<size_t>(m)], pool);
  const double fromMark = std::fabs(static_cast<double>(hundredths - (int64_t{m} * 6000 + 3000)));
  if (fromMark <= kMarkWindowSeconds * 100) addOne(nearMark[static_cast<size_t>(m)], pool);
}

double overlapSeconds(double from, double to, double elapsed) {
  return std::max(0.0, std::min(to, elapsed) - std::max(from, 0.0));
}

}  // namespace zerath
