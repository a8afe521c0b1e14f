#pragma once
// The numbers of one block: its rows' rates and errors.
#include <vector>

#include "stats/results_file.h"

namespace zerath::stats {

struct RowStats {
  double simulated = 0;  // best value of the drawn rate (see drawnRate)
};

struct BlockStats {
  std::vector<RowStats> rows;
  // Mean and RMS of the printed row percentages.  Each row is rounded to
  // 0.05 at most, so these lie within 0.05 of the block's own unrounded
  // values and within 0.1 of its printed lines.
  double rowsMean = 0;
  double rowsRms = 0;
  bool summaryConsistent = true;
};

// The drawn rate as closely as the row tells it: the printed rate and the
// printed error (with the estimate, exact as typed) each bound it; the
// middle of the overlap of both ranges.
double drawnRate(const LogRow& row);

BlockStats analyseBlock(const LogBlock& block);

}  // namespace zerath::stats
