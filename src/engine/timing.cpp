#include "engine/timing.h"

#include <algorithm>

#include "core/rounding.h"

namespace zerath {

namespace {
// Delays are 16-bit; a measurement far beyond any real machine must not
// wrap around into a positive wait.
int16_t clampToDelay(double z) {
  return static_cast<int16_t>(std::clamp(roundHalfEven(z), -32768.0, 32767.0));
}
}  // namespace

// The tenths of a millisecond are spread over ten ticks: the ticks whose
// number ends in 0 .. (D mod 10) - 1 wait one millisecond more.
int pacingMillis(int16_t tickDelay, int32_t tick) {
  int extra = (tick % 10) < (tickDelay % 10) ? 1 : 0;
  return tickDelay / 10 + extra;
}

void pacingWait(World& world) {
  int ms = pacingMillis(world.tickDelay, world.currentTick);
  // A tick stands for speed hundredths of a second of real time.
  world.platform.clock.paceTick(ms, int64_t{10000} * world.options.speed);
}

// 1 / M is the expected number of new shower meteors per tick, so the delay
// moves from the loaded one (M = 1) towards the idle one as M grows.
// Means below 1 (rates a hair above 100 / speed per second) lie beyond the
// loaded measurement and keep its delay.
int16_t loadWeightedDelay(int16_t idleDelay, int16_t loadedDelay, double meanInterval) {
  double m = std::max(meanInterval, 1.0);
  double idle = idleDelay, loaded = loadedDelay;
  return clampToDelay(loaded + roundHalfEven((1.0 - 1.0 / m) * (idle - loaded)));
}

// (2000 - d) x 10 ms spread over 2000 / speed ticks, in tenths of a
// millisecond: the wait that stretches the measured stretch to 20 s.
int16_t calibrationDelay(int16_t speed, double d) {
  return clampToDelay(speed * (1000.0 - d / 2.0) / 10.0);
}

}  // namespace zerath
