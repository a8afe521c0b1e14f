#include "activities/results_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/posix/files.h"

namespace zerath {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kRule = "----------+-----------+-----------";
constexpr const char* kFilePrompt = "Filename for storing/appending the test data: ";

// Fixed point with d decimals, right-aligned in w characters; a longer
// text is kept whole and pushes the rest of the line on.
std::string fixed(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

std::string integer(long value) { return std::to_string(value); }

template <typename Visit>
void forEachComplete(const World& world, Visit visit) {
  const size_t n = std::min(world.results.size(), static_cast<size_t>(std::max<int>(0, world.testCount)));
  for (size_t i = 0; i < n; ++i)
    if (world.results[i].complete) visit(world.results[i]);
}

std::string dateLine(const World& world) {
  const Date& date = world.startDate;
  const TimeOfDay& t = world.startTime;
  return "date      : " + integer(date.year) + "/" + integer(date.month) + "/" +
         integer(date.day) + "  " + integer(t.hour) + ":" + integer(t.minute) + ":" +
         integer(t.second);
}

std::string parameterLine(const Options& o) {
  std::string line = "parameters: -s " + integer(o.speed) + " -r " + fixed(o.r, 3, 1) +
                     " -v " + integer(o.v) + " -rp " + fixed((o.radx - 320) / 10, 3, 0) +
                     fixed((o.rady - 240) / 10, 3, 0) + " -pt " + fixed(o.dur, 1, 0) +
                     " -st " + integer(o.num_stars);
  if (o.beep) line += " -b";
  if (!o.show_clock) line += " -nc";
  return line;
}

std::string row(const TestResult& r) {
  return "   " + fixed(r.simulated, 4, 1) + "   |   " + fixed(r.estimated, 4, 1) + "    |   " +
         fixed(100 * r.relative_error, 5, 1) + "%";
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
  auto line = [&](const std::string& text) { block += text + kLineEnd; };
  line(dateLine(world));
  line(parameterLine(world.options));
  line(kRule);
  line("simulated | estimated | rel. error");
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
  line("mean error        : " + fixed(meanError, 5, 1) + "%");
  line("mean squared error: " + fixed(rmsError, 5, 1) + "%");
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
  std::optional<Stored> stored =
      saveBlock(world.platform.console, world.platform.store, formatResultsBlock(world), nobodyToAsk);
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
