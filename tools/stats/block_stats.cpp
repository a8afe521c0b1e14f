#include "stats/block_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerath::stats {

namespace {
// Half the last printed digit, a little widened for binary fractions.
constexpr double kHalfDigit = 0.05 + 1e-9;

struct Moments {
  double sum = 0, squares = 0;
  int n = 0;
  void add(double x) {
    sum += x;
    squares += x * x;
    ++n;
  }
  double mean() const { return n ? sum / n : 0; }
  double rms() const { return n ? std::sqrt(squares / n) : 0; }
};
}  // namespace

double drawnRate(const LogRow& row) {
  double low = std::max(0.1, row.simulated - kHalfDigit);
  double high = row.simulated + kHalfDigit;
  if (row.estimated > 0) {
    // estimated / (1 + r) with r in the printed error's range.
    double rLow = (row.percent - kHalfDigit) / 100, rHigh = (row.percent + kHalfDigit) / 100;
    double fromLow =
        rHigh > -1 ? row.estimated / (1 + rHigh) : std::numeric_limits<double>::infinity();
    double fromHigh =
        rLow > -1 ? row.estimated / (1 + rLow) : std::numeric_limits<double>::infinity();
    double overlapLow = std::max(low, fromLow), overlapHigh = std::min(high, fromHigh);
    // No overlap: the estimate was typed with more digits than printed.
    if (overlapLow <= overlapHigh) {
      low = overlapLow;
      high = overlapHigh;
    }
  }
  return (low + high) / 2;
}

BlockStats analyseBlock(const LogBlock& block) {
  BlockStats stats;
  Moments logged;
  for (const LogRow& row : block.rows) {
    stats.rows.push_back(RowStats{row.recorded ? row.recorded->simulated : drawnRate(row)});
    logged.add(row.percent);
  }
  stats.rowsMean = logged.mean();
  stats.rowsRms = logged.rms();
  stats.summaryConsistent = std::fabs(stats.rowsMean - block.printedMean) <= 2 * kHalfDigit &&
                            std::fabs(stats.rowsRms - block.printedRms) <= 2 * kHalfDigit;
  return stats;
}

}  // namespace zerath::stats
