#include "activities/results_log.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "activities/detailed_record.h"
#include "activities/results_block.h"

namespace zerath {

namespace {

constexpr const char* kFilePrompt = "Filename for storing/appending the test data: ";

template <typename Visit>
void forEachComplete(const World& world, Visit visit) {
  const size_t n =
      std::min(world.results.size(), static_cast<size_t>(std::max<int>(0, world.testCount)));
  for (size_t i = 0; i < n; ++i)
    if (world.results[i].complete) visit(world.results[i]);
}

// Where a block went: a file, or one of the two standard streams.
struct BlockPlace {
  enum class Kind { File, StandardOutput, StandardError };
  Kind kind;
  std::string file;  // for a file

  static BlockPlace inFile(std::string name) { return {Kind::File, std::move(name)}; }
  static BlockPlace on(Kind stream) { return {stream, {}}; }
  // As the trace names it: the file, "" for standard output.
  std::string traceName() const {
    if (kind == Kind::StandardError) return "(standard error)";
    return file;
  }
};

// Appends the block to the first of the store's files that takes it,
// saying why each one before it did not.  Returns the file, nothing when
// none took it.
std::optional<std::string> appendToStoreFile(Console& console, SessionStore& store,
                                             ResultsFiles& files, const std::string& block) {
  std::string why;
  for (const std::string& candidate : store.unattendedFiles()) {
    if (files.append(candidate, block, why)) return candidate;
    console.writeLine("Cannot write the results to " + candidate + ": " + why);
  }
  return std::nullopt;
}

// The block, when nobody is there to name a file (a hang-up, a termination
// request, an input that has ended): appended to the first of the store's
// files that takes it, and shown on standard output as well where that is
// open.  Standard error is the last place it can go.  Returns where it was
// stored (standard output only when no file took it), nothing when it went
// nowhere.
std::optional<BlockPlace> storeUnattended(Console& console, SessionStore& store,
                                          ResultsFiles& files, const std::string& block) {
  std::optional<std::string> file = appendToStoreFile(console, store, files, block);
  std::string why;
  const bool shown = files.showOnStandardOutput(block, why);
  if (file) {
    console.writeLine("The results were appended to " + *file + ".");
    return BlockPlace::inFile(*file);
  }
  if (shown) return BlockPlace::on(BlockPlace::Kind::StandardOutput);
  console.writeLine("Cannot write the results to standard output: " + why);
  std::string whyNot;
  if (files.showOnStandardError(block, whyNot))
    return BlockPlace::on(BlockPlace::Kind::StandardError);
  return std::nullopt;
}

// Writes the block where the user names; on failure says why and asks
// again.  When no name can come, the block is stored without asking.
// Returns where the block was stored, and whether that was the user's choice.
struct Stored {
  BlockPlace where;
  bool named;
};
std::optional<Stored> saveBlock(Platform& platform, const std::string& block, bool nobodyToAsk) {
  Console& console = platform.console;
  ResultsFiles& files = platform.files;
  while (!nobodyToAsk) {
    console.discardTypeAhead();
    console.write(kFilePrompt);
    std::optional<std::string> answer = console.readLine();
    std::string why;
    if (!answer) {
      console.write("\n");
      break;
    }
    const std::string name = files.typedName(*answer);
    if (name.empty()) {
      // Shown as asked, and kept in the default results file as well: an
      // Enter pressed by habit must not throw the session away.
      const bool shown = files.showOnStandardOutput(block, why);
      if (!shown) console.writeLine("Cannot write the results to standard output: " + why);
      if (std::optional<std::string> file =
              appendToStoreFile(console, platform.store, files, block)) {
        console.writeLine("The results were appended to " + *file + ".");
        return Stored{BlockPlace::inFile(*file), true};
      }
      if (shown) return Stored{BlockPlace::on(BlockPlace::Kind::StandardOutput), true};
      continue;
    }
    if (files.append(name, block, why)) {
      console.writeLine("The results were appended to " + name + ".");
      return Stored{BlockPlace::inFile(name), true};
    }
    console.writeLine("Cannot write the results to " + files.shownName(name) + ": " + why);
  }
  std::optional<BlockPlace> where = storeUnattended(console, platform.store, files, block);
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
  std::vector<ResultRow> rows;
  forEachComplete(world, [&](const TestResult& r) { rows.push_back({r.simulated, r.estimated}); });
  return resultsBlock(world.options, Moment{world.startDate, world.startTime}, rows);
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
  std::optional<Stored> stored = saveBlock(world.platform, block, nobodyToAsk);
  if (!stored) return 1;
  // Stored in a file, or shown where the user asked: the journal has done
  // its work.  A block that only reached standard output because no file
  // took it stays in the journal for the next start.
  const bool inFile = stored->where.kind == BlockPlace::Kind::File;
  if (inFile || stored->named) world.platform.store.forget();
  world.trace("results_written", {{"name", stored->where.traceName()}, {"entries", entries}});
  return 0;
}

}  // namespace zerath
