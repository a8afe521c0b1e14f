#include <gtest/gtest.h>

#include "activities/activities.h"

namespace zerath {
namespace {

TEST(RateToInterval, RoundsTicksPerMeteorHalfToEven) {
  struct Case {
    double rate;
    int16_t speed;
    int16_t interval;
  };
  const Case cases[] = {
      {0.1, 1, 1000}, {0.1, 2, 500}, {0.1, 3, 333}, {100, 1, 1},  {50, 2, 1},
      {33.33, 3, 1},  {40, 1, 2},    {60, 1, 2},    {10, 1, 10}, {12.5, 2, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rateToInterval(c.rate, c.speed), c.interval) << c.rate << " at " << c.speed;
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
      ASSERT_GE(rateToInterval(rate, speed), 1);
    }
  }
}

}  // namespace
}  // namespace zerath
