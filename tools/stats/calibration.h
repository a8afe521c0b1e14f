#pragma once
// The personal calibration estimate = a * rate^b, told apart from the
// noise of what the sky happened to show.
//
// Each estimate is compared with the rate the observer could see: the
// meteors shown divided by the time shown, when the detailed record gives
// them (a continuous test's minute: the 12 s around its mark, where the
// activity holds the minute's rate), else the rate drawn for the test.
//
// The fit is a weighted least-squares fit of ln(estimate) on ln(rate) with
// Tukey's biweight: an answer whose residual lies beyond 4.685 robust
// standard deviations gets no weight at all and is named as set aside.
// The weight of an estimate is 1 / (0.15^2 + 1 / n), n the meteors it was
// expected to show: a short look at a low rate tells little.
//
// Its uncertainty comes from a bootstrap over the estimates (the fit
// repeated on resamples drawn with the program's own generator and a fixed
// seed, so that the same files give the same figures), as 68 % and 95 %
// percentile intervals.
#include <cstddef>
#include <string>
#include <vector>

#include "stats/power_fit.h"

namespace zerath::stats {

// The watch assumed when no record says how long a test was shown.
constexpr double kTypicalWatchSeconds = 10;

struct Observation {
  size_t block = 0, row = 0;
  double drawn = 0;      // the rate drawn for the test
  double estimated = 0;  // as typed
  bool counted = false;  // the record gives what was shown
  double seconds = kTypicalWatchSeconds;
  int shower = 0;  // shower meteors shown in those seconds
  double shownRate() const { return seconds > 0 ? shower / seconds : 0; }
  // The rate the estimate is compared with in the fit.
  double target() const { return counted && shower > 0 ? shownRate() : drawn; }
  double expectedCount() const { return drawn * seconds; }
};

struct Interval {
  double low = 0, high = 0;
  bool covers(double x) const { return low <= x && x <= high; }
};

struct Correction {
  double rate = 0;        // meteors per second
  double multiplier = 1;  // true rate / estimate at that rate
  Interval likely, sure;  // 68 % and 95 %
};

struct Calibration {
  PowerFit fit;                  // the robust fit
  std::vector<size_t> setAside;  // observations given no weight
  int zeros = 0;                 // estimates of 0, which have no logarithm
  int resamples = 0;             // bootstrap fits that succeeded
  Interval a68, a95, b68, b95;
  std::vector<Correction> corrections;  // at ratesToDescribe(fit)
  bool correctionNeeded = false;
  bool againstShown = false;  // some estimates compared with counts shown
};

// The robust weighted fit alone; setAside receives the indices of the
// pairs given no weight.  weights: 1 / variance of ln(estimate).
PowerFit fitRobust(const std::vector<RatePair>& pairs, const std::vector<double>& weights,
                   std::vector<size_t>* setAside = nullptr);

Calibration calibrate(const std::vector<Observation>& observations);

// The RMS relative error a perfect counter would have had: from the counts
// where known, else from the rate and a typical watch.
double noiseFloorPercent(const std::vector<Observation>& observations);

}  // namespace zerath::stats
