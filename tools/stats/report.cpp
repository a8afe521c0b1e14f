/*
 * Turns the blocks read from the logs into one Analysis and prints it as a summary or as CSV rows.
 * analyse flattens the rows into observations, orders the blocks by date, and calibrates once over
 * everything and once for each block. The printing functions only read the result. They rely on
 * blocks, stats and blockCalibrations sharing one index, and on each observation finding its row
 * through block and row, so none of these vectors may be reordered on its own.
 */
#include "stats/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

namespace zerath::stats {

namespace {

// The pattern must hold exactly one conversion for a double; a text longer than 63 characters is
// cut.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// No leading zeros, so 3:5:9 is five minutes and nine seconds past three; printCsv pads its dates
// instead.
std::string dateText(const LogDateTime& w) {
  return std::to_string(w.year) + "/" + std::to_string(w.month) + "/" + std::to_string(w.day) +
         "  " + std::to_string(w.hour) + ":" + std::to_string(w.minute) + ":" +
         std::to_string(w.second);
}

std::string plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prints the block's own two figures beside those recomputed from its rows, so that a reader can
// compare them.
void printBlock(std::ostream& out, size_t number, const LogBlock& block, const BlockStats& stats) {
  out << "block " << number << ": " << block.file << " line " << block.line << "\n";
  out << "  date      : " << dateText(block.when) << "\n";
  out << "  parameters: " << block.parameters << "\n";
  out << "  estimates : " << block.rows.size() << "\n";
  out << "  against the logged rate: mean error " << format("%5.1f", block.printedMean)
      << " %, RMS error " << format("%5.1f", block.printedRms)
      << " %  (from the rows: " << format("%.1f", stats.rowsMean) << " %, "
      << format("%.1f", stats.rowsRms) << " %)\n";
  // Asked only when no row was damaged: with a row left out, the recomputed figures may differ
  // from the printed ones without any editing.
  if (!stats.summaryConsistent && block.damagedLines.empty())
    out << "  note: the block's own two lines do not follow from its rows; the file may have been "
           "edited\n";
  if (!block.damagedLines.empty())
    out << "  note: " << plural(block.damagedLines.size(), "damaged row", "damaged rows")
        << " left out; the block's own two lines still count "
        << (block.damagedLines.size() == 1 ? "it" : "them") << "\n";
}

// Running sums of relative errors, held as fractions and turned into percent only in text().
// Errors of 0.5 and -0.1 give a mean of 20.0 % and an RMS of 36.1 %. text() divides by n, so
// callers check n > 0 first.
struct ErrorMoments {
  double sum = 0, squares = 0;
  size_t n = 0;
  void add(double relative) {
    sum += relative;
    squares += relative * relative;
    ++n;
  }
  std::string text() const {
    return "mean error " + format("%5.1f", 100 * sum / static_cast<double>(n)) + " %, RMS error " +
           format("%5.1f", 100 * std::sqrt(squares / static_cast<double>(n))) + " %";
  }
};

// The errors against what was shown, for the observations of one block
// (block < 0: all of them).
ErrorMoments shownErrors(const Analysis& a, long block) {
  ErrorMoments m;
  // Rows without a usable record have no shown rate, and a row with no meteor shown would make the
  // divisor 0. Both are left out, so n may be smaller than the number of rows.
  for (const Observation& o : a.observations)
    if ((block < 0 || static_cast<long>(o.block) == block) && o.counted && o.shower > 0)
      m.add((o.estimated - o.shownRate()) / o.shownRate());
  return m;
}

std::vector<Observation> observationsOf(const Analysis& a, long block) {
  std::vector<Observation> some;
  for (const Observation& o : a.observations)
    if (block < 0 || static_cast<long>(o.block) == block) some.push_back(o);
  return some;
}

// Declared ahead because the lines under a block end with the same advice sentence as the overall
// calibration.
std::string adviceText(const Calibration& c);

// Serves one block, or all of them when block is negative. The advice line appears only for a
// single block; printOverall prints its own advice at the end, after the fit.
void printShownAndNoiseOf(std::ostream& out, const Analysis& a, long block) {
  const ErrorMoments shown = shownErrors(a, block);
  if (shown.n > 0)
    out << "  against the rate shown (meteors shown / time shown, "
        << plural(shown.n, "estimate", "estimates") << "): " << shown.text() << "\n";
  const std::vector<Observation> some = observationsOf(a, block);
  size_t counted = 0;
  for (const Observation& o : some) counted += o.counted;
  const std::string typical =
      "from the rates and a typical watch of " + format("%.0f", kTypicalWatchSeconds) + " s";
  // The bracket names what the noise floor rests on: of 12 estimates, 12 counted gives the meteors
  // shown, none gives the typical watch, and 5 gives both.
  out << "  a perfect counter would have scored an RMS error of about "
      << format("%.1f", noiseFloorPercent(some)) << " % on these tests ("
      << (counted == some.size() ? std::string("from the meteors shown")
          : counted == 0         ? typical
                                 : "from the meteors shown where recorded, else " + typical)
      << ")\n";
  if (block >= 0)
    out << "  this block alone: " << adviceText(a.blockCalibrations[static_cast<size_t>(block)])
        << "\n";
}

std::string intervalText(const Interval& i, const char* pattern) {
  return format(pattern, i.low) + " to " + format(pattern, i.high);
}

// The indices in setAside count in a.observations, the vector that the overall calibration was
// made from, so this holds for a.calibration and not for a block's own calibration. An estimate of
// 40 where the fit gives 10 is reported as "4 times it".
void printSetAside(std::ostream& out, const Analysis& a) {
  const Calibration& c = a.calibration;
  for (size_t k : c.setAside) {
    const Observation& o = a.observations[k];
    const LogBlock& block = a.blocks[o.block];
    out << "  set aside: " << block.file << " line " << block.rows[o.row].line << ", estimate "
        << format("%g", o.estimated) << " at " << format("%.1f", o.target())
        << " per second: too far from the fit through the others ("
        << format("%.2g", o.estimated / c.fit.at(o.target())) << " times it)\n";
  }
}

// The advice in one sentence, without the general formula.
std::string adviceText(const Calibration& c) {
  // Tested first, because without at least two refits there are no intervals on which to judge
  // whether a correction is needed.
  if (c.resamples < 2)
    return "too few estimates above 0 for an interval (6 are needed): no advice yet";
  if (!c.correctionNeeded)
    return "your estimates agree with what was shown within its noise: no correction needed";
  std::string text = "to correct a count, multiply it by";
  for (size_t i = 0; i < c.corrections.size(); ++i) {
    const Correction& k = c.corrections[i];
    // Puts commas between the items and "and" before the last, so three corrections read "x, y and
    // z".
    if (i) text += i + 1 == c.corrections.size() ? " and" : ",";
    text += " " + format("%.2f", k.multiplier) + " (" + intervalText(k.sure, "%.2f") + ") at " +
            rateText(k.rate) + " per second";
  }
  return text + " (95 % intervals)";
}

// The general formula is the fit solved for the rate: with a = 0.8 and b = 0.9, an estimate of 8
// gives (8 / 0.8)^(1/0.9), about 12.9 per second.
void printAdvice(std::ostream& out, const Calibration& c) {
  out << "  " << adviceText(c);
  if (c.correctionNeeded)
    out << ";\n  in general: true rate = (estimate / " << format("%.3g", c.fit.a) << ")^(1/"
        << format("%.3f", c.fit.b) << ")";
  out << "\n";
}

// Errors are pooled over the rows, not averaged over the blocks, so a block of 20 rows weighs
// twice as much as one of 10. The number of rows is a divisor; parseBlock refuses a block without
// rows, so one parsed block is enough.
void printOverall(std::ostream& out, const Analysis& a) {
  size_t estimates = 0;
  double loggedSquares = 0, loggedSum = 0;
  for (size_t i = 0; i < a.blocks.size(); ++i)
    for (size_t k = 0; k < a.blocks[i].rows.size(); ++k) {
      double logged = a.blocks[i].rows[k].percent;
      loggedSum += logged;
      loggedSquares += logged * logged;
      ++estimates;
    }
  double n = static_cast<double>(estimates);
  out << "all blocks: " << plural(a.blocks.size(), "block", "blocks") << ", "
      << plural(estimates, "estimate", "estimates") << "\n";
  out << "  against the logged rate (from the rows): mean error " << format("%5.1f", loggedSum / n)
      << " %, RMS error " << format("%5.1f", std::sqrt(loggedSquares / n)) << " %\n";
  printShownAndNoiseOf(out, a, -1);
  const Calibration& c = a.calibration;
  out << "personal calibration";
  if (c.zeros)
    out << " (" << plural(static_cast<size_t>(c.zeros), "estimate", "estimates")
        << " of 0 left out)";
  out << ":\n";
  const PowerFit& fit = c.fit;
  // Everything below uses a, b or the fitted range, which mean nothing without a valid fit.
  if (!fit.valid) {
    out << "  not enough estimates above 0 at different rates for a fit\n";
    return;
  }
  // logScatter is an RMS in natural logarithms, so its exponential is a factor: 0.26 is printed as
  // "x/ 1.30", estimates typically lying within that factor above or below the curve.
  out << "  estimate = " << format("%.3g", fit.a) << " * rate^" << format("%.3f", fit.b) << "  ("
      << plural(static_cast<size_t>(fit.points), "estimate", "estimates") << ", rates "
      << format("%.1f", fit.lowestRate) << " to " << format("%.1f", fit.highestRate)
      << " per second, scatter about the fit x/ " << format("%.2f", std::exp(fit.logScatter))
      << ")\n";
  out << "  fitted "
      << (c.againstShown ? "against the rate shown where the record gives it"
                         : "against the logged rate")
      << ", robustly (Tukey's biweight), each estimate weighted by the meteors it could show\n";
  // The same condition as in adviceText, so the intervals and the advice drawn from them appear or
  // stay away together.
  if (c.resamples >= 2)
    out << "  a = " << format("%.3g", fit.a) << " (68 %: " << intervalText(c.a68, "%.3g")
        << ", 95 %: " << intervalText(c.a95, "%.3g") << "), b = " << format("%.3f", fit.b)
        << " (68 %: " << intervalText(c.b68, "%.3f") << ", 95 %: " << intervalText(c.b95, "%.3f")
        << ")\n  (intervals from a bootstrap over the estimates: " << c.resamples
        << " refits of resampled estimates, fixed seed)\n";
  printSetAside(out, a);
  // Never empty, since ratesToDescribe falls back to the middle of the range; the sentence below
  // can therefore always be completed.
  std::vector<double> rates = ratesToDescribe(fit);
  out << "  you estimate ";
  for (size_t i = 0; i < rates.size(); ++i) {
    if (i) out << (i + 1 == rates.size() ? " and " : ", ");
    out << describeAt(fit, rates[i]);
  }
  out << "\n";
  printAdvice(out, c);
}

// The number in front counts sessions by date, while printBlock numbers blocks in the order read,
// so the same number can mean different blocks. The trend is taken from the RMS errors printed in
// the log, not from those recomputed from the rows.
void printTrend(std::ostream& out, const Analysis& a) {
  out << "RMS error, session by session (in date order):\n";
  std::vector<double> rms;
  for (size_t k = 0; k < a.chronological.size(); ++k) {
    size_t i = a.chronological[k];
    rms.push_back(a.blocks[i].printedRms);
    char row[160];
    std::snprintf(row, sizeof row, "  %3zu  %-20s %4zu estimates  %5.1f %%\n", k + 1,
                  dateText(a.blocks[i].when).c_str(), a.blocks[i].rows.size(),
                  a.blocks[i].printedRms);
    out << row;
  }
  if (rms.size() < 2) {
    out << "  trend: one session only, no trend yet\n";
    return;
  }
  double slope = trendPerStep(rms);
  // The least-squares slope, so that one odd session does not decide it.
  std::string range = "over " + std::to_string(rms.size()) + " sessions (first " +
                      format("%.1f", rms.front()) + " %, last " + format("%.1f", rms.back()) +
                      " %)";
  // A smaller slope would be printed as 0.0 points, so it is called steady. RMS errors of 40, 36
  // and 32 give a slope of -4, "falling by 4.0 points per session".
  if (std::fabs(slope) < 0.05)
    out << "  trend: steady " << range << "\n";
  else
    out << "  trend: " << (slope < 0 ? "falling" : "rising") << " by "
        << format("%.1f", std::fabs(slope)) << " points per session " << range << "\n";
}

// A CSV field: quoted when it holds a separator, a quote or a line end.
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string quoted = "\"";
  for (char c : s) {
    // A quote inside a quoted field is doubled, so a"b becomes "a""b" and a reader does not take
    // it for the end of the field.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One row as the fit sees it: the record's exact values where there is
// one.  A continuous test's minute is judged by the window around its mark.
Observation observe(const LogRow& row, const RowStats& stats, size_t block, size_t k) {
  // Starts from the log's values, which remain when there is no record; counted then keeps its
  // default, and the block and row indices lead back to the printed line.
  Observation o;
  o.block = block;
  o.row = k;
  o.drawn = stats.simulated;
  o.estimated = row.estimated;
  if (!row.recorded) return o;
  const RecordedEstimate& r = *row.recorded;
  o.drawn = r.simulated;
  o.estimated = r.estimated;
  const ShownCount& shown = r.minute > 0 ? r.nearMark : r.shown;
  // Without time shown there is no rate to divide out, so the observation stays uncounted though
  // it still takes the record's drawn rate and estimate.
  if (shown.seconds > 0) {
    o.counted = true;
    o.seconds = shown.seconds;
    o.shower = shown.shower;
  }
  return o;
}

}  // namespace

const char* const kContinuousWindowNote =
    "continuous tests: the rate logged for a minute is the one shown within 6 s of its mark\n"
    "(mm:30:00); between the marks the activity glides to the next minute's rate, so each\n"
    "estimate is compared with the meteors shown in those 12 s";

// The blocks are moved in first because every later step reads them from there. Each block's stats
// are added before its rows are observed, since observe takes the rates from a.stats.back().
// Calibration comes after all observations are complete.
Analysis analyse(std::vector<LogBlock> blocks) {
  Analysis a;
  a.blocks = std::move(blocks);
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const LogBlock& block = a.blocks[i];
    a.stats.push_back(analyseBlock(block));
    for (size_t k = 0; k < block.rows.size(); ++k)
      a.observations.push_back(observe(block.rows[k], a.stats.back().rows[k], i, k));
  }
  a.chronological.resize(a.blocks.size());
  std::iota(a.chronological.begin(), a.chronological.end(), size_t{0});
  // Only indices are sorted, so the other vectors keep the order read; being stable, the sort
  // leaves blocks with the same date and time in that order too.
  std::stable_sort(a.chronological.begin(), a.chronological.end(),
                   [&](size_t x, size_t y) { return a.blocks[x].when < a.blocks[y].when; });
  a.calibration = calibrate(a.observations);
  // Each block is calibrated again from its rows alone, one result per block even if it has too
  // few estimates for a fit, so that blockCalibrations can be indexed by block.
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    std::vector<Observation> own;
    for (const Observation& o : a.observations)
      if (o.block == i) own.push_back(o);
    a.blockCalibrations.push_back(calibrate(own));
  }
  // A copy: a later change to a.calibration.fit would not reach it.
  a.fit = a.calibration.fit;
  return a;
}

