/*
 * Tests the fit of estimate = a * rate^b, its wording and the slope across sessions. The fit works
 * on logarithms, so a pair whose estimate is 0 is dropped, and two different rates must remain for
 * the exponent to be determined.
 */
#include "stats/power_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/report.h"

namespace zerath::stats {
namespace {

TEST(PowerFit, RecoversAKnownLawFromSyntheticData) {
  struct Law {
    double a, b, noise;
  };
  for (Law law : {Law{0.6, 1.0, 0}, Law{1.8, 0.75, 0}, Law{0.45, 1.2, 0.2}}) {
    std::vector<RatePair> pairs;
    // Noise of alternating sign at each rate cancels on the logarithms.
    for (double rate = 0.2; rate < 80; rate *= 1.3)
      for (double sign : {-1.0, 1.0})
        pairs.push_back({rate, law.a * std::pow(rate, law.b) * std::exp(sign * law.noise)});
    pairs.push_back({5, 0});  // estimates of 0 carry no logarithm
    PowerFit fit = fitPower(pairs);
    ASSERT_TRUE(fit.valid);
    EXPECT_EQ(fit.points, static_cast<int>(pairs.size()) - 1);
    EXPECT_NEAR(fit.a, law.a, 1e-9 * law.a);
    EXPECT_NEAR(fit.b, law.b, 1e-9);
    // With noise 0.2 each residual is plus or minus 0.2, so the root mean square over all points
    // is 0.2 itself; dividing by points - 2 would miss the tolerance.
    EXPECT_NEAR(fit.logScatter, law.noise, 1e-9);
    EXPECT_NEAR(fit.lowestRate, 0.2, 1e-12);
  }
}

TEST(PowerFit, NeedsTwoEstimatesAtDifferentRates) {
  EXPECT_FALSE(fitPower({}).valid);
  EXPECT_FALSE(fitPower({{10, 8}, {20, 0}}).valid);
  EXPECT_FALSE(fitPower({{10, 8}, {10, 9}, {10, 7}}).valid);
  EXPECT_TRUE(fitPower({{10, 8}, {20, 9}}).valid);
}

TEST(PowerFit, SaysTheFitInPlainWords) {
  PowerFit fit;
  fit.valid = true;
  fit.a = 0.6;
  fit.b = 1;
  EXPECT_EQ(describeAt(fit, 10), "40 % too low at 10 per second");
  fit.a = 1.6;
  fit.b = 0.5;  // 1.6 * sqrt(x) / x: 1.6 times at 1, 0.506 times at 10
  EXPECT_EQ(describeAt(fit, 1), "60 % too high at 1 per second");
  EXPECT_EQ(describeAt(fit, 10), "49 % too low at 10 per second");
  fit.a = 1.002;
  fit.b = 1;
  EXPECT_EQ(describeAt(fit, 0.5), "about right at 0.5 per second");
  fit.lowestRate = 1.2;
  fit.highestRate = 70;
  // 1 is included although the lowest rate is 1.2, so the lower end has some slack.
  EXPECT_EQ(ratesToDescribe(fit), (std::vector<double>{1, 10, 50}));
  fit.lowestRate = 2;
  fit.highestRate = 4;
  // With no round rate to offer between 2 and 4, the geometric middle is used: sqrt(2 * 4) = 2.83,
  // rounded to 2.8.
  EXPECT_EQ(ratesToDescribe(fit), (std::vector<double>{2.8}));
}

TEST(PowerFit, TrendIsTheSlopeAcrossSessions) {
  EXPECT_EQ(trendPerStep({}), 0);
  EXPECT_EQ(trendPerStep({12}), 0);
  EXPECT_NEAR(trendPerStep({30, 27, 24, 21}), -3, 1e-12);
  // Least squares over the steps -1.5 to 1.5 gives 10 / 5 = 2; last minus first would give 10 / 3.
  EXPECT_NEAR(trendPerStep({20, 30, 20, 30}), 2, 1e-12);
}

}  // namespace
}  // namespace zerath::stats
