#include "activities/results_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "activities/results_layout.h"
#include "platform/posix/files.h"

namespace zerath {

namespace {

using namespace results_layout;

constexpr const char* kFilePrompt = "Filename for storing/appending the test data: ";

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

template <typename Visit>
void forEachComplete(const World& world, Visit visit) {
  const size_t n = std::min(world.results.size(), static_cast<size_t>(std::max<int>(0, world.testCount)));
  for (size_t i = 0; i < n; ++i)
    if (world.results[i].complete) visit(world.results[i]);
}

std::string dateLine(const World& world, const Date& date) {
  const TimeOfDay& t = world.startTime;
  return join({kDateLabel, integer(date.year), kDateSeparator, integer(date.month),
               kDateSeparator, integer(date.day), kDateTimeGap, integer(t.hour), kTimeSeparator,
               integer(t.minute), kTimeSeparator, integer(t.second)});
}

std::string parameterLine(const Options& o) {
  std::string line = join({kParametersLabel, kSpeedOption, integer(o.speed),
                           " -r ", fixed(o.r, kPopulationIndexFormat),
                           " -v ", integer(o.v),
                           " -rp ", fixed((o.radx - 320) / 10, kRadiantFormat),
                           fixed((o.rady - 240) / 10, kRadiantFormat),
                           " -pt ", fixed(o.dur, kTrainDurationFormat),
                           " -st ", integer(o.num_stars)});
  if (o.beep) line += " -b";
  if (!o.show_clock) line += " -nc";
  return line;
}

std::string row(const TestResult& r) {
  return join({kRowLead, fixed(r.simulated, kRateFormat), kAfterSimulated,
               fixed(r.estimated, kRateFormat), kAfterEstimated,
               fixed(100 * r.relative_error, kPercentFormat), kPercentSign});
}

// Writes the block where the user names; on failure says why and asks again.
// The block is made once the answer has come: its date is the date of writing,
// which is a later one when the user answers after midnight.
// Returns whether the block was written, and where ("" for standard output).
template <typename MakeBlock>
std::optional<std::string> saveBlock(Console& console, MakeBlock makeBlock) {
  for (;;) {
    console.write(kFilePrompt);
    std::optional<std::string> name = console.readLine();
    const std::string block = makeBlock();
    std::string why;
    if (!name) {
      // End of input: no name will come; standard output is the last resort,
      // and standard error the one after it.
      console.write("\n");
      if (writeToStandardOutput(block, why)) return std::string();
      console.writeLine("Cannot write the results to standard output: " + why);
      std::string whyNot;
      if (writeToStandardError(block, whyNot)) return std::string("(standard error)");
      return std::nullopt;
    }
    if (name->empty()) {
      if (writeToStandardOutput(block, why)) return std::string();
      console.writeLine("Cannot write the results to standard output: " + why);
      continue;
    }
    if (appendToFile(*name, block, why)) {
      console.writeLine("The results were appended to " + *name + ".");
      return name;
    }
    console.writeLine("Cannot write the results to " + *name + ": " + why);
  }
}

}  // namespace

int completeResultCount(const World& world) {
  int n = 0;
  forEachComplete(world, [&](const TestResult&) { ++n; });
  return n;
}

std::string formatResultsBlock(const World& world, const Date& date) {
  std::string block;
  auto line = [&](std::string_view text) { block.append(text).append(kLineEnd); };
  line(dateLine(world, date));
  line(parameterLine(world.options));
  line(kRule);
  line(kHeader);
  line(kRule);
  double sum = 0, sumOfSquares = 0;
  int n = 0;
  forEachComplete(world, [&](const TestResult& r) {
    line(row(r));
    sum += r.relative_error;
    sumOfSquares += r.relative_error * r.relative_error;
    ++n;
  });
  line(kRule);
  const double meanError = n > 0 ? 100 * sum / n : 0;
  const double rmsError = n > 0 ? 100 * std::sqrt(sumOfSquares / n) : 0;
  line(join({kMeanLabel, fixed(meanError, kPercentFormat), kPercentSign}));
  line(join({kRmsLabel, fixed(rmsError, kPercentFormat), kPercentSign}));
  line("");
  return block;
}

int writeResultsLog(World& world) {
  const int entries = completeResultCount(world);
  if (entries == 0) return 0;
  std::optional<std::string> where = saveBlock(world.platform.console, [&] {
    return formatResultsBlock(world, world.platform.clock.today());
  });
  if (!where) return 1;
  world.trace("results_written", {{"name", *where}, {"entries", entries}});
  return 0;
}

}  // namespace zerath