double trendPerStep(const std::vector<double>& values) {
  size_t n = values.size();
  // From two values on, sxx is above 0 and the final division is sound.
  if (n < 2) return 0;
  // The mean of 0 to n - 1. For the values 40, 30, 35 it is 1 and my is 35, so sxy = -5, sxx = 2
  // and the slope is -2.5 per step.
  double mx = (n - 1) / 2.0;
  double my = std::accumulate(values.begin(), values.end(), 0.0) / n;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    // mx is a double, so i - mx is computed in floating point and may go negative although i is
    // unsigned.
    sxx += (i - mx) * (i - mx);
    sxy += (i - mx) * (values[i] - my);
  }
  return sxy / sxx;
}

// Goes through the blocks in the order read and meanwhile looks for a recorded row with a minute
// above 0, the sign of a continuous test; one such row is enough for the note on its window, which
// is printed once after the blocks.
void printSummary(std::ostream& out, const Analysis& a) {
  bool continuous = false;
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    printBlock(out, i + 1, a.blocks[i], a.stats[i]);
    printShownAndNoiseOf(out, a, static_cast<long>(i));
    out << "\n";
    for (const LogRow& row : a.blocks[i].rows)
      continuous = continuous || (row.recorded && row.recorded->minute > 0);
  }
  if (continuous) out << kContinuousWindowNote << "\n\n";
  printCalibration(out, a);
}

