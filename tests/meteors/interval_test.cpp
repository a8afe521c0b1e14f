#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meteors/interval.h"

namespace zerath {
namespace {

// P(wait <= w) = P(-mean ln(0.99999 u) <= w) = 1 - e^(-w / mean) / 0.99999.
double cdf(double w, double mean) { return std::max(0.0, 1 - std::exp(-w / mean) / 0.99999); }

// Chi-square over bins given by their upper limits in means (the last bin
// is open).
double chiSquare(double mean, const std::vector<double>& upper, int draws) {
  Random random(2024);
  std::vector<int> counts(upper.size() + 1, 0);
  for (int i = 0; i < draws; ++i) {
    const double w = randomInterval(mean, random);
    size_t bin = 0;
    while (bin < upper.size() && w > upper[bin] * mean) ++bin;
    ++counts[bin];
  }
  double chi = 0, below = 0;
  for (size_t bin = 0; bin <= upper.size(); ++bin) {
    const double to = bin < upper.size() ? cdf(upper[bin] * mean, mean) : 1.0;
    const double expected = draws * (to - below);
    chi += (counts[bin] - expected) * (counts[bin] - expected) / expected;
    below = to;
  }
  return chi;
}

TEST(RandomInterval, FollowsTheExponentialDistributionUnrounded) {
  // Fine bins below one tick: the waits are not whole ticks any more.
  const std::vector<double> upper = {0.05, 0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 5};
  // 0.1 % points of chi-square with 10 degrees of freedom: 29.59.
  for (double mean : {1.0, 1.0010010010010009, 2.5, 1000.0 / 3, 6000.0})
    EXPECT_LT(chiSquare(mean, upper, 200000), 29.59) << mean;
}

TEST(RandomInterval, MeanIsTheMeanAskedFor) {
  Random random(7);
  for (double mean : {1.0, 1.6666666666666667, 100.0, 6000.0}) {
    double sum = 0;
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) sum += randomInterval(mean, random);
    // The standard error of the mean is mean / sqrt(draws).
    EXPECT_NEAR(sum / draws, mean, 4.0 * mean / std::sqrt(draws)) << mean;
  }
}

TEST(RandomInterval, FiniteAndPositiveForEveryUniformValue) {
  for (double mean : {0.998, 1.0, 2.5, 6000.0}) {
    // u = 0 stands for the generator's smallest step: mean x 53 ln 2.
    EXPECT_DOUBLE_EQ(intervalFromUniform(0.0, mean), mean * 53 * std::log(2.0)) << mean;
    EXPECT_DOUBLE_EQ(intervalFromUniform(0x1.0p-53, mean), intervalFromUniform(0.0, mean));
    EXPECT_LT(intervalFromUniform(0x1.0p-52, mean), intervalFromUniform(0.0, mean));
    // The largest u gives the shortest wait, -mean ln 0.99999: never 0,
    // so a schedule built from waits always moves on.
    const double shortest = intervalFromUniform(std::nextafter(1.0, 0.0), mean);
    EXPECT_GT(shortest, 0);
    EXPECT_NEAR(shortest, -mean * std::log(0.99999), 1e-9 * mean);
    EXPECT_DOUBLE_EQ(intervalFromUniform(0.5, mean), -mean * std::log(0.499995));
  }
}

}  // namespace
}  // namespace zerath
