#include "stats/stats_cli.h"

#include <optional>

#include "stats/plot.h"
#include "stats/report.h"
#include "stats/results_file.h"

namespace zerath::stats {

const char* const kUsage =
    "usage: zerath-stats [options] FILE...\n"
    "Reads results files written by zerath and prints, for every block, its\n"
    "date, settings and number of estimates with the mean and RMS relative\n"
    "error against the logged rate; then, over all blocks, a fit\n"
    "estimate = a * rate^b, what it means in plain words, and the trend of\n"
    "the RMS error from session to session.\n"
    "\n"
    "options:\n"
    "  --plot FILE.png  also draw the estimates against the logged rate (log-log)\n"
    "                   and the RMS error per session into a 640x480 PNG\n"
    "  --csv            print one row per estimate instead of the summary\n"
    "  -h, --help       show this text\n"
    "  --               end of options\n"
    "\n"
    "exit status: 0 when every file was read and held a block, 1 otherwise,\n"
    "2 for a bad command line.\n";

namespace {

struct Command {
  std::vector<std::string> files;
  std::optional<std::string> plot;
  bool csv = false;
  bool help = false;
};

// Returns an error text for a bad command line, empty when it is good.
std::string parseCommand(const std::vector<std::string>& args, Command& command) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      command.files.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "-h" || word == "--help") {
      command.help = true;
    } else if (word == "--csv") {
      command.csv = true;
    } else if (word == "--plot") {
      if (i + 1 >= args.size()) return "--plot needs a file name";
      command.plot = args[++i];
    } else if (word.rfind("--plot=", 0) == 0) {
      command.plot = word.substr(7);
      if (command.plot->empty()) return "--plot needs a file name";
    } else {
      return "unknown option " + word;
    }
  }
  if (!command.help && command.files.empty()) return "no results file given";
  return "";
}

}  // namespace

int runStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command command;
  std::string bad = parseCommand(args, command);
  if (!bad.empty()) {
    err << "zerath-stats: " << bad << " (try --help)\n";
    return kBadOptions;
  }
  if (command.help) {
    out << kUsage;
    return kAllRead;
  }
  int status = kAllRead;
  std::vector<LogBlock> blocks;
  for (const std::string& file : command.files) {
    ReadOutcome outcome;
    std::string why;
    if (!readResultsFile(file, outcome, why)) {
      err << "zerath-stats: " << file << ": cannot be read: " << why << "\n";
      status = kNotAllRead;
      continue;
    }
    for (const std::string& warning : outcome.warnings)
      err << "zerath-stats: warning: " << warning << "\n";
    if (outcome.blocks.empty()) {
      err << "zerath-stats: " << file << ": holds no results block\n";
      status = kNotAllRead;
      continue;
    }
    for (LogBlock& block : outcome.blocks) blocks.push_back(std::move(block));
  }
  if (blocks.empty()) return kNotAllRead;
  Analysis analysis = analyse(std::move(blocks));
  if (command.csv)
    printCsv(out, analysis);
  else
    printSummary(out, analysis);
  if (command.plot) {
    std::string why;
    if (!writePlot(*command.plot, analysis, why)) {
      err << "zerath-stats: " << *command.plot << ": cannot write the plot: " << why << "\n";
      status = kNotAllRead;
    }
  }
  out.flush();
  if (!out) {
    err << "zerath-stats: cannot write to standard output\n";
    status = kNotAllRead;
  }
  return status;
}

}  // namespace zerath::stats
