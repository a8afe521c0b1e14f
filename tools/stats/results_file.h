#pragma once
// Reading results files back: the blocks zerath appends, one per program
// run, with whatever else a file may have gathered between them.
#include <optional>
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

// What the sky showed for one estimate, from the detailed record.
struct ShownCount {
  double seconds = 0;
  int shower = 0, sporadic = 0, bright = 0;
};

// One estimate as the detailed record keeps it: exact where the block
// rounds.
struct RecordedEstimate {
  std::string typed;
  double estimated = 0;
  double simulated = 0;
  int minute = 0;  // of a continuous test, from 1; 0 for a single test
  ShownCount shown;
  ShownCount nearMark;  // a continuous test's window around its mark
};

// One row of the table, as printed (rates to 0.1, error in percent to 0.1).
struct LogRow {
  double simulated = 0;
  double estimated = 0;
  double percent = 0;
  int line = 0;
  int position = 0;  // in the table, from 0, damaged rows counted
  std::optional<RecordedEstimate> recorded;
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
  // Rows that could not be read and were left out, with their lines.
  int tableRows = 0;  // rows in the table, damaged ones included
  std::vector<int> damagedLines;
  // The digest of the block's text as it was written (CR LF line ends),
  // which names it in the detailed record.
  std::string digest;
  std::string dateText, timeText;  // as the first line writes them
  bool paired = false;             // the rows carry their recorded estimates
};

struct ReadOutcome {
  std::vector<LogBlock> blocks;
  // One line each, naming the file and line: skipped text, damaged rows,
  // a file of LF line ends (one note), an encoding read or not readable.
  std::vector<std::string> warnings;
  // Set when the file is not 8-bit text: why it holds no block.
  std::string encodingProblem;
};

// Parses the text of one results file; name is used in messages.
ReadOutcome parseResultsText(std::string_view text, const std::string& name);

// Reads a whole file as bytes.  False with the system's reason.
bool readWholeFile(const std::string& path, std::string& text, std::string& why);

// Reads and parses a file.  False with the system's reason when it cannot
// be read.
bool readResultsFile(const std::string& path, ReadOutcome& outcome, std::string& why);

}  // namespace zerath::stats
