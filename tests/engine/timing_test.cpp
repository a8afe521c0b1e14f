/*
 * Checks how a delay counted in tenths of a millisecond per tick becomes whole-millisecond waits,
 * and how such delays are computed. pacingMillis is tested alone first, then through pacingWait on
 * the fixture's world and clock. The last two tests compare loadWeightedDelay and calibrationDelay
 * with tables of expected values.
 */
#include "engine/timing.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zerath {
namespace {

TEST(Pacing, TenConsecutiveTicksWaitTheDelayInMilliseconds) {
  for (int16_t delay : {0, 1, 9, 10, 57, 99, 100, 123, 300}) {
    // Only 1000 is a multiple of ten; the other starts cross into the next ten, so the sum must
    // not depend on where the ten ticks begin.
    for (int32_t first : {1, 7, 1000, 12345}) {
      int sum = 0;
      for (int32_t t = first; t < first + 10; ++t) sum += pacingMillis(delay, t);
      EXPECT_EQ(sum, delay) << "delay " << delay << " from tick " << first;
    }
  }
}

TEST(Pacing, FiftySevenTenthsWaitSixOnTicksEndingInZeroToSix) {
  // Seven waits of 6 and three of 5 make 57.
  for (int32_t t = 20; t < 30; ++t) EXPECT_EQ(pacingMillis(57, t), t % 10 <= 6 ? 6 : 5) << t;
}

TEST(Pacing, WaitGoesToTheClockAndNoneDuringTheCalibration) {
  test_support::EngineSetup s;
  // Tick 13 ends in 3, so a delay of 57 waits 6 ms here, 6000 microseconds.
  s.world.currentTick = 13;
  s.world.tickDelay = 57;
  int64_t before = s.tp.clock.monotonicMicros();
  pacingWait(s.world);
  EXPECT_EQ(s.tp.clock.monotonicMicros() - before, 6000);
  s.world.tickDelay = 0;
  pacingWait(s.world);
  EXPECT_EQ(s.tp.clock.monotonicMicros() - before, 6000);
}

TEST(LoadWeightedDelay, MovesFromLoadedTowardsIdle) {
  struct Case {
    int16_t idle, loaded;
    int32_t mean;
    int16_t expected;
  };
  // Expected is loaded + round((1 - 1 / mean) * (idle - loaded)).
  const Case cases[] = {
      {100, 60, 1, 60},     // one meteor a tick: the loaded delay
      {100, 60, 100, 100},  // 60 + round(0.99 * 40) = 60 + round(39.6)
      {100, 40, 2, 70},     // halfway
      {95, 20, 4, 76},      // 20 + round(0.75 * 75) = 20 + round(56.25)
      {101, 100, 2, 100},   // 100 + round(0.5): halves go to the even neighbour
      {103, 100, 2, 102},   // 100 + round(1.5)
      {300, 300, 7, 300},
  };
  for (const Case& c : cases)
    EXPECT_EQ(loadWeightedDelay(c.idle, c.loaded, c.mean), c.expected)
        << c.idle << " " << c.loaded << " " << c.mean;
}

TEST(CalibrationDelay, StretchesTheMeasurementToTwentySeconds) {
  struct Case {
    int16_t speed;
    double d;
    int16_t expected;
  };
  // Expected is speed * (2000 - d) / 20, rounded and held at the int16_t minimum: {3, 1} gives
  // 299.85, hence 300.
  const Case cases[] = {
      {1, 0, 100},      {2, 0, 200},   {3, 0, 300},    // a machine that takes no time
      {1, 2000, 0},     {3, 2000, 0},                  // just fast enough
      {1, 2100, -5},    {1, 1000, 50}, {2, 999, 100},  // 2 * 500.5 / 10 = 100.1
      {3, 1, 300},      {1, 2001, 0},                  // round(-0.05) is 0
      {1, 1e9, -32768},                                // no wrap-around into a wait
  };
  for (const Case& c : cases)
    EXPECT_EQ(calibrationDelay(c.speed, c.d), c.expected) << c.speed << " " << c.d;
}

}  // namespace
}  // namespace zerath
