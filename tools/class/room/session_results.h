#pragma once
// The results of a session: one results file per participant, in the
// program's own layout, and a summary of the room.
#include <string>
#include <vector>

#include "class/room/session_record.h"
#include "platform/clock.h"

namespace zerath::classroom {

struct PersonResult {
  std::string name;
  std::string file;  // within the folder; empty without answers
  int answers = 0;
  double meanError = 0;  // percent, as in the results block
  double rmsError = 0;
};

// The results block of one person: their answered entries in entry order,
// in the layout of the program's results file.
std::string personBlock(const SessionRecord& record, const Person& person);
// One person's figures (no file name yet).
PersonResult personFigures(const Person& person, const SessionRecord& record);
// summary.txt: a heading, then one line per person with answers, by RMS
// error (smallest first), then those without answers; CR LF line ends.
std::string summaryText(std::vector<PersonResult> people);
// Writes every file into folder (which exists).  Returns false with the
// reason when a file cannot be written; `stored` lists what was written.
bool storeSessionResults(const SessionRecord& record, const std::string& folder,
                         std::vector<PersonResult>& stored, std::string& why);

constexpr const char* kSummaryFile = "summary.txt";

}  // namespace zerath::classroom
