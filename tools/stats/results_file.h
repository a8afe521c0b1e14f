#pragma once
// Reading results files back: the blocks zerath appends, one per program
// run, with whatever else a file may have gathered between them.
#include <string>
#include <string_view>
#include <vector>

namespace zerath::stats {

struct LogDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  // Date at quitting, time at start: the order of two blocks.
  auto operator<=>(const LogDateTime&) const = default;
};

// One row of the table, as printed (rates to 0.1, error in percent to 0.1).
struct LogRow {
  double simulated = 0;
  double estimated = 0;
  double percent = 0;
  int line = 0;
};

struct LogBlock {
  std::string file;
  int line = 0;  // line of "date      : "
  LogDateTime when;
  std::string parameters;  // the settings, as written after "parameters: "
  int speed = 1;
  std::vector<LogRow> rows;
  // The block's own two summary lines, in percent.
  double printedMean = 0;
  double printedRms = 0;
  // False when the block's lines end in LF alone (a block written to a
  // redirected standard output, or a file that went through a converter).
  bool crlf = true;
};

struct ReadOutcome {
  std::vector<LogBlock> blocks;
  // One line each, naming the file and line: skipped text, LF-only blocks.
  std::vector<std::string> warnings;
};

// Parses the text of one results file; name is used in messages.
ReadOutcome parseResultsText(std::string_view text, const std::string& name);

// Reads and parses a file.  False with the system's reason when it cannot
// be read.
bool readResultsFile(const std::string& path, ReadOutcome& outcome, std::string& why);

}  // namespace zerath::stats
