#pragma once
// What the sky shows on average for a rate the program drew.
//
// The program turns a rate into a whole number of ticks between shower
// meteors (meanInterval) and draws each wait as
//   X = round(-M ln(0.99999 u)),  u uniform in [0, 1), halves to even.
// A wait of 0 is served on the next tick and a pool creates at most one
// meteor per tick, so the gap between two shower meteors is G = max(X, 1).
// For k >= 1, X >= k exactly when -M ln(0.99999 u) >= k - 0.5 (the exact
// boundary has probability zero), so
//   P(X >= k) = min(1, exp(-(k - 0.5) / M) / 0.99999),
// and the min never binds for k >= 2 (it would need M > 150000).  Hence
//   E[G] = 1 + sum_{k>=2} P(X >= k) = 1 + q^1.5 / (0.99999 (1 - q)),
// with q = exp(-1 / M).  The gaps are independent, so the shown rate is
// 100 / (speed E[G]) meteors per second.

namespace zerath::stats {

// Ticks between shower meteors for a rate in meteors per second, as the
// program computes it: (100 / rate) / speed rounded half to even, at least 1.
int meanIntervalFor(double rate, int speed);

// E[max(X, 1)] in ticks, in closed form.
double expectedGapTicks(int meanInterval);

// Mean and variance of the gap by the exact sum over its distribution,
// truncated where the generator's smallest non-zero uniform value (2^-53)
// puts the largest possible wait.  Used to check the closed form and to
// judge counts of meteors in a run.
struct GapMoments {
  double mean = 0;
  double variance = 0;
  int largestGap = 0;
};
GapMoments gapMomentsBySum(int meanInterval);

// Meteors per second the sky shows on average for a drawn rate.
double shownRate(double rate, int speed);

}  // namespace zerath::stats
