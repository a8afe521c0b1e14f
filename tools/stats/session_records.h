#pragma once
// The detailed records that zerath writes beside its results blocks
// (sessions.jsonl, one JSON line per block), and their pairing with the
// blocks read from results files.
#include <string>
#include <string_view>
#include <vector>

#include "stats/results_file.h"

namespace zerath::stats {

struct SessionRecord {
  std::string source;  // file and line, for messages
  std::string date, time, digest;
  std::vector<RecordedEstimate> estimates;
};

struct RecordsOutcome {
  std::vector<SessionRecord> records;
  std::vector<std::string> warnings;
};

// Whether a text is a file of records rather than of results blocks.
bool looksLikeRecords(std::string_view text);
// Reads every record line; lines that are no record are named and skipped.
RecordsOutcome parseRecordsText(std::string_view text, const std::string& name);

// Gives every block the estimates of its record: the one with the block's
// digest, else the one with its date, time and number of rows (the block
// was edited since).  Returns a note for each block paired by date alone.
std::vector<std::string> pairRecords(std::vector<LogBlock>& blocks,
                                     const std::vector<SessionRecord>& records);

}  // namespace zerath::stats
