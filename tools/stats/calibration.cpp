/*
 * Turns observations into a fitted power law with bootstrap intervals. calibrate pairs each
 * estimate with its target rate and a weight; fitRobust takes logarithms, so that the power law
 * becomes a straight line, and tukeyLine refits that line while it lowers the weight of outliers.
 * The same fit then runs on resampled pairs, and the spread of its results gives the intervals for
 * a, b and the multipliers. noiseFloorPercent stands apart and needs no fit.
 */
#include "stats/calibration.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"

namespace zerath::stats {

namespace {

// An observer's own scatter, a floor under every estimate's variance: even
// a long look at many meteors is judged, not counted.
constexpr double kObserverScatter = 0.15;
// Tukey's constant: 95 % efficiency for normal residuals.
constexpr double kTukey = 4.685;
// The least robust scale, in units of the weighted residual: without it a
// fit through near-perfect answers would set aside any answer a rounding
// away.
constexpr double kLeastScale = 0.2;
// These are attempts: a resample without a valid fit is dropped and not drawn again.
constexpr int kResamples = 400;
// Fewer estimates than this give a bootstrap no spread to speak of: no
// interval, and no advice.
constexpr int kFewestForIntervals = 6;
constexpr uint64_t kBootstrapSeed = 0x5eed2023;
// A correction smaller than this is "about right" in the summary's words.
constexpr double kAboutRight = 0.005;

// x is ln(rate), y is ln(estimate) and w is 1 / variance of y.
struct Point {
  double x, y, w;
};

struct Line {
  bool valid = false;
  double lnA = 0, b = 0;
};

// extra multiplies each point's own weight and needs one entry per point. Sums are taken about the
// weighted means, so the slope is sxy / sxx and the line passes through (mx, my). The line stays
// invalid when no weight is left.
Line weightedLine(const std::vector<Point>& points, const std::vector<double>& extra) {
  double sw = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double w = points[i].w * extra[i];
    sw += w;
    sx += w * points[i].x;
    sy += w * points[i].y;
  }
  Line line;
  if (!(sw > 0)) return line;
  const double mx = sx / sw, my = sy / sw;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double w = points[i].w * extra[i], dx = points[i].x - mx;
    sxx += w * dx * dx;
    sxy += w * dx * (points[i].y - my);
  }
  // With all the weight on one rate the slope is undefined. Scaling the limit by sw makes it a
  // bound on the weighted variance of x, whatever the size of the weights.
  if (!(sxx > 1e-12 * sw)) return line;
  line.b = sxy / sxx;
  line.lnA = my - line.b * mx;
  line.valid = true;
  return line;
}

// Takes a copy because nth_element reorders it. For an even count the lower middle value is the
// largest of the front half: 1, 2, 3, 10 gives v[mid] = 3, then (3 + 2) / 2 = 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(mid), v.end());
  double m = v[mid];
  if (v.size() % 2 == 0)
    m = (m + *std::max_element(v.begin(), v.begin() + static_cast<long>(mid))) / 2;
  return m;
}

// Iteratively reweighted least squares with the biweight, started from the
// plain weighted fit.
Line tukeyLine(const std::vector<Point>& points, std::vector<double>& robust) {
  robust.assign(points.size(), 1.0);
  Line line = weightedLine(points, robust);
  for (int pass = 0; pass < 50 && line.valid; ++pass) {
    std::vector<double> z(points.size()), absZ(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      z[i] = (points[i].y - line.lnA - line.b * points[i].x) * std::sqrt(points[i].w);
      absZ[i] = std::fabs(z[i]);
    }
    // The factor 1.4826 turns the median absolute residual of normal noise into its standard
    // deviation. At the least scale of 0.2, weight vanishes from a weighted residual of 4.685 *
    // 0.2 = 0.937 on.
    const double scale = std::max(kLeastScale, 1.4826 * median(absZ));
    for (size_t i = 0; i < points.size(); ++i) {
      // The weight falls smoothly from 1 at u = 0 to 0 at |u| = 1; u = 0.5 gives 0.75 * 0.75 =
      // 0.5625.
      const double u = z[i] / (kTukey * scale);
      robust[i] = std::fabs(u) < 1 ? (1 - u * u) * (1 - u * u) : 0;
    }
    Line next = weightedLine(points, robust);
    // If the new weights leave too little to fit, the last valid line stands.
    if (!next.valid) break;
    const bool settled =
        std::fabs(next.b - line.b) < 1e-10 && std::fabs(next.lnA - line.lnA) < 1e-10;
    line = next;
    if (settled) break;
  }
  return line;
}

// A rate of 0.5 over 10 s expects n = 5, so the weight is 1 / (0.0225 + 0.2), about 4.5. However
// large n grows, it stays below 1 / 0.0225, about 44. Without an expected count the huge variance
// leaves next to no weight.
double weightOf(const Observation& o) {
  const double n = o.expectedCount();
  return 1 / (kObserverScatter * kObserverScatter + (n > 0 ? 1 / n : 1e6));
}

