#include "stats/shown_rate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "activities/activities.h"
#include "meteors/interval.h"
#include "platform/random.h"

namespace zerath::stats {
namespace {

TEST(ShownRate, MatchesTheRatesTheSkyIsKnownToShow) {
  // At speed 1 a rate of 99.9 gives one tick between meteors, yet about
  // 74 meteors per second; 60 gives two ticks and about 45.
  EXPECT_NEAR(shownRate(99.9, 1), 73.91, 0.01);
  EXPECT_NEAR(shownRate(60, 1), 45.44, 0.01);
  EXPECT_NEAR(shownRate(40, 1), shownRate(60, 1), 1e-12);  // 2.5 rounds to 2 as well
  // Low rates are shown almost as drawn, after the rounding of the interval.
  EXPECT_NEAR(shownRate(0.1, 1), 0.1, 0.0002);
  EXPECT_NEAR(shownRate(50, 2) * 2, shownRate(99.9, 1) * 1, 1e-9);
  EXPECT_NEAR(shownRate(33.3, 3) * 3, shownRate(99.9, 1), 1e-9);
}

TEST(ShownRate, IntervalIsTheProgramsOwn) {
  const double rates[] = {0.1, 0.15, 1, 3.21, 12.345, 40, 41.87, 60, 66.6, 99.9, 100};
  for (int speed = 1; speed <= 3; ++speed)
    for (double rate : rates) {
      if (rate > 100.0 / speed + 0.05) continue;
      EXPECT_EQ(meanIntervalFor(rate, speed), rateToInterval(rate, static_cast<int16_t>(speed)))
          << rate << " at speed " << speed;
    }
  EXPECT_EQ(meanIntervalFor(0.1, 1), 1000);
  EXPECT_EQ(meanIntervalFor(40, 1), 2);
}

TEST(ShownRate, ClosedFormEqualsTheExactSum) {
  for (int m : {1, 2, 3, 7, 40, 100, 333, 1000}) {
    GapMoments sum = gapMomentsBySum(m);
    EXPECT_NEAR(expectedGapTicks(m), sum.mean, 1e-12 * sum.mean) << m;
    // The longest wait the generator can give: about 36.7 times the mean.
    EXPECT_NEAR(sum.largestGap, 36.74 * m, 0.02 * m + 2) << m;
    EXPECT_GT(sum.variance, 0);
  }
  // With mean 1: X is 0 with probability 0.393, 1 with 0.383 and so on.
  double p0 = 1 - std::exp(-0.5) / 0.99999;
  EXPECT_NEAR(p0, 0.393, 0.001);
  EXPECT_NEAR(expectedGapTicks(1), 1 + std::exp(-1.5) / (0.99999 * (1 - std::exp(-1.0))), 1e-15);
}

// The program's own waits, drawn many times: the mean gap max(X, 1) agrees
// with the formula within a few standard errors, and the plain mean of X
// (what meanInterval promises) does not at small intervals.
TEST(ShownRate, FormulaAgreesWithTheProgramsRandomIntervals) {
  Random random(2026);
  const int draws = 400000;
  for (int m : {1, 2, 5, 25}) {
    double sum = 0;
    for (int i = 0; i < draws; ++i) sum += std::max(1, randomInterval(m, random));
    double mean = sum / draws;
    GapMoments exact = gapMomentsBySum(m);
    double standardError = std::sqrt(exact.variance / draws);
    EXPECT_NEAR(mean, exact.mean, 4 * standardError) << m;
    if (m <= 2) {
      EXPECT_GT(std::fabs(mean - m), 20 * standardError) << m;
    }
  }
}

}  // namespace
}  // namespace zerath::stats