void printShownAndNoise(std::ostream& out, const Analysis& a, size_t block) {
  printShownAndNoiseOf(out, a, static_cast<long>(block));
}

void printPersonalCalibration(std::ostream& out, const Analysis& a) { printOverall(out, a); }

void printCalibration(std::ostream& out, const Analysis& a) {
  printOverall(out, a);
  out << "\n";
  printTrend(out, a);
}

// Writes one line per row, with the block's data repeated on each. The 13 columns are made of
// pieces that must keep step with the header: file and line, two in when, five in values and four
// in recorded.
void printCsv(std::ostream& out, const Analysis& a) {
  out << "file,block_line,date,time,speed,simulated,estimated,error_percent,"
         "drawn_rate,typed,seconds_shown,shower_shown,shown_rate\n";
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const LogBlock& b = a.blocks[i];
    char when[64];
    // Padded with zeros, year first, so that the two fields sort correctly as text.
    std::snprintf(when, sizeof when, "%04d-%02d-%02d,%02d:%02d:%02d", b.when.year, b.when.month,
                  b.when.day, b.when.hour, b.when.minute, b.when.second);
    for (size_t k = 0; k < b.rows.size(); ++k) {
      const LogRow& row = b.rows[k];
      // Relies on analyseBlock giving one RowStats for each row, in the same order.
      const RowStats& s = a.stats[i].rows[k];
      char values[256];
      std::snprintf(values, sizeof values, "%d,%.1f,%.1f,%.1f,%.4f", b.speed, row.simulated,
                    row.estimated, row.percent, s.simulated);
      // What the detailed record adds: empty fields without one.
      std::string recorded = ",,,";
      // Without a record the three commas stand for four empty fields; with one, the typed text is
      // followed by three numbers, so the column count is the same.
      if (row.recorded) {
        const RecordedEstimate& r = *row.recorded;
        // The same choice of window as in observe, so that the shown rate in the CSV is the one
        // the calibration used.
        const ShownCount& shown = r.minute > 0 ? r.nearMark : r.shown;
        char counts[128];
        // With no time shown the rate is written as 0.0000 instead of dividing by zero;
        // seconds_shown of 0 tells this case from a real rate of zero.
        std::snprintf(counts, sizeof counts, ",%g,%d,%.4f", shown.seconds, shown.shower,
                      shown.seconds > 0 ? shown.shower / shown.seconds : 0.0);
        recorded = csvField(r.typed) + counts;
      }
      // Only the file name and the typed text are free text and go through csvField; the other
      // fields are numbers formatted here.
      out << csvField(b.file) << "," << b.line << "," << when << "," << values << "," << recorded
          << "\n";
    }
  }
}

}  // namespace zerath::stats