// values must not be empty, since size() - 1 would wrap around. A share of 0.95 asks for the
// quantiles 0.025 and 0.975; among 400 values the lower one is at position 9.975, interpolated
// between the sorted values 9 and 10.
Interval percentiles(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    const double position = q * static_cast<double>(values.size() - 1);
    const size_t k = static_cast<size_t>(position);
    const double f = position - static_cast<double>(k);
    return k + 1 < values.size() ? values[k] * (1 - f) + values[k + 1] * f : values[k];
  };
  return {at((1 - share) / 2), at((1 + share) / 2)};
}

}  // namespace

// weights runs parallel to pairs. setAside is appended to, not cleared, and its indices refer to
// pairs, not to the shorter list of usable points.
PowerFit fitRobust(const std::vector<RatePair>& pairs, const std::vector<double>& weights,
                   std::vector<size_t>* setAside) {
  PowerFit fit;
  std::vector<Point> points;
  std::vector<size_t> index;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const RatePair& p = pairs[i];
    // Neither value has a logarithm at 0 or below, so such a pair takes no part and is not
    // reported as set aside.
    if (!(p.estimated > 0) || !(p.rate > 0)) continue;
    points.push_back({std::log(p.rate), std::log(p.estimated), weights[i]});
    index.push_back(i);
    if (fit.points == 0 || p.rate < fit.lowestRate) fit.lowestRate = p.rate;
    if (fit.points == 0 || p.rate > fit.highestRate) fit.highestRate = p.rate;
    ++fit.points;
  }
  if (fit.points < 2) return fit;
  std::vector<double> robust;
  Line line = tukeyLine(points, robust);
  if (!line.valid) return fit;
  fit.a = std::exp(line.lnA);
  fit.b = line.b;
  double squares = 0, kept = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The biweight gives exactly 0 beyond its cut, so this comparison is exact. Points set aside
    // do not count in the scatter either.
    if (robust[i] == 0) {
      if (setAside) setAside->push_back(index[i]);
      continue;
    }
    const double e = points[i].y - line.lnA - line.b * points[i].x;
    squares += e * e;
    ++kept;
  }
  fit.logScatter = kept > 0 ? std::sqrt(squares / kept) : 0;
  fit.valid = true;
  return fit;
}

Calibration calibrate(const std::vector<Observation>& observations) {
  Calibration c;
  std::vector<RatePair> pairs;
  std::vector<double> weights;
  for (const Observation& o : observations) {
    pairs.push_back({o.target(), o.estimated});
    weights.push_back(weightOf(o));
    c.zeros += !(o.estimated > 0);
    c.againstShown = c.againstShown || (o.counted && o.shower > 0);
  }
  c.fit = fitRobust(pairs, weights, &c.setAside);
  if (!c.fit.valid || c.fit.points < kFewestForIntervals) return c;
  const std::vector<double> rates = ratesToDescribe(c.fit);
  Random random(kBootstrapSeed);
  std::vector<double> as, bs;
  std::vector<std::vector<double>> multipliers(rates.size());
  std::vector<RatePair> resampled(pairs.size());
  std::vector<double> resampledWeights(pairs.size());
  for (int k = 0; k < kResamples; ++k) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      // One pick takes a pair together with its weight. Zero estimates are drawn too, so the
      // number of usable points varies between resamples.
      const size_t pick = static_cast<size_t>(random.randomBelow(static_cast<int>(pairs.size())));
      resampled[i] = pairs[pick];
      resampledWeights[i] = weights[pick];
    }
    const PowerFit f = fitRobust(resampled, resampledWeights);
    if (!f.valid) continue;
    as.push_back(f.a);
    bs.push_back(f.b);
    for (size_t r = 0; r < rates.size(); ++r) multipliers[r].push_back(rates[r] / f.at(rates[r]));
  }
  c.resamples = static_cast<int>(as.size());
  // as, bs and each list of multipliers grow together, so this check also keeps percentiles from
  // getting an empty list.
  if (c.resamples < 2) return c;
  c.a68 = percentiles(as, 0.68);
  c.a95 = percentiles(as, 0.95);
  c.b68 = percentiles(bs, 0.68);
  c.b95 = percentiles(bs, 0.95);
  for (size_t r = 0; r < rates.size(); ++r) {
    Correction corr{rates[r], rates[r] / c.fit.at(rates[r]), percentiles(multipliers[r], 0.68),
                    percentiles(multipliers[r], 0.95)};
    // Beyond the noise: the 95 % interval leaves out every multiplier the
    // summary would call about right.
    if (corr.sure.low > 1 + kAboutRight || corr.sure.high < 1 - kAboutRight)
      c.correctionNeeded = true;
    c.corrections.push_back(corr);
  }
  return c;
}

double noiseFloorPercent(const std::vector<Observation>& observations) {
  double squares = 0;
  size_t n = 0;
  for (const Observation& o : observations) {
    if (!(o.drawn > 0)) continue;
    if (o.counted && o.seconds > 0) {
      const double r = (o.shownRate() - o.drawn) / o.drawn;
      squares += r * r;
    } else {
      // A Poisson count with mean n has the relative variance 1 / n: rate 2 over 10 s adds 1 / 20
      // = 0.05. A recorded 24 meteors in that time would add (2.4 - 2)^2 / 2^2 = 0.04 instead.
      squares += 1 / o.expectedCount();
    }
    ++n;
  }
  return n ? 100 * std::sqrt(squares / static_cast<double>(n)) : 0;
}

}  // namespace zerath::stats
