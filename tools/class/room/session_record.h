#pragma once
// What a class session keeps: the settings of the sky, the true rate of
// every test entry, and every participant's answers.  The journal is this
// record line by line; replaying it gives the record back.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/test_result.h"
#include "platform/clock.h"
#include "shell/options.h"

namespace zerath::classroom {

struct Person {
  std::string name;
  // Entry number (as in the program's results, from 1) to estimate.
  std::map<int, double> answers;
  // Taken out of the room by the trainer: their answers stay in the
  // journal, but count for no result.
  bool removed = false;
};

struct SessionRecord {
  std::optional<Options> options;
  // When the program started: the date and time of every block.
  std::optional<Date> startDate;
  std::optional<TimeOfDay> start;
  // Entry number to the rate simulated for it.
  std::map<int, double> truths;
  // Entry number to what its run showed (minute > 0: a continuous test's
  // minute, nearMark its window around the mark).
  struct Shown {
    int minute = 0;
    MeteorsShown shown, nearMark;
  };
  std::map<int, Shown> shown;
  // By id; id 0 is the trainer.
  std::vector<Person> people;
  bool ended = false;
};

// The journal's lines (no line end).
std::string optionsLine(const Options& o);
std::string startLine(const Date& d, const TimeOfDay& t);
std::string joinLine(int id, std::string_view name);
std::string entryLine(int entry, double simulated);
std::string answerLine(int id, int entry, double estimate);
// What the run of an entry showed: "shown ENTRY MINUTE" and seconds,
// shower, sporadic, bright over the run (or minute), then near its mark.
std::string shownLine(int entry, int minute, const MeteorsShown& shown,
                      const MeteorsShown& nearMark);
std::string removeLine(int id);
std::string endLine();
constexpr std::string_view kJournalHeader = "zerath-class journal 1";

// Applies one journal line to the record; false for a line it cannot read
// (a line cut short by a crash is the only one expected).
bool applyLine(SessionRecord& record, std::string_view line);
// Replays a whole journal; lines that cannot be read are counted.
SessionRecord replayJournal(std::string_view text, int& unreadable);

}  // namespace zerath::classroom
