#include <gtest/gtest.h>

#include "activities/activities.h"

namespace zerath {
namespace {

TEST(RateToInterval, TicksPerMeteorUnrounded) {
  struct Case {
    double rate;
    int16_t speed;
    double interval;
  };
  // Rates between whole numbers of ticks keep their own interval: 40 and
  // 60 per second are no longer both shown as 50.
  const Case cases[] = {
      {0.1, 1, 1000}, {0.1, 2, 500},       {0.1, 3, 1000.0 / 3},
      {100, 1, 1},    {50, 2, 1},          {33.33, 3, 100 / 99.99},
      {40, 1, 2.5},   {60, 1, 100.0 / 60}, {99.9, 1, 100 / 99.9},
      {12.5, 2, 4},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(rateToInterval(c.rate, c.speed), c.interval) << c.rate << " at " << c.speed;
}

TEST(RandomTestRate, IsTheProductOfTwoDrawsWithinItsRange) {
  for (int16_t speed = 1; speed <= 3; ++speed) {
    Random random(11), twin(11);
    const double ceiling = (999.0 / speed + 1) / 10;
    for (int i = 0; i < 2000; ++i) {
      const double u1 = twin.uniform();
      const double u2 = twin.uniform();
      const double rate = randomTestRate(random, speed);
      ASSERT_EQ(rate, (u1 * u2 * 999 / speed + 1) / 10);
      ASSERT_GE(rate, 0.1);
      ASSERT_LT(rate, ceiling);
      // Just under one tick at the ceilings of speeds 2 and 3, never less.
      ASSERT_GT(rateToInterval(rate, speed), 0.998);
    }
  }
}

}  // namespace
}  // namespace zerath
