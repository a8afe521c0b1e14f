/*
 * Runs the stats tool from its argument words to an exit status. Each file named is sorted by its
 * content into records or results blocks, and a results file also brings in the records file of
 * its folder. Pairing waits until the last file is read, so records may be named before or after
 * their blocks; the analysis then feeds the summary or CSV and, if asked for, the plot. A file
 * that fails lowers the status but does not stop the others. Reports go to out and messages to
 * err, so redirected CSV holds rows without warnings.
 */
#include "stats/stats_cli.h"

#include <optional>
#include <set>

#include "stats/plot.h"
#include "stats/report.h"
#include "stats/results_file.h"
#include "stats/session_records.h"

namespace zerath::stats {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to its source file.
const char* const kUsage =
    "usage: zerath-stats [options] FILE...\n"
    "Reads results files written by zerath and prints, for every block, its\n"
    "date, settings and number of estimates with the mean and RMS relative\n"
    "error against the logged rate and against the rate shown, and the error\n"
    "a perfect counter would have had (the noise of a short watch); then,\n"
    "over all blocks, a robust fit estimate = a * rate^b with 68 % and 95 %\n"
    "intervals, a correction only when the bias is beyond that noise, and the\n"
    "trend of the RMS error from session to session.\n"
    "\n"
    "The detailed records that zerath writes beside its results blocks\n"
    "(sessions.jsonl) give the exact estimates typed and the meteors shown;\n"
    "they are read from the folder of each results file, or named as FILE.\n"
    "A continuous test's logged rate is the one shown within 6 s of each\n"
    "mark (mm:30:00); its estimates are compared with the meteors of those\n"
    "12 s.\n"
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

constexpr const char* kRecordsFile = "sessions.jsonl";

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
    // The empty test must come before word[0]. A lone "-" counts as a file name, as does any word
    // after "--".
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
      // The next word is taken whatever it looks like: "--plot --csv" draws into a file named
      // "--csv" and leaves the summary on.
      command.plot = args[++i];
    } else if (word.rfind("--plot=", 0) == 0) {
      command.plot = word.substr(7);
      if (command.plot->empty()) return "--plot needs a file name";
    } else {
      return "unknown option " + word;
    }
  }
  // Help needs no file, but an unknown option beside it is still an error, because the loop has
  // already returned.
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
  std::vector<SessionRecord> records;
  // Starts with the files named, so a records file given on the command line is not read again as
  // the neighbour of a results file.
  std::set<std::string> read(command.files.begin(), command.files.end());
  auto readRecords = [&](const std::string& file, const std::string& text) {
    RecordsOutcome got = parseRecordsText(text, file);
    for (const std::string& warning : got.warnings)
      err << "zerath-stats: warning: " << warning << "\n";
    for (SessionRecord& r : got.records) records.push_back(std::move(r));
  };
  for (const std::string& file : command.files) {
    std::string text, why;
    if (!readWholeFile(file, text, why)) {
      err << "zerath-stats: " << file << ": cannot be read: " << why << "\n";
      status = kNotAllRead;
      continue;
    }
    if (looksLikeRecords(text)) {
      readRecords(file, text);
      continue;
    }
    ReadOutcome outcome = parseResultsText(text, file);
    for (const std::string& warning : outcome.warnings)
      err << "zerath-stats: warning: " << warning << "\n";
    if (outcome.blocks.empty()) {
      err << "zerath-stats: " << file << ": holds no results block"
          << (outcome.encodingProblem.empty() ? "" : ": " + outcome.encodingProblem) << "\n";
      status = kNotAllRead;
      continue;
    }
    for (LogBlock& block : outcome.blocks) blocks.push_back(std::move(block));
    // The program writes its detailed records beside its default results
    // file; they are read with it.
    const size_t slash = file.rfind('/');
    // "logs/a.txt" gives "logs/sessions.jsonl"; a name without a slash gives "sessions.jsonl" in
    // the current folder.
    const std::string beside =
        (slash == std::string::npos ? "" : file.substr(0, slash + 1)) + kRecordsFile;
    // The insert comes first, so several results files in one folder try its records once. Records
    // are optional here: failing to read them gives no message and leaves the status alone.
    if (read.insert(beside).second && readWholeFile(beside, text, why)) readRecords(beside, text);
  }
  // Records alone give nothing to analyse, so a run that names only records files ends here with
  // kNotAllRead.
  if (blocks.empty()) return kNotAllRead;
  // Must run before analyse, which takes the blocks over by move.
  for (const std::string& note : pairRecords(blocks, records))
    err << "zerath-stats: note: " << note << "\n";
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
  // Flushing pushes out buffered text, so that a failed write shows in the stream's state before
  // it is tested.
  out.flush();
  if (!out) {
    err << "zerath-stats: cannot write to standard output\n";
    status = kNotAllRead;
  }
  return status;
}

}  // namespace zerath::stats
