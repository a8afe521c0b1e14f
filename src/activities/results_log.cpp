#include "activities/results_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "activities/detailed_record.h"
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
  const size_t n =
      std::min(world.results.size(), static_cast<size_t>(std::max<int>(0, world.testCount)));
  for (size_t i = 0; i < n; ++i)
    if (world.results[i].complete) visit(world.results[i]);
}

std::string dateLine(const World& world) {
  const Date& date = world.startDate;
  const TimeOfDay& t = world.startTime;
  return join({kDateLabel, integer(date.year), kDateSeparator, integer(date.month), kDateSeparator,
               integer(date.day), kDateTimeGap, integer(t.hour), kTimeSeparator, integer(t.minute),
               kTimeSeparator, integer(t.second)});
}

std::string parameterLine(const Options& o) {
  std::string line =
      join({kParametersLabel, kSpeedOption, integer(o.speed), " -r ",
            fixed(o.r, kPopulationIndexFormat), " -v ", integer(o.v), " -rp ",
            fixed((o.radx - 320) / 10, kRadiantFormat), fixed((o.rady - 240) / 10, kRadiantFormat),
            " -pt ", fixed(o.dur, kTrainDurationFormat), " -st ", integer(o.num_stars)});
  if (o.beep) line += " -b";
  if (!o.show_clock) line += " -nc";
  return line;
}

std::string row(const TestResult& r) {
  return join({kRowLead, fixed(r.simulated, kRateFormat), kAfterSimulated,
               fixed(r.estimated, kRateFormat), kAfterEstimated,
               fixed(100 * r.relative_error, kPercentFormat), kPercentSign});
}

// The block, when nobody is there to name a file (a hang-up, a termination
// request, an input that has ended): appended to the first of the store's
// files that takes it, and shown on standard output as well where that is
// open.  Standard error is the last place it can go.  Returns where it was
// stored ("" for standard output only), nothing when it went nowhere.
std::optional<std::string> storeUnattended(Console& console, SessionStore& store,
                                           const std::string& block) {
  std::optional<std::string> file;
  std::string why;
  for (const std::string& candidate : store.unattendedFiles()) {
    if (appendToFile(candidate, block, why)) {
      file = candidate;
      break;
    }
    console.writeLine("Cannot write the results to " + candidate + ": " + why);
  }
  const bool shown = writeToStandardOutput(block, why);
  if (file) {
    console.writeLine("The results were appended to " + *file + ".");
    return file;
  }
  if (shown) return std::string();
  console.writeLine("Cannot write the results to standard output: " + why);
  std::string whyNot;
  if (writeToStandardError(block, whyNot)) return std::string("(standard error)");
  return std::nullopt;
}

// Writes the block where the user names; on failure says why and asks
// again.  When no name can come, the block is stored without asking.
// Returns where the block was stored ("" for standard output), and whether
// that was the user's choice.
struct Stored {
  std::string where;
  bool named;
};
std::optional<Stored> saveBlock(Console& console, SessionStore& store, const std::string& block,
                                bool nobodyToAsk) {
  while (!nobodyToAsk) {
    console.write(kFilePrompt);
    std::optional<std::string> name = console.readLine();
    std::string why;
    if (!name) {
      console.write("\n");
      break;
    }
    if (name->empty()) {
      if (writeToStandardOutput(block, why)) return Stored{"", true};
      console.writeLine("Cannot write the results to standard output: " + why);
      continue;
    }
    if (appendToFile(*name, block, why)) {
      console.writeLine("The results were appended to " + *name + ".");
      return Stored{*name, true};
    }
    console.writeLine("Cannot write the results to " + *name + ": " + why);
  }
  std::optional<std::string> where = storeUnattended(console, store, block);
  if (!where) return std::nullopt;
  return Stored{*where, false};
}

}  // namespace

int completeResultCount(const World& world) {
  int n = 0;
  forEachComplete(world, [&](const TestResult&) { ++n; });
  return n;
}

std::string formatResultsBlock(const World& world) {
  std::string block;
  auto line = [&](std::string_view text) { block.append(text).append(kLineEnd); };
  line(dateLine(world));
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

void keepResults(World& world) {
  if (completeResultCount(world) == 0) return;
  if (!world.platform.store.keep(formatResultsBlock(world))) world.trace("journal_failed");
}

int writeResultsLog(World& world, bool nobodyToAsk) {
  const int entries = completeResultCount(world);
  if (entries == 0) return 0;
  const std::string block = formatResultsBlock(world);
  // The record first: the block is then the last word on the console, and a
  // record whose block went nowhere pairs with nothing.
  appendDetailedRecord(world, block);
  std::optional<Stored> stored =
      saveBlock(world.platform.console, world.platform.store, block, nobodyToAsk);
  if (!stored) return 1;
  // Stored in a file, or shown where the user asked: the journal has done
  // its work.  A block that only reached standard output because no file
  // took it stays in the journal for the next start.
  const bool inFile = !stored->where.empty() && stored->where != "(standard error)";
  if (inFile || stored->named) world.platform.store.forget();
  world.trace("results_written", {{"name", stored->where}, {"entries", entries}});
  return 0;
}

}  // namespace zerath
