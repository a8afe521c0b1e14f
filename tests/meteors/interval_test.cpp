#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "meteors/interval.h"

namespace zerath {
namespace {

// P(result <= k) = P(-mean ln(0.99999 u) < k + 0.5) = 1 - e^(-(k + 0.5) / mean) / 0.99999.
double cdf(int k, int mean) { return 1 - std::exp(-(k + 0.5) / mean) / 0.99999; }

// Chi-square over bins given by their upper limits (the last bin is open).
double chiSquare(int mean, const std::vector<int>& upper, int draws) {
  Random random(2024);
  std::vector<int> counts(upper.size() + 1, 0);
  for (int i = 0; i < draws; ++i) {
    const int32_t w = randomInterval(mean, random);
    EXPECT_GE(w, 0);
    size_t bin = 0;
    while (bin < upper.size() && w > upper[bin]) ++bin;
    ++counts[bin];
  }
  double chi = 0, below = 0;
  for (size_t bin = 0; bin <= upper.size(); ++bin) {
    const double to = bin < upper.size() ? cdf(upper[bin], mean) : 1.0;
    const double expected = draws * (to - below);
    chi += (counts[bin] - expected) * (counts[bin] - expected) / expected;
    below = to;
  }
  return chi;
}

TEST(RandomInterval, FollowsTheExponentialDistribution) {
  // The expected probabilities for mean 1 and 100.
  EXPECT_NEAR(cdf(0, 1), 0.393, 5e-4);
  EXPECT_NEAR(cdf(1, 1) - cdf(0, 1), 0.383, 5e-4);
  EXPECT_NEAR(cdf(2, 1) - cdf(1, 1), 0.141, 5e-4);
  EXPECT_NEAR(cdf(0, 100), 0.005, 5e-4);
  // 0.1% points: 5 bins -> 18.47, 7 bins -> 22.46.
  EXPECT_LT(chiSquare(1, {0, 1, 2, 3}, 200000), 18.47);
  EXPECT_LT(chiSquare(100, {0, 10, 50, 100, 200, 400}, 200000), 22.46);
}

// The mean of the rounded waits is about the mean asked for.
TEST(RandomInterval, MeanIsTheMeanAskedFor) {
  Random random(7);
  for (int mean : {3, 100, 6000}) {
    double sum = 0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) sum += randomInterval(mean, random);
    // The standard error of the mean is mean / sqrt(draws).
    EXPECT_NEAR(sum / draws, mean, 5.0 * mean / std::sqrt(draws)) << mean;
  }
}

TEST(RandomInterval, ExtremeUniformValues) {
  struct Case {
    int32_t mean;
    int32_t atZero;  // round(mean * 53 ln 2): the generator's smallest step 2^-53
  } cases[] = {{1, 37}, {100, 3674}, {6000, 220421}};
  for (const auto& c : cases) {
    EXPECT_EQ(intervalFromUniform(0.0, c.mean), c.atZero) << c.mean;
    EXPECT_EQ(intervalFromUniform(0x1.0p-53, c.mean), c.atZero) << c.mean;
    // Never more than that for any u the generator can give.
    EXPECT_LE(intervalFromUniform(0x1.0p-52, c.mean), c.atZero);
    // The largest u gives the shortest wait, mean * 1e-5, which rounds to 0.
    EXPECT_EQ(intervalFromUniform(std::nextafter(1.0, 0.0), c.mean), 0);
  }
  // Half a mean: u with -ln(0.99999 u) = 0.5 exactly splits 0 and 1.
  EXPECT_EQ(intervalFromUniform(std::exp(-0.4) / 0.99999, 1), 0);
  EXPECT_EQ(intervalFromUniform(std::exp(-0.6) / 0.99999, 1), 1);
  // A mean far beyond the program's saturates instead of overflowing.
  EXPECT_EQ(intervalFromUniform(0.0, std::numeric_limits<int32_t>::max()),
            std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace zerath
