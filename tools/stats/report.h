#pragma once
// The summary and the CSV rows that zerath-stats prints.
#include <ostream>
#include <vector>

#include "stats/block_stats.h"
#include "stats/calibration.h"
#include "stats/power_fit.h"
#include "stats/results_file.h"

namespace zerath::stats {

struct Analysis {
  std::vector<LogBlock> blocks;                // in the order read
  std::vector<BlockStats> stats;               // one for each block
  std::vector<size_t> chronological;           // block indices by date and time
  std::vector<Observation> observations;       // every row, in block order
  Calibration calibration;                     // over all of them
  std::vector<Calibration> blockCalibrations;  // one for each block
  PowerFit fit;                                // the calibration's fit
};

Analysis analyse(std::vector<LogBlock> blocks);

// Over which window a continuous test's logged rate is true.
extern const char* const kContinuousWindowNote;

// Least-squares slope of values against 0, 1, 2, ... (0 for fewer than two).
double trendPerStep(const std::vector<double>& values);

void printSummary(std::ostream& out, const Analysis& analysis);
// The part of the summary over all blocks: the personal calibration and the
// trend of the RMS error (the page shows it beside its plot).
void printCalibration(std::ostream& out, const Analysis& analysis);
// The first part alone: the errors, the noise floor and the calibration
// over all blocks (the class's summary gives it for each participant).
void printPersonalCalibration(std::ostream& out, const Analysis& analysis);
// The lines on one block's errors against the rate shown and its noise
// floor, as the summary prints them under the block.
void printShownAndNoise(std::ostream& out, const Analysis& analysis, size_t block);
void printCsv(std::ostream& out, const Analysis& analysis);

}  // namespace zerath::stats
