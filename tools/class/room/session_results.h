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
  int place = 0;  // in the standings, from 1; 0 for those with too few answers
  int id = 0;     // the person's number in the session's record
};

// The results block of one person: their answered entries in entry order,
// in the layout of the program's results file.
std::string personBlock(const SessionRecord& record, const Person& person);
// One person's figures (no file name yet).
PersonResult personFigures(const Person& person, const SessionRecord& record);
// The tests and marks of a session: the entries anybody answered.
int answeredEntries(const SessionRecord& record);
// Whether `answers` of `entries` earn a place: at least half of them.
bool earnsPlace(int answers, int entries);
// The standings: those who earn a place by RMS error (smallest first, as
// shown to a tenth of a percent; equal figures share a place), then the
// others by their number of answers (most first), each group by name.
void rankPeople(std::vector<PersonResult>& people, int entries);
// summary.txt: the rule of the standings, a heading, then one line per
// person in the order of the standings; CR LF line ends.
std::string summaryText(std::vector<PersonResult> people, int entries);
// Writes every file into folder (which exists).  Returns false with the
// reason when a file cannot be written; `stored` lists what was written.
bool storeSessionResults(const SessionRecord& record, const std::string& folder,
                         std::vector<PersonResult>& stored, std::string& why);

constexpr const char* kSummaryFile = "summary.txt";

}  // namespace zerath::classroom
