#include "stats/shown_rate.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace zerath::stats {

namespace {
constexpr double kUniformScale = 0.99999;

// P(X >= k) for k >= 1.
double tailProbability(int meanInterval, int k) {
  return std::min(1.0, std::exp(-(k - 0.5) / meanInterval) / kUniformScale);
}
}  // namespace

int meanIntervalFor(double rate, int speed) {
  int ticks = roundToInt((100.0 / rate) / speed);
  return std::max(1, ticks);
}

double expectedGapTicks(int meanInterval) {
  double m = meanInterval;
  // 1 - q computed without cancellation for large intervals.
  double oneMinusQ = -std::expm1(-1.0 / m);
  return 1.0 + std::exp(-1.5 / m) / (kUniformScale * oneMinusQ);
}

GapMoments gapMomentsBySum(int meanInterval) {
  // The largest wait comes from the smallest non-zero u = 2^-53.
  double largest = -meanInterval * std::log(kUniformScale * 0x1.0p-53);
  GapMoments moments;
  moments.largestGap = static_cast<int>(std::ceil(largest)) + 1;
  // E[G] = sum_{k>=1} P(G >= k), E[G^2] = sum_{k>=1} (2k - 1) P(G >= k);
  // P(G >= 1) = 1 and P(G >= k) = P(X >= k) for k >= 2.  Summed from the
  // small tail upwards to keep the rounding error low.
  double first = 0, second = 0;
  for (int k = moments.largestGap; k >= 2; --k) {
    double p = tailProbability(meanInterval, k);
    first += p;
    second += (2.0 * k - 1.0) * p;
  }
  moments.mean = 1.0 + first;
  moments.variance = (1.0 + second) - moments.mean * moments.mean;
  return moments;
}

double shownRate(double rate, int speed) {
  return 100.0 / (speed * expectedGapTicks(meanIntervalFor(rate, speed)));
}

}  // namespace zerath::stats
