#include "platform/posix/real_clock.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

TEST(RealClock, LocalTimeAndDateAreInRange) {
  RealClock clock;
  const TimeOfDay t = clock.timeOfDay();
  EXPECT_GE(t.hour, 0);
  EXPECT_LE(t.hour, 23);
  EXPECT_GE(t.minute, 0);
  EXPECT_LE(t.minute, 59);
  EXPECT_GE(t.second, 0);
  EXPECT_LE(t.second, 60);  // a leap second
  EXPECT_GE(t.hundredth, 0);
  EXPECT_LE(t.hundredth, 99);
  const Date d = clock.today();
  EXPECT_GE(d.year, 2020);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, 31);
}

// Correctness, not speed: a wait never ends before its deadline, and a wait
// of nothing does not sleep at all.
TEST(RealClock, WaitNeverEndsEarly) {
  RealClock clock;
  const int64_t before = clock.monotonicMicros();
  clock.waitMillis(3);
  const int64_t after = clock.monotonicMicros();
  EXPECT_GE(after - before, 3000);
  clock.waitMillis(0);
  clock.waitMillis(-5);
  EXPECT_GE(clock.monotonicMicros(), after);
}

TEST(RealClock, SeedsDifferFromCallToCall) {
  RealClock clock;
  EXPECT_NE(clock.randomSeed(), clock.randomSeed());
}

// A given seed (a fixed sky for tests) replaces the clock's, every time,
// 0 included.
TEST(RealClock, GivenSeedIsHandedOutInsteadOfTheClocks) {
  for (uint64_t seed : {uint64_t{0}, uint64_t{7}, UINT64_MAX}) {
    RealClock clock(seed);
    EXPECT_EQ(clock.randomSeed(), seed);
    EXPECT_EQ(clock.randomSeed(), seed);
  }
}

}  // namespace
}  // namespace zerath
