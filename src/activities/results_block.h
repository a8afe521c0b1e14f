#pragma once
// A block of the results file made from plain data: the options, the
// moment the session started and its rows.  The program's results log,
// the class's results of each participant and their figures all come from
// here, so the layout and the arithmetic have one home.
#include <span>
#include <string>

#include "meteors/options.h"
#include "platform/clock.h"

namespace zerath {

struct ResultRow {
  double simulated = 0;  // meteors per second, as drawn
  double estimated = 0;  // meteors per second, as typed
};

// (estimated - simulated) / simulated.
double relativeError(double simulated, double estimated);

// The two figures under the rows, in percent; both 0 without rows.
struct ErrorFigures {
  int rows = 0;
  double meanError = 0;
  double rmsError = 0;
};
ErrorFigures errorFigures(std::span<const ResultRow> rows);

// The block appended to a results file, CR LF line ends.
std::string resultsBlock(const Options& options, const Moment& start,
                         std::span<const ResultRow> rows);

}  // namespace zerath
