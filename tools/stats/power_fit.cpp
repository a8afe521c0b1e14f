/*
 * Fits a straight line by least squares through the points (ln rate, ln estimate) and puts the
 * resulting curve into words. The slope is b and the intercept is ln a, so a and b mean something
 * only when fitPower has set valid. ratesToDescribe picks rates from the fitted range, and
 * describeAt compares the curve at such a rate with the rate itself.
 */
#include "stats/power_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zerath::stats {

double PowerFit::at(double rate) const { return a * std::pow(rate, b); }

PowerFit fitPower(const std::vector<RatePair>& pairs) {
  PowerFit fit;
  double sx = 0, sy = 0;
  std::vector<std::pair<double, double>> logs;
  for (const RatePair& p : pairs) {
    // A zero estimate has no logarithm; it says "I saw none", not a scale.
    if (!(p.estimated > 0) || !(p.rate > 0)) continue;
    double x = std::log(p.rate), y = std::log(p.estimated);
    logs.emplace_back(x, y);
    sx += x;
    sy += y;
    if (fit.points == 0 || p.rate < fit.lowestRate) fit.lowestRate = p.rate;
    if (fit.points == 0 || p.rate > fit.highestRate) fit.highestRate = p.rate;
    ++fit.points;
  }
  if (fit.points < 2) return fit;
  double mx = sx / fit.points, my = sy / fit.points;
  // Centred sums keep the arithmetic well conditioned.
  double sxx = 0, sxy = 0;
  for (auto [x, y] : logs) {
    sxx += (x - mx) * (x - mx);
    sxy += (x - mx) * (y - my);
  }
  // Rates that are all (nearly) equal leave no spread to take a slope from, and the division below
  // would blow up. The bound grows with the number of points because sxx does.
  if (sxx <= 1e-12 * fit.points) return fit;
  fit.b = sxy / sxx;
  double lnA = my - fit.b * mx;
  fit.a = std::exp(lnA);
  double residuals = 0;
  for (auto [x, y] : logs) {
    double e = y - (lnA + fit.b * x);
    residuals += e * e;
  }
  fit.logScatter = std::sqrt(residuals / fit.points);
  fit.valid = true;
  return fit;
}

std::string rateText(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, rate == std::floor(rate) ? "%.0f" : "%.1f", rate);
  return text;
}

// With a = 0.8 and b = 0.9 the curve gives 6.35 at a rate of 10, a ratio of 0.635, worded as "36 %
// too low at 10 per second".
std::string describeAt(const PowerFit& fit, double rate) {
  double ratio = fit.at(rate) / rate;
  double percent = std::fabs(ratio - 1) * 100;
  char text[96];
  std::string where = "at " + rateText(rate) + " per second";
  if (percent < 0.5) return "about right " + where;
  std::snprintf(text, sizeof text, "%.0f %% too %s ", percent, ratio < 1 ? "low" : "high");
  return text + where;
}

std::vector<double> ratesToDescribe(const PowerFit& fit) {
  std::vector<double> rates;
  // Rates fitted from 2 to 30 admit 1.33 to 45, so only 10 is spoken of; 20 to 30 admit none of
  // the three, and the geometric middle, 24.5, is rounded to 24.
  for (double r : {1.0, 10.0, 50.0})
    if (r >= fit.lowestRate / 1.5 && r <= fit.highestRate * 1.5) rates.push_back(r);
  if (rates.empty()) {
    // The middle of the range, rounded so that the words match the figure.
    double middle = std::sqrt(fit.lowestRate * fit.highestRate);
    rates.push_back(middle >= 10 ? std::round(middle)
                                 : std::max(0.1, std::round(middle * 10) / 10));
  }
  return rates;
}

}  // namespace zerath::stats
