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

std::string dateLine(const World& world, const Date& date) {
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
  auto line = [&](const std::string& text) { block += text + kLineEnd; };
  line(dateLine(world, date));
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
