#pragma once
// estimate = a * rate^b, fitted by least squares on the logarithms.
#include <string>
#include <vector>

namespace zerath::stats {

struct RatePair {
  double rate = 0;
  double estimated = 0;
};

struct PowerFit {
  bool valid = false;  // needs two estimates above 0 at different rates
  double a = 0, b = 0;
  int points = 0;                          // estimates used (those above 0)
  double logScatter = 0;                   // RMS of the residuals of ln(estimate)
  double lowestRate = 0, highestRate = 0;  // range of rates fitted
  double at(double rate) const;
};

PowerFit fitPower(const std::vector<RatePair>& pairs);

// A rate as the summary words it: "10" for a whole number, else "0.3".
std::string rateText(double rate);

// "40 % too low at 10 per second", "about right at 1 per second".
std::string describeAt(const PowerFit& fit, double rate);

// The rates worth speaking of for this fit: those of 1, 10 and 50 per
// second that the fitted rates come near, else the middle of their range.
std::vector<double> ratesToDescribe(const PowerFit& fit);

}  // namespace zerath::stats
