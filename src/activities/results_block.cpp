/*
 * Builds the text of one results block purely in memory. resultsBlock puts the date, parameter and
 * table lines in order and ends each with kLineEnd, then has errorFigures work out the two closing
 * figures from the same rows. Row percentages and closing figures both go through relativeError,
 * so they share one definition of an error.
 */
#include "activities/results_block.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "activities/results_layout.h"

namespace zerath {

namespace {

using namespace results_layout;

// Fixed point with d decimals, right-aligned in w characters; a longer
// text is kept whole and pushes the rest of the line on.
std::string fixed(double value, FixedFormat format) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", format.width, format.decimals, value);
  return text;
}

// The pieces of a line, one after another with nothing in between.
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string integer(long value) { return std::to_string(value); }

// Numbers carry no leading zeros: two seconds past five past nine reads 9:5:2.
std::string dateLine(const Moment& start) {
  const Date& date = start.date;
  const TimeOfDay& t = start.time;
  return join({kDateLabel, integer(date.year), kDateSeparator, integer(date.month), kDateSeparator,
               integer(date.day), kDateTimeGap, integer(t.hour), kTimeSeparator, integer(t.minute),
               kTimeSeparator, integer(t.second)});
}

std::string parameterLine(const Options& o) {
  // The radiant is written as its offset from 320, 240, divided by ten: radx 420 gives 10. Only
  // the padding to three characters separates the two offsets.
  std::string line =
      join({kParametersLabel, kSpeedOption, integer(o.speed), " -r ",
            fixed(o.r, kPopulationIndexFormat), " -v ", integer(o.v), " -rp ",
            fixed((o.radx - 320) / 10, kRadiantFormat), fixed((o.rady - 240) / 10, kRadiantFormat),
            " -pt ", fixed(o.dur, kTrainDurationFormat), " -st ", integer(o.num_stars)});
  if (o.beep) line += " -b";
  if (!o.show_clock) line += " -nc";
  return line;
}

std::string row(const ResultRow& r) {
  return join({kRowLead, fixed(r.simulated, kRateFormat), kAfterSimulated,
               fixed(r.estimated, kRateFormat), kAfterEstimated,
               fixed(100 * relativeError(r.simulated, r.estimated), kPercentFormat), kPercentSign});
}

}  // namespace

double relativeError(double simulated, double estimated) {
  // Negative for an estimate that is too low: 4 simulated and 3 estimated give -0.25. simulated is
  // the divisor and must not be 0.
  return (estimated - simulated) / simulated;
}

ErrorFigures errorFigures(std::span<const ResultRow> rows) {
  ErrorFigures figures;
  // Signed errors cancel in the mean but not in the squares: 0.5 and -0.5 give a mean of 0 and a
  // root mean square of 50 percent.
  double sum = 0, sumOfSquares = 0;
  for (const ResultRow& r : rows) {
    const double e = relativeError(r.simulated, r.estimated);
    sum += e;
    sumOfSquares += e * e;
    ++figures.rows;
  }
  if (figures.rows > 0) {
    figures.meanError = 100 * sum / figures.rows;
    figures.rmsError = 100 * std::sqrt(sumOfSquares / figures.rows);
  }
  return figures;
}

std::string resultsBlock(const Options& options, const Moment& start,
                         std::span<const ResultRow> rows) {
  std::string block;
  auto line = [&](std::string_view text) { block.append(text).append(kLineEnd); };
  line(dateLine(start));
  line(parameterLine(options));
  line(kRule);
  line(kHeader);
  line(kRule);
  for (const ResultRow& r : rows) line(row(r));
  line(kRule);
  const ErrorFigures figures = errorFigures(rows);
  line(join({kMeanLabel, fixed(figures.meanError, kPercentFormat), kPercentSign}));
  line(join({kRmsLabel, fixed(figures.rmsError, kPercentFormat), kPercentSign}));
  // The empty line sets this block apart from one appended after it.
  line("");
  return block;
}

}  // namespace zerath
